/*
 * Builds a fixed layout in code: a ring of track, a train on it, a camera and the ground. The
 * steps run in this order because the train needs the path and the camera needs the train's
 * locomotive.
 */
#include "app/desktop/GameScene.h"

#include <cmath>
#include <vector>

#include "platform/Camera.h"
#include "platform/SceneObject.h"
#include "platform/World.h"
#include "scene/TrainBuilder.h"
#include "scene_behaviours/GameHandler.h"
#include "scene_behaviours/ScreenshotHandler.h"
#include "train/PlayerController.h"

namespace loopline {

bool LoadGameScene(World& world, const std::string& scene_path, std::string& error) {
    (void)scene_path;
    (void)error;
    std::vector<glm::vec3> points;
    // Sixteen points 22.5 degrees apart on an ellipse with half-axes 120 and 70: i = 0 gives (120,
    // 0, 0), i = 4 about (0, 0, 70). The start point is not repeated at the end.
    for (int i = 0; i < 16; ++i) {
        const float a = 6.2831853f * static_cast<float>(i) / 16.0f;
        points.push_back({120.0f * std::cos(a), 0.0f, 70.0f * std::sin(a)});
    }
    TrackPath& path = BuildTrackPath(world, points);
    TrainParts train = BuildTrain(world, path);
    Camera& camera = BuildCamera(world, *train.locomotive);
    train.player->MainCamera = &camera;
    camera.object().AddComponent<ScreenshotHandler>();
    camera.object().AddComponent<GameHandler>();
    BuildGround(world, {0.0f, 0.0f, 0.0f}, {400.0f, 300.0f});
    return true;
}

}  // namespace loopline
