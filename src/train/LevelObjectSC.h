#pragma once

#include "platform/Behaviour.h"
#include "platform/TrackPath.h"

namespace loopline {

class SceneObject;

/// Lays a train car out by its object name, every frame: the locomotive at its own distance,
/// each wagon at its gap behind the locomotive's.
class LevelObjectSC final : public Cloneable<LevelObjectSC, Behaviour> {
  public:
    TrackPath* pathCreator = nullptr;  ///< without a path the behaviour does nothing
    /// On the locomotive: its distance, never changed here; on a wagon: recomputed each frame.
    float DistanceTravelled = 50.0f;
    SceneObject* CamObject = nullptr;     ///< on the locomotive: kept at its position
    LevelObjectSC* TrainVagon = nullptr;  ///< on a wagon: the locomotive's LevelObjectSC

    void Update() override;

  private:
    void Place(float distance);

    /// Where this car was last placed on the path; the next placement searches from there.
    TrackPath::Cursor path_cursor_;
};

}  // namespace loopline
