/*
 * Assembles the train, its track, the following camera, the ground and trigger zones out of scene
 * objects and components. The track must exist before the train, since cars are placed by their
 * distance along it, and the camera needs an object to follow. Within the train a single
 * PlayerController is the hub: the locomotive's and the wagons' controllers point to it, and it
 * holds the wagons' controllers, animators and effects in matching order. Some child positions are
 * fixed by contract, so the order of construction matters.
 */
#include "scene/TrainBuilder.h"

#include <glm/gtc/quaternion.hpp>

#include "passengers/VagonController.h"
#include "platform/Animator.h"
#include "platform/Camera.h"
#include "platform/Collider.h"
#include "platform/Look.h"
#include "platform/MeshShape.h"
#include "platform/ParticleEffect.h"
#include "platform/TrackPath.h"
#include "platform/World.h"
#include "scene/Shapes.h"
#include "scene_behaviours/GameHandler.h"
#include "scene_behaviours/ScreenshotHandler.h"
#include "train/CamControllerSC.h"
#include "train/CarLook.h"
#include "train/PathMoover.h"
#include "train/PlayerController.h"
#include "train/TrainController.h"

namespace loopline {

namespace {

constexpr glm::vec4 kLocomotiveColor{0.80f, 0.18f, 0.16f, 1.0f};
constexpr glm::vec4 kWagonColor{0.96f, 0.89f, 0.74f, 1.0f};  // cream, apart from every type
constexpr glm::vec4 kVipColor{0.95f, 0.75f, 0.15f, 1.0f};
constexpr glm::vec4 kGroundColor{0.56f, 0.74f, 0.34f, 1.0f};  // sunny meadow green

// The effect sits on a child object of its own, so it can be moved without moving the car, as the
// steam is.
ParticleEffect& AddEffect(SceneObject& parent, const std::string& name, float duration,
                          bool looping) {
    SceneObject& holder = parent.AddChild(name);
    auto& effect = holder.AddComponent<ParticleEffect>();
    effect.duration = duration;
    effect.looping = looping;
    return effect;
}

/// A car's mover and collider, placed at its distance on the path.
PathMoover& AddMover(SceneObject& car, TrackPath& path, float distance, glm::vec3 size) {
    // The mover's distance and the car's transform come from the same value, so the car already
    // stands on the track, turned along it, before anything moves it.
    auto& mover = car.AddComponent<PathMoover>();
    mover.pathCreator = &path;
    mover.DistanceTravelled = distance;
    mover.MyTransform = &car;
    auto& collider = car.AddComponent<BoxCollider>(size);
    // The car is moved along the path by its mover, so the body must not be pushed about by
    // physics.
    collider.kinematic = true;
    car.SetPosition(path.PointAtDistance(distance));
    car.SetRotation(path.RotationAtDistance(distance));
    return mover;
}

/// Body (child 0) with the seat-set container (its child 0) and the looks (its child 1: plain,
/// then VIP), as the wagon's controller and the wagon ladder expect them. Returns the container.
SceneObject& BuildWagonBody(SceneObject& wagon, glm::vec3 size) {
    // The indices are fixed by the order of these calls: seats first, looks second, and within the
    // looks plain before VIP. Adding a child in between would make lookups by index land on the
    // wrong object.
    SceneObject& body = wagon.AddChild("Body");
    SceneObject& seats = body.AddChild("Seats");
    SceneObject& looks = body.AddChild("Looks");
    SceneObject& plain = looks.AddChild("Plain");
    AddShape(plain, MeshShape::Kind::kBox, size, kWagonColor, {0.0f, size.y * 0.5f, 0.0f}).model =
        "wagon";
    SceneObject& vip = looks.AddChild("Vip");
    AddShape(vip, MeshShape::Kind::kBox, size, kVipColor, {0.0f, size.y * 0.5f, 0.0f}).model =
        "wagon_vip";
    // Both looks fill the same space, so one of them has to be hidden.
    vip.SetActive(false);
    return seats;
}

/// How the car shows its motion: the chug or the rock, the wheels, the free seats.
void AddCarLook(SceneObject& car, Animator* flags, PathMoover* mover, VagonController* wagon) {
    // A null wagon is what marks the car as the locomotive, so a wagon must pass its controller.
    auto& look = car.AddComponent<CarLook>();
    look.MyLook = &car.AddComponent<Look>();
    look.Flags = flags;
    look.Mover = mover;
    look.Wagon = wagon;
    look.Locomotive = wagon == nullptr;
}

}  // namespace

// Takes the points by value and moves them on into the component, so a caller can give up its list
// without a copy.
TrackPath& BuildTrackPath(World& world, std::vector<glm::vec3> control_points,
                          const std::string& name) {
    SceneObject& object = world.CreateObject(name);
    return object.AddComponent<TrackPath>(std::move(control_points));
}

// Builds the component from an existing path, which is taken as const and left unchanged.
TrackPath& BuildTrackPath(World& world, const TrackPath& path, const std::string& name) {
    SceneObject& object = world.CreateObject(name);
    return object.AddComponent<TrackPath>(path);
}

// Creates the player first, because the controllers on the cars need a pointer to it, and fills in
// the player's own references last, when the cars exist.
TrainParts BuildTrain(World& world, TrackPath& path, const TrainSettings& settings) {
    TrainParts parts;
    SceneObject& player_object = world.CreateObject("PlayerController");
    parts.player = &player_object.AddComponent<PlayerController>();
    PlayerController& player = *parts.player;

    parts.root = &world.CreateObject("Train");
    SceneObject& locomotive = parts.root->AddChild("Train_Golova");
    parts.locomotive = &locomotive;
    parts.locomotive_mover =
        &AddMover(locomotive, path, settings.start_distance, settings.car_size);
    AddShape(locomotive, MeshShape::Kind::kBox, settings.car_size, kLocomotiveColor,
             {0.0f, settings.car_size.y * 0.5f, 0.0f})
        .model = "locomotive";
    parts.locomotive_animator = &locomotive.AddComponent<Animator>();
    AddCarLook(locomotive, parts.locomotive_animator, parts.locomotive_mover, nullptr);
    // The wheels have no animator of their own; both names lead to the locomotive's.
    parts.wheels_animator = parts.locomotive_animator;
    parts.steam = &AddEffect(locomotive, "Steam", 0.5f, true);
    // Puffs rise from the chimney, over the front of the boiler.
    parts.steam->object().SetLocalPosition(
        {0.0f, settings.car_size.y + 0.8f, settings.car_size.z * 0.32f});
    parts.locomotive_effect = &AddEffect(locomotive, "UpgradeEffect", 1.0f, false);
    auto& train_controller = locomotive.AddComponent<TrainController>();
    train_controller.PC = &player;

    // Wagons trail the locomotive, so distances count down: wagon k, from 0, starts at
    // start_distance - kFirstGap - k * kWagonGap.
    float distance = settings.start_distance - PathMoover::kFirstGap;
    for (std::size_t k = 0; k < parts.wagons.size(); ++k) {
        SceneObject& wagon = parts.root->AddChild("Train_Vagon_" + std::to_string(k + 1));
        parts.wagons[k] = &wagon;
        parts.wagon_movers[k] = &AddMover(wagon, path, distance, settings.car_size);
        // Must run before the upgrade effect is added, so that the body becomes the wagon's child
        // 0.
        parts.wagon_seats[k] = &BuildWagonBody(wagon, settings.car_size);
        parts.wagon_animators[k] = &wagon.AddComponent<Animator>();
        parts.wagon_effects[k] = &AddEffect(wagon, "UpgradeEffect", 1.0f, false);
        auto& vagon = wagon.AddComponent<VagonController>();
        AddCarLook(wagon, parts.wagon_animators[k], parts.wagon_movers[k], &vagon);
        vagon.PC = &player;
        vagon.TC = &train_controller;
        // Only the first wagon is there from the start; the wagon ladder shows the others.
        vagon.LastVagon = k == 0;
        // Hidden wagons are still fully built, wired and listed, so showing one later needs no
        // further setup.
        if (k > 0) wagon.SetActive(false);
        // The three lists are filled in step, so index k means the same wagon in each.
        player.VagonBox.push_back(&vagon);
        player.VagonAnimatorBox.push_back(parts.wagon_animators[k]);
        player.Vagon_PS_Box.push_back(parts.wagon_effects[k]);
        distance -= PathMoover::kWagonGap;
    }
    // Done after the loop, when every mover pointer is set. The order runs from the front wagon to
    // the last.
    parts.locomotive_mover->VagonBox.assign(parts.wagon_movers.begin(), parts.wagon_movers.end());

    player.TrainsController = parts.locomotive_mover;
    player.RealSpeed = settings.speed.RealSpeed;
    player.MaxSpeed = settings.speed.MaxSpeed;
    player.MinSpeed = settings.speed.MinSpeed;
    player.Uskorenie_Koef = settings.speed.Uskorenie_Koef;
    player.Tormoz_Koef = settings.speed.Tormoz_Koef;
    player.TrainGolovaAnim = parts.locomotive_animator;
    player.KolesaAnimator = parts.wheels_animator;
    player.Steam_Partycle = parts.steam;
    player.Train_PS = parts.locomotive_effect;
    return parts;
}

// The rig follows the target while the camera hangs from it at a fixed offset, so following
// changes the position but not the viewing angle.
Camera& BuildCamera(World& world, SceneObject& target, const CameraSettings& settings) {
    SceneObject& rig = world.CreateObject("CameraRig");
    // Starting on the target spares the camera a glide from the world's origin.
    rig.SetPosition(target.position());
    auto& follow = rig.AddComponent<CamControllerSC>();
    follow.Speed = settings.follow_speed;
    follow.ActiveTransform = &target;
    SceneObject& camera_object = rig.AddChild("Main Camera");
    camera_object.SetLocalPosition(settings.offset);
    // Look from the offset at the aim near the rig; the rotation never changes afterwards.
    const glm::vec3 forward = glm::normalize(settings.look_at - settings.offset);
    // An up vector parallel to the view gives no usable sideways axis, so a nearly vertical view
    // such as (0, -1, 0) takes z as up. look_at must differ from offset, or there is no direction
    // to normalize.
    const glm::vec3 up = std::abs(forward.y) > 0.999f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
    // The left-handed variant turns the object's +z towards the aim; the right-handed one would
    // turn it the opposite way.
    camera_object.SetLocalRotation(glm::quatLookAtLH(forward, up));
    Camera& camera = camera_object.AddComponent<Camera>();
    camera.field_of_view = settings.field_of_view;
    // The debug screenshot: the space key, watched on the rig, captures this camera's picture.
    camera_object.AddComponent<ScreenshotHandler>();
    rig.AddComponent<GameHandler>();
    return camera;
}

SceneObject& BuildGround(World& world, glm::vec3 center, glm::vec2 size) {
    SceneObject& ground = world.CreateObject("Ground");
    // The collider is 1 high and centred on the object, so lowering it by half puts its top at
    // center.y: a centre at 0 spans -1 to 0. size.y is the extent along z.
    ground.SetPosition(center - glm::vec3(0.0f, 0.5f, 0.0f));
    ground.AddComponent<BoxCollider>(glm::vec3(size.x, 1.0f, size.y));
    AddShape(ground, MeshShape::Kind::kGround, {size.x, 1.0f, size.y}, kGroundColor).casts_shadow =
        false;
    return ground;
}

// Position and rotation are in world space even with a parent. A caller that thinks in the
// parent's space sets the local values afterwards, as the station and stop builders do. A null
// parent makes a top-level object.
SceneObject& BuildTriggerZone(World& world, SceneObject* parent, const std::string& name,
                              const std::string& tag, glm::vec3 position, glm::vec3 size,
                              glm::quat rotation) {
    SceneObject& zone = parent != nullptr ? parent->AddChild(name) : world.CreateObject(name);
    zone.set_tag(tag);
    zone.SetPosition(position);
    zone.SetRotation(rotation);
    auto& collider = zone.AddComponent<BoxCollider>(size);
    // As a trigger the box reports what enters it instead of blocking the train.
    collider.is_trigger = true;
    return zone;
}

}  // namespace loopline
