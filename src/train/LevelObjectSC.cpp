/*
 * Derives each car's path distance from the object's name and puts the car at the pose found
 * there. The locomotive uses its own stored distance and carries the camera object along; a wagon
 * subtracts its fixed gap from the locomotive's distance. Wagons never read each other, so their
 * update order does not matter among themselves.
 */
#include "train/LevelObjectSC.h"

#include "platform/SceneObject.h"
#include "platform/TrackPath.h"

namespace loopline {

// Relies on Update having checked pathCreator.
void LevelObjectSC::Place(float distance) {
    const TrackPath::Pose pose = pathCreator->PoseAtDistance(distance, path_cursor_);
    object().SetPosition(pose.point);
    object().SetRotation(pose.rotation);
}

void LevelObjectSC::Update() {
    if (pathCreator == nullptr) return;
    const std::string& name = object().name();
    if (name == "Train_Golova") {
        Place(DistanceTravelled);
        if (CamObject != nullptr) CamObject->SetPosition(object().position());
        return;
    }
    if (TrainVagon == nullptr) return;
    const float D = TrainVagon->DistanceTravelled;
    float d = 0.0f;
    if (name == "Train_Vagon_1") {
        d = D - 16.49f;
    } else if (name == "Train_Vagon_2") {
        d = D - 31.49f;
    } else if (name == "Train_Vagon_3") {
        d = (D - 31.49f) - 15.0f;
    } else if (name == "Train_Vagon_4") {
        d = (D - 31.49f) - 30.0f;
    } else if (name == "Train_Vagon_5") {
        d = (D - 31.49f) - 45.0f;
    } else if (name == "Train_Vagon_6") {
        // With the locomotive at 120, the last wagon stands at 120 - 31.49 - 60 = 28.51.
        d = (D - 31.49f) - 60.0f;
    } else {
        return;
    }
    DistanceTravelled = d;
    Place(d);
}

}  // namespace loopline
