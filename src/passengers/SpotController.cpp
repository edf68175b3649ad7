/*
 * Passes station-wide calls on to the platforms in PlacecBox and picks the platform that answers a
 * wagon's boarding request. Loadging has to run first: it records each platform's object, and
 * StartSpawn skips a platform that has none recorded. A boarding request yields at most one
 * passenger, which the chosen platform hands straight to the wagon.
 */
#include "passengers/SpotController.h"

#include <algorithm>

#include <glm/geometric.hpp>

#include "passengers/PlaceController.h"
#include "platform/SceneObject.h"

namespace loopline {

void SpotController::Loadging() {
    PlacecBoxObject.assign(PlacecBox.size(), nullptr);
    for (std::size_t i = 0; i < PlacecBox.size(); ++i) {
        PlacecBox[i]->Loadging();
        PlacecBoxObject[i] = &PlacecBox[i]->object();
    }
}

void SpotController::CapasityUpgrade(int CapasityLvl) {
    for (PlaceController* place : PlacecBox)
        place->CapasityUpgrade(CapasityLvl);
}

void SpotController::OpenNewRails() {
    for (PlaceController* place : PlacecBox)
        place->OpenNewRails();
}

void SpotController::StopSpawn() {
    for (PlaceController* place : PlacecBox)
        place->StopSpawn();
}

void SpotController::StartSpawn() {
    // A hidden platform is skipped because a routine cannot be started on an inactive object.
    for (std::size_t i = 0; i < PlacecBox.size(); ++i)
        if (i < PlacecBoxObject.size() && PlacecBoxObject[i]->active_self())
            PlacecBox[i]->StartSpawn();
}

void SpotController::ZaprosNaPogruzku(VagonController* VGC, SceneObject* Vagon_Transform) {
    const std::size_t count = std::min(PlacecBox_Transform.size(), PlacecBox.size());
    std::size_t nearest = count;
    float nearest_distance = 0.0f;
    bool nearest_available = false;
    for (std::size_t i = 0; i < count; ++i) {
        const bool available =
            PlacecBox[i]->MobCounter != 0 && PlacecBox[i]->object().active_self();
        const float distance = available ? glm::distance(Vagon_Transform->position(),
                                                         PlacecBox_Transform[i]->position())
                                         : kNonCandidateDistance;
        // An empty or hidden platform must never give a passenger, even from a platform laid
        // out farther than the non-candidate distance; among equals the lowest index stays.
        const bool better = nearest == count || (available && !nearest_available) ||
                            (available == nearest_available && distance < nearest_distance);
        // If platform 0 is empty and platform 1 has passengers 130 away, 0 is taken first with
        // distance 100, then 1 replaces it despite the larger distance because it is available.
        if (better) {
            nearest = i;
            nearest_distance = distance;
            nearest_available = available;
        }
    }
    // The winner can still be an empty or hidden platform when no other exists.
    if (nearest == count || !nearest_available) return;
    PlacecBox[nearest]->ZaprosNaPogruzku(VGC);
}

}  // namespace loopline
