#pragma once

#include <memory>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/Component.h"
#include "platform/ShapeOverlap.h"

class btCollisionObject;
class btCollisionShape;

namespace loopline {

class CollisionWorld;

/// A collision shape on a scene object, kept in the world's btCollisionWorld while its object
/// is active in the hierarchy and it is enabled.
class Collider : public Component {
  public:
    /// A zone: reports overlaps with kinematic colliders and is ignored by the press ray.
    bool is_trigger = false;
    /// Moves with its object every step and receives trigger callbacks (the train's cars).
    bool kinematic = false;
    /// Offset of the shape from the object's origin, in the object's space.
    glm::vec3 center{0.0f};

    bool enabled() const { return enabled_; }
    void set_enabled(bool enabled);
    bool in_world() const { return in_world_; }
    /// Tells the collision world that a field changed; it rebuilds the shape before its next use.
    void Changed();

  protected:
    Collider();
    Collider(const Collider& other);
    ~Collider() override;
    virtual std::unique_ptr<btCollisionShape> MakeShape() const = 0;
    /// The shape standing with its centre at `centre`, turned by `rotation`.
    virtual Solid SolidAt(const glm::vec3& centre, const glm::quat& rotation) const = 0;
    void OnAttached() override;
    void OnActivityChanged(bool active) override;

  private:
    friend class CollisionWorld;
    bool enabled_ = true;
    bool in_world_ = false;
    /// The collision world knows this collider, inserted or not, and must be told it is gone.
    bool registered_ = false;
    std::unique_ptr<btCollisionShape> shape_;
    std::unique_ptr<btCollisionObject> bullet_;
    /// The shape where Bullet last placed it, for the exact overlap test.
    Solid solid_;
};

class BoxCollider final : public Cloneable<BoxCollider, Collider> {
  public:
    BoxCollider() = default;
    explicit BoxCollider(glm::vec3 full_size) : size(full_size) {}
    glm::vec3 size{1.0f};  ///< full extents

  protected:
    std::unique_ptr<btCollisionShape> MakeShape() const override;
    Solid SolidAt(const glm::vec3& centre, const glm::quat& rotation) const override;
};

class SphereCollider final : public Cloneable<SphereCollider, Collider> {
  public:
    SphereCollider() = default;
    explicit SphereCollider(float r) : radius(r) {}
    float radius = 0.5f;

  protected:
    std::unique_ptr<btCollisionShape> MakeShape() const override;
    Solid SolidAt(const glm::vec3& centre, const glm::quat& rotation) const override;
};

class CapsuleCollider final : public Cloneable<CapsuleCollider, Collider> {
  public:
    CapsuleCollider() = default;
    CapsuleCollider(float r, float h) : radius(r), height(h) {}
    float radius = 0.5f;
    float height = 2.0f;  ///< end to end, caps included
    int direction = 1;    ///< 0 x, 1 y, 2 z

  protected:
    std::unique_ptr<btCollisionShape> MakeShape() const override;
    Solid SolidAt(const glm::vec3& centre, const glm::quat& rotation) const override;
};

}  // namespace loopline
