/*
 * Points an arriving wagon at this stop's two drop-off places, replacing earlier ones.
 */
#include "passengers/VigruzkaController.h"

#include "passengers/VagonController.h"

namespace loopline {

void VigruzkaController::PoezdPrvibil(VagonController* VGN) {
    VGN->VigruzkaPlase_1 = Place_1;
    VGN->VigruzkaPlase_2 = Place_2;
}

}  // namespace loopline
