/*
 * Keeps a car's travelled distance and poses its transform on the path to match. A move of the
 * locomotive passes down the train, each wagon being set from the distance just stored in front of
 * it.
 */
#include "train/PathMoover.h"

#include "platform/SceneObject.h"
#include "platform/TrackPath.h"

namespace loopline {

void PathMoover::Place(float distance) {
    // The callers store the distance first, so it still advances when there is nothing to place.
    if (MyTransform == nullptr || pathCreator == nullptr) return;
    const TrackPath::Pose pose = pathCreator->PoseAtDistance(distance, path_cursor_);
    MyTransform->SetPose(pose.point, pose.rotation);
}

void PathMoover::MooveVoid(float Speed) {
    DistanceTravelled = DistanceTravelled - Speed;
    Place(DistanceTravelled);
    // Each wagon takes its place from the car in front of it, as just stored.
    if (VagonBox.size() < 6) return;
    // From 120, a Speed of -1.2 gives 121.2, so the first wagon goes to 104.71 and the second to
    // 89.71.
    VagonBox[0]->MoveVagon(DistanceTravelled - kFirstGap);
    for (std::size_t k = 1; k < 6; ++k)
        VagonBox[k]->MoveVagon(VagonBox[k - 1]->DistanceTravelled - kWagonGap);
}

void PathMoover::MoveVagon(float NewDist) {
    DistanceTravelled = NewDist;
    Place(DistanceTravelled);
}

void PathMoover::PovtorCycle(float newDist) {
    DistanceTravelled = newDist;
    Place(DistanceTravelled);
}

}  // namespace loopline
