#pragma once

#include <vector>

#include "platform/Behaviour.h"

namespace loopline {

class PlaceController;
class SceneObject;
class VagonController;

/// A station, on the object of its loading zone: owns its platforms and answers the wagons'
/// boarding requests from the nearest platform with waiting passengers.
class SpotController final : public Cloneable<SpotController, Behaviour> {
  public:
    /// Per platform, the point a wagon's distance is measured to; aligned with PlacecBox.
    std::vector<SceneObject*> PlacecBox_Transform;
    std::vector<PlaceController*> PlacecBox;
    /// Per platform, its own object; an inactive one neither spawns nor boards.
    std::vector<SceneObject*> PlacecBoxObject;

    void Loadging();
    void CapasityUpgrade(int CapasityLvl);
    void OpenNewRails();
    void StopSpawn();
    void StartSpawn();
    void ZaprosNaPogruzku(VagonController* VGC, SceneObject* Vagon_Transform);

    /// Distance given to a platform that cannot board, so any available one wins.
    static constexpr float kNonCandidateDistance = 100.0f;
};

}  // namespace loopline
