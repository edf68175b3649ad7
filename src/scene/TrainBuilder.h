#pragma once

#include <array>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace loopline {

class Animator;
class CamControllerSC;
class Camera;
class ParticleEffect;
class PathMoover;
class PlayerController;
class SceneObject;
class TrackPath;
class TrainController;
class VagonController;
class World;

/// The level-1 driving numbers, set on the PlayerController.
struct SpeedSettings {
    float RealSpeed = 0.0f;
    float MaxSpeed = 1.2f;
    float MinSpeed = 0.0f;
    float Uskorenie_Koef = 0.01f;
    float Tormoz_Koef = 0.02f;
};

struct TrainSettings {
    SpeedSettings speed;
    float start_distance = 120.0f;          ///< the locomotive's travelled distance at start
    glm::vec3 car_size{3.0f, 3.0f, 12.0f};  ///< collider of each car, long along +z
};

/// Everything a test or the scene loader needs to reach of the train.
struct TrainParts {
    SceneObject* root = nullptr;           ///< "Train", parent of the cars
    SceneObject* locomotive = nullptr;     ///< "Train_Golova"
    std::array<SceneObject*, 6> wagons{};  ///< "Train_Vagon_1" .. "Train_Vagon_6"
    /// Each wagon's seat-set container, child 0 of its child 0 (the body), empty until
    /// BuildWagonSeats fills it.
    std::array<SceneObject*, 6> wagon_seats{};
    PathMoover* locomotive_mover = nullptr;
    std::array<PathMoover*, 6> wagon_movers{};
    PlayerController* player = nullptr;       ///< on its own root object "PlayerController"
    Animator* locomotive_animator = nullptr;  ///< "Active" while the throttle is held
    Animator* wheels_animator = nullptr;      ///< "Speed"
    ParticleEffect* steam = nullptr;
    ParticleEffect* locomotive_effect = nullptr;
    std::array<Animator*, 6> wagon_animators{};
    std::array<ParticleEffect*, 6> wagon_effects{};
};

/// A root object carrying the closed track path through these control points.
TrackPath& BuildTrackPath(World& world, std::vector<glm::vec3> control_points,
                          const std::string& name = "Track");
/// The same, from a path already sampled: a copy, with no second pass over the spline.
TrackPath& BuildTrackPath(World& world, const TrackPath& path, const std::string& name = "Track");

/// The locomotive and six wagons, each with its PathMoover and a kinematic box collider, placed
/// at their gaps behind the start distance, and the PlayerController wired to them. Wagons 2 to
/// 6 start hidden: the wagon ladder shows them.
TrainParts BuildTrain(World& world, TrackPath& path, const TrainSettings& settings = {});

/// Where the camera sits and looks, from the object it follows.
struct CameraSettings {
    glm::vec3 offset{0.0f, 70.0f, -45.0f};
    glm::vec3 look_at{0.0f};  ///< the aim, relative to the followed object
    float follow_speed = 0.1f;
    float field_of_view = 60.0f;  ///< vertical, degrees
};

/// A camera rig that follows `target` (CamControllerSC on the rig, the Camera on its child at a
/// fixed offset looking at a fixed point near the rig, with the debug screenshot's handler; the
/// rig watches the space key). Returns the camera; its object is "Main Camera".
Camera& BuildCamera(World& world, SceneObject& target, const CameraSettings& settings = {});

/// A large flat static collider under the track, so that a press anywhere on the view hits
/// something and drives the train.
SceneObject& BuildGround(World& world, glm::vec3 center, glm::vec2 size);

/// A box trigger zone with a tag and a name, as a child of `parent` or a new root.
SceneObject& BuildTriggerZone(World& world, SceneObject* parent, const std::string& name,
                              const std::string& tag, glm::vec3 position, glm::vec3 size,
                              glm::quat rotation = glm::quat(1.0f, 0.0f, 0.0f, 0.0f));

}  // namespace loopline
