#include "passengers/SpotController.h"

namespace loopline {

void SpotController::Loadging() {}
void SpotController::CapasityUpgrade(int) {}
void SpotController::OpenNewRails() {}
void SpotController::StopSpawn() {}
void SpotController::StartSpawn() {}
void SpotController::ZaprosNaPogruzku(VagonController*, SceneObject*) {}

}  // namespace loopline
