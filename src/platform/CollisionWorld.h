#pragma once

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "platform/Camera.h"

class btCollisionConfiguration;
class btCollisionDispatcher;
class btBroadphaseInterface;
class btCollisionWorld;

namespace loopline {

class Collider;

struct RayHit {
    Collider* collider = nullptr;
    glm::vec3 point{0.0f};
    float distance = 0.0f;
};

/// Trigger overlaps and the press ray on Bullet's btCollisionWorld (no dynamics): Bullet's
/// broadphase finds the zone-car pairs whose boxes meet, an exact test of the shapes says which
/// overlap (CollectOverlaps says the rule), and Bullet casts the ray. Zones only pair with
/// kinematic colliders, so static scenery costs nothing in the broadphase.
class CollisionWorld {
  public:
    CollisionWorld();
    ~CollisionWorld();
    CollisionWorld(const CollisionWorld&) = delete;
    CollisionWorld& operator=(const CollisionWorld&) = delete;

    /// Moves the kinematic colliders to their objects, finds the overlaps and sends enter, stay
    /// and exit callbacks to the behaviours of both objects of every zone-car pair.
    void Step();
    /// The first non-trigger collider along the ray.
    std::optional<RayHit> RayCast(const Ray& ray, float max_distance = 1e5f);
    /// The pairs (zone, car) overlapping after the last step.
    const std::vector<std::pair<Collider*, Collider*>>& overlaps() const { return overlaps_; }
    btCollisionWorld& bullet() { return *world_; }
    std::size_t collider_count() const { return colliders_.size(); }

    // Called by colliders.
    void Register(Collider& collider);
    void Unregister(Collider& collider);
    void MarkChanged(Collider& collider);

  private:
    void ApplyChanges();
    void Insert(Collider& collider);
    /// Takes the collider out of Bullet; its overlap pairs go too unless `keep_pairs`.
    void Remove(Collider& collider, bool keep_pairs = false);
    void SyncTransform(Collider& collider);
    void SyncKinematic();
    /// Refreshes the cars' boxes in Bullet's broadphase, as Bullet's own pass would.
    void UpdateKinematicAabbs();
    void CollectOverlaps(std::vector<std::pair<Collider*, Collider*>>& now) const;
    /// Sends the callbacks for the step's overlaps in now_, against those of the step before.
    void Dispatch();

    std::unique_ptr<btCollisionConfiguration> configuration_;
    std::unique_ptr<btCollisionDispatcher> dispatcher_;
    std::unique_ptr<btBroadphaseInterface> broadphase_;
    std::unique_ptr<btCollisionWorld> world_;
    std::vector<Collider*> colliders_;
    /// The cars in the world, in the order of Bullet's object array once it is known.
    std::vector<Collider*> kinematic_;
    bool kinematic_order_known_ = false;
    std::vector<Collider*> changed_;
    std::vector<std::pair<Collider*, Collider*>> overlaps_;
    /// The step's own lists, kept for their storage: this step's overlaps, the last step's,
    /// and the pairs that entered and that left.
    std::vector<std::pair<Collider*, Collider*>> now_;
    std::vector<std::pair<Collider*, Collider*>> previous_;
    std::vector<std::pair<Collider*, Collider*>> entered_;
    std::vector<std::pair<Collider*, Collider*>> left_;
};

}  // namespace loopline
