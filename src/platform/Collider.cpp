/*
 * Ties colliders to the collision world and describes each shape twice: as a Bullet shape for the
 * broadphase and press ray, and as a Solid for the exact overlap test. Changes are only queued
 * here; the world rebuilds the shape at its next step or ray cast.
 */
#include "platform/Collider.h"

#include <algorithm>

#include <btBulletCollisionCommon.h>

#include "platform/SceneObject.h"
#include "platform/World.h"

namespace loopline {

Collider::Collider() = default;

// Copies the settings only; the copy has no Bullet objects and registers itself when attached.
Collider::Collider(const Collider& other)
    : Component(other),
      is_trigger(other.is_trigger),
      kinematic(other.kinematic),
      center(other.center),
      enabled_(other.enabled_) {}

Collider::~Collider() {
    // Must run before the members go, since Bullet holds a raw pointer to bullet_.
    if (registered_) world().collision().Unregister(*this);
}

void Collider::OnAttached() {
    registered_ = true;
    world().collision().Register(*this);
}

void Collider::OnActivityChanged(bool /*active*/) {
    Changed();
}

void Collider::set_enabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    Changed();
}

void Collider::Changed() {
    world().collision().MarkChanged(*this);
}

std::unique_ptr<btCollisionShape> BoxCollider::MakeShape() const {
    // Bullet takes half extents.
    return std::make_unique<btBoxShape>(btVector3(size.x, size.y, size.z) * 0.5f);
}

Solid BoxCollider::SolidAt(const glm::vec3& centre, const glm::quat& rotation) const {
    return OrientedBox{centre, glm::mat3_cast(rotation), size * 0.5f};
}

std::unique_ptr<btCollisionShape> SphereCollider::MakeShape() const {
    return std::make_unique<btSphereShape>(radius);
}

Solid SphereCollider::SolidAt(const glm::vec3& centre, const glm::quat& /*rotation*/) const {
    // A capsule of zero length is a sphere, so rotation doesn't matter.
    return Capsule{centre, centre, radius};
}

std::unique_ptr<btCollisionShape> CapsuleCollider::MakeShape() const {
    // Bullet wants the length without the caps: height 2 and radius 0.5 give 1. A height below the
    // diameter gives 0, a sphere.
    const float cylinder = std::max(0.0f, height - 2.0f * radius);
    switch (direction) {
        case 0:
            return std::make_unique<btCapsuleShapeX>(radius, cylinder);
        case 2:
            return std::make_unique<btCapsuleShapeZ>(radius, cylinder);
        default:
            return std::make_unique<btCapsuleShape>(radius, cylinder);
    }
}

Solid CapsuleCollider::SolidAt(const glm::vec3& centre, const glm::quat& rotation) const {
    glm::vec3 axis(0.0f);
    // Any direction but 0 or 2 means y, as in MakeShape; the two must agree.
    axis[direction == 0 || direction == 2 ? direction : 1] = 1.0f;
    // As Bullet's capsule: the caps' centres half the cylinder's length from the centre.
    const glm::vec3 reach = rotation * axis * (0.5f * std::max(0.0f, height - 2.0f * radius));
    return Capsule{centre - reach, centre + reach, radius};
}

}  // namespace loopline
