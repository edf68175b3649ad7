/*
 * Rebuilds a car's look every frame from the state of other components, writing only to the Look
 * and never moving the car's object. The animator's flags choose the sway, the mover's distance
 * sets the wheel angle, and the wagon's passenger slots decide which seats get a pad. Each source
 * may be null, which drops just its own effect.
 */
#include "train/CarLook.h"

#include <array>
#include <cmath>
#include <string_view>

#include <glm/gtc/quaternion.hpp>

#include "passengers/VagonController.h"
#include "platform/Animator.h"
#include "platform/Look.h"
#include "platform/SceneObject.h"
#include "platform/World.h"
#include "train/PathMoover.h"

namespace loopline {

namespace {

constexpr std::array<std::string_view, 4> kWheels{"Wheel_1", "Wheel_2", "Wheel_3", "Wheel_4"};
constexpr glm::vec4 kFreeSeatColor{0.28f, 0.26f, 0.30f, 1.0f};

}  // namespace

void CarLook::Update() {
    if (LooksUnread()) return;
    if (MyLook == nullptr) return;
    Sway(static_cast<float>(world().clock().seconds()));
    RollWheels();
    MarkFreeSeats();
}

void CarLook::Sway(float now) {
    // Back to rest first, so a car whose flag has cleared does not stay frozen in mid-sway.
    MyLook->offset = glm::vec3(0.0f);
    MyLook->rotation = glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    if (Flags == nullptr || !Flags->enabled) return;
    if (Locomotive) {
        // A steady chug on the springs: the locomotive stays on its rails.
        if (Flags->GetBool("Active")) MyLook->offset.y = 0.07f * std::abs(std::sin(now * 11.0f));
    } else if (Flags->GetBool("Move")) {
        // Rocks about the z axis, up to 1.2 degrees to either side.
        MyLook->rotation =
            glm::angleAxis(glm::radians(1.2f * std::sin(now * 9.0f)), glm::vec3(0, 0, 1));
    }
}

void CarLook::RollWheels() {
    if (Mover == nullptr) return;
    // Arc length over radius gives the angle in radians: 0.75 units of travel turn a wheel by one
    // radian. Since the angle comes from the total distance, it needs no state of its own and
    // follows jumps too.
    const glm::quat turn =
        glm::angleAxis(Mover->DistanceTravelled / kWheelRadius, glm::vec3(1, 0, 0));
    for (std::string_view wheel : kWheels)
        MyLook->Part(wheel).turn = turn;
}

void CarLook::MarkFreeSeats() {
    // Rebuilt from nothing each frame; otherwise the pads would pile up, and a seat just taken
    // would keep its pad.
    MyLook->marks.clear();
    if (Wagon == nullptr) return;
    const SceneObject* seats = Wagon->NewPlaser;
    if (seats == nullptr || !seats->active_in_hierarchy()) return;
    // Seat i belongs to slot i, so the shorter list sets the limit: 10 seats with 8 slots check
    // only the first 8.
    const std::size_t count = std::min(seats->child_count(), Wagon->PassajireBox.size());
    for (std::size_t i = 0; i < count; ++i) {
        if (Wagon->PassajireBox[i] != nullptr) continue;
        const SceneObject& seat = *seats->child(i);
        MyLook->marks.push_back({MeshShape::Kind::kCylinder,
                                 seat.position() + glm::vec3(0, 0.03f, 0),
                                 seat.rotation(),
                                 {0.95f, 0.06f, 0.95f},
                                 kFreeSeatColor,
                                 0.0f,
                                 true});
    }
}

void CarLook::RemapReferences(const CloneMap& map) {
    map.Remap(MyLook);
    map.Remap(Mover);
    map.Remap(Flags);
    map.Remap(Wagon);
}

}  // namespace loopline
