#pragma once

#include <vector>

#include "platform/Behaviour.h"
#include "platform/TrackPath.h"

namespace loopline {

class SceneObject;

/// Places a train car on the track path at its travelled distance. On the locomotive it drags
/// the six wagon movers behind it at fixed gaps.
class PathMoover final : public Cloneable<PathMoover, Behaviour> {
  public:
    TrackPath* pathCreator = nullptr;
    float DistanceTravelled = 50.0f;
    /// On the locomotive's mover: the six wagon movers, front to back.
    std::vector<PathMoover*> VagonBox;
    /// The object that is placed.
    SceneObject* MyTransform = nullptr;

    /// Advances the locomotive by -Speed (Speed is negative going forward) and places all six
    /// wagons behind it.
    void MooveVoid(float Speed);
    void MoveVagon(float NewDist);
    /// A junction's jump: only the locomotive moves; the wagons catch up on the next MooveVoid.
    void PovtorCycle(float newDist);

    /// The gap from the locomotive to the first wagon, and between wagons.
    static constexpr float kFirstGap = 16.49f;
    static constexpr float kWagonGap = 15.0f;

  private:
    void Place(float distance);

    /// Where this car was last placed on the path; the next placement searches from there.
    TrackPath::Cursor path_cursor_;
};

}  // namespace loopline
