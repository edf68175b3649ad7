#include "passengers/PlaceController.h"

namespace loopline {

void PlaceController::Loadging() {}
void PlaceController::CapasityUpgrade(int) {}
void PlaceController::OpenNewRails() {}
void PlaceController::StartSpawn() {}
void PlaceController::StopSpawn() {}
void PlaceController::ZaprosNaPogruzku(VagonController*) {}
void PlaceController::MobsPereraschet() {}
void PlaceController::MobsRespawn() {}
void PlaceController::MobsSaveVoid() {}
void PlaceController::PeopleLoading() {}
Routine PlaceController::SpawnIE() {
    co_return;
}
void PlaceController::FillSlot(std::size_t) {}

}  // namespace loopline
