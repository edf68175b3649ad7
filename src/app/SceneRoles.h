#pragma once

namespace loopline {

class Camera;
class GameController;
class PlayerController;
class World;
struct LoadedScene;

/// The objects a front end drives and draws from.
struct SceneRoles {
    Camera* camera = nullptr;
    PlayerController* player = nullptr;
    GameController* game = nullptr;
};

/// The loader's own camera and train where it made them; otherwise, as in a scene built by other
/// means, the "Main Camera" or the first of each kind in scene order.
SceneRoles FindSceneRoles(const World& world, const LoadedScene& scene);

}  // namespace loopline
