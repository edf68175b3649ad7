#include "app/SceneRoles.h"

#include <vector>

#include "game/GameController.h"
#include "platform/Camera.h"
#include "platform/SceneObject.h"
#include "platform/World.h"
#include "scene/SceneLoader.h"
#include "train/PlayerController.h"

namespace loopline {
namespace {

/// The first component of this type in scene order, depth first.
template <class T>
T* FindFirst(const World& world) {
    std::vector<SceneObject*> pending;
    for (auto it = world.roots().rbegin(); it != world.roots().rend(); ++it)
        pending.push_back(it->get());
    while (!pending.empty()) {
        SceneObject* object = pending.back();
        pending.pop_back();
        if (auto* found = object->GetComponent<T>()) return found;
        for (std::size_t i = object->child_count(); i > 0; --i)
            pending.push_back(object->child(i - 1));
    }
    return nullptr;
}

Camera* FindCamera(const World& world) {
    if (SceneObject* main = world.Find("Main Camera"))
        if (auto* camera = main->GetComponent<Camera>()) return camera;
    return FindFirst<Camera>(world);
}

}  // namespace

SceneRoles FindSceneRoles(const World& world, const LoadedScene& scene) {
    SceneRoles roles;
    roles.camera = scene.camera != nullptr ? scene.camera : FindCamera(world);
    roles.player =
        scene.train.player != nullptr ? scene.train.player : FindFirst<PlayerController>(world);
    // The scene builder knows its own; only a scene put together otherwise is searched (the
    // search walks every object, a millisecond before the first frame).
    roles.game = scene.game != nullptr ? scene.game : FindFirst<GameController>(world);
    return roles;
}

}  // namespace loopline
