/*
 * Shows a station's objects when it is bought, or at start when its key is already stored, then
 * deactivates its own tap target.
 */
#include "junctions/OpenStationContoller.h"

#include <string>

#include "game/GameController.h"
#include "platform/SceneObject.h"
#include "platform/World.h"
#include "train/PlayerController.h"

namespace loopline {

void OpenStationContoller::Start() {
    // Presence is enough: any value under the key means bought.
    if (!world().store().HasKey("OpenSpot" + std::to_string(Index))) return;
    ShowBought();
    object().SetActive(false);
}

void OpenStationContoller::BuyVoid() {
    ShowBought();
    // Start looks for this same name, so both must build it alike: Index 3 gives "OpenSpot3".
    world().store().SetInt("OpenSpot" + std::to_string(Index), 1);
    if (PC != nullptr && PC->GC != nullptr) PC->GC->InterShowIE();
    object().SetActive(false);
}

void OpenStationContoller::ShowBought() {
    if (OpenObject != nullptr) OpenObject->SetActive(true);
    if (OpenMesh != nullptr) OpenMesh->SetActive(true);
}

}  // namespace loopline
