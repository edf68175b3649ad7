#include "platform/CollisionWorld.h"

#include <algorithm>

#include <btBulletCollisionCommon.h>

#include "platform/Behaviour.h"
#include "platform/Collider.h"
#include "platform/SceneObject.h"

namespace loopline {

namespace {

// Zones pair only with cars, cars with zones, and scenery with nothing: only the ray sees it.
constexpr int kSceneryGroup = 1;
constexpr int kCarGroup = 2;
constexpr int kZoneGroup = 4;
constexpr int kRayGroup = 8;

bool Wanted(const Collider& c) {
    return c.enabled() && c.object().active_in_hierarchy() && !c.object().destroyed();
}

btTransform ToBullet(const glm::vec3& position, const glm::quat& rotation) {
    return btTransform(btQuaternion(rotation.x, rotation.y, rotation.z, rotation.w),
                       btVector3(position.x, position.y, position.z));
}

/// Calls the hook on the target's behaviours that have one of their own (`has`).
template <class Hook>
void Notify(const SceneObject& target, const Collider& other, bool (Behaviour::*has)() const,
            Hook hook) {
    const auto& behaviours = target.behaviours();
    for (std::size_t i = 0; i < behaviours.size(); ++i) {
        Behaviour* behaviour = behaviours[i];
        if (behaviour->awoken() && target.active_in_hierarchy() && (behaviour->*has)())
            hook(*behaviour, other);
    }
}

// How far ahead of a moving car, in its box's sizes along each axis, the broadphase's leaf for it
// reaches. Without it the leaf is the box and a few hundredths, so a car at speed leaves it on
// every step and the tree is searched again for each car; with it, every few steps. A larger
// leaf only lists more candidate pairs, which the exact test turns down cheaply.
constexpr float kLeafLeadInBoxes = 1.0f;

std::unique_ptr<btBroadphaseInterface> MakeBroadphase() {
    auto broadphase = std::make_unique<btDbvtBroadphase>();
    // Bullet's prediction is in half sizes.
    broadphase->setVelocityPrediction(2.0f * kLeafLeadInBoxes);
    return broadphase;
}

}  // namespace

CollisionWorld::CollisionWorld()
    : configuration_(std::make_unique<btDefaultCollisionConfiguration>()),
      dispatcher_(std::make_unique<btCollisionDispatcher>(configuration_.get())),
      broadphase_(MakeBroadphase()),
      world_(std::make_unique<btCollisionWorld>(dispatcher_.get(), broadphase_.get(),
                                                configuration_.get())) {
    // Scenery never moves; only the cars' boxes are refreshed.
    world_->setForceUpdateAllAabbs(false);
}

CollisionWorld::~CollisionWorld() {
    for (Collider* c : colliders_) {
        if (c->in_world_) world_->removeCollisionObject(c->bullet_.get());
        c->in_world_ = false;
    }
}

void CollisionWorld::Register(Collider& collider) {
    colliders_.push_back(&collider);
    MarkChanged(collider);
}

void CollisionWorld::Unregister(Collider& collider) {
    Remove(collider);
    std::erase(colliders_, &collider);
    std::erase(kinematic_, &collider);
    std::erase(changed_, &collider);
}

void CollisionWorld::MarkChanged(Collider& collider) {
    if (std::find(changed_.begin(), changed_.end(), &collider) == changed_.end())
        changed_.push_back(&collider);
    // An object that went inactive leaves its zones at once and silently.
    if (!Wanted(collider)) {
        std::erase_if(overlaps_, [&](const auto& pair) {
            return pair.first == &collider || pair.second == &collider;
        });
    }
}

void CollisionWorld::ApplyChanges() {
    if (changed_.empty()) return;
    std::vector<Collider*> changed;
    changed.swap(changed_);
    for (Collider* c : changed) {
        // A rebuilt shape is the same collider: the cars already inside a resized or moved zone
        // stay inside it (or leave it with an exit), rather than entering it a second time.
        const bool wanted = Wanted(*c);
        Remove(*c, wanted);
        if (wanted) Insert(*c);
    }
}

void CollisionWorld::Insert(Collider& c) {
    c.shape_ = c.MakeShape();
    c.bullet_ = std::make_unique<btCollisionObject>();
    c.bullet_->setCollisionShape(c.shape_.get());
    c.bullet_->setUserPointer(&c);
    int group = kSceneryGroup;
    int mask = kRayGroup;
    if (c.is_trigger) {
        group = kZoneGroup;
        mask = kCarGroup;
    } else if (c.kinematic) {
        group = kCarGroup;
        mask = kZoneGroup | kRayGroup;
    }
    if (c.kinematic) {
        c.bullet_->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT);
        c.bullet_->setActivationState(DISABLE_DEACTIVATION);
        kinematic_.push_back(&c);
    } else {
        c.bullet_->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
        c.bullet_->setActivationState(ISLAND_SLEEPING);
    }
    if (c.is_trigger)
        c.bullet_->setCollisionFlags(c.bullet_->getCollisionFlags() |
                                     btCollisionObject::CF_NO_CONTACT_RESPONSE);
    SyncTransform(c);
    world_->addCollisionObject(c.bullet_.get(), group, mask);
    c.in_world_ = true;
    kinematic_order_known_ = false;
}

void CollisionWorld::Remove(Collider& c, bool keep_pairs) {
    if (c.in_world_) {
        world_->removeCollisionObject(c.bullet_.get());
        c.in_world_ = false;
        // Bullet fills the hole with its last object, which may be a car.
        kinematic_order_known_ = false;
    }
    std::erase(kinematic_, &c);
    if (keep_pairs) return;
    std::erase_if(overlaps_,
                  [&](const auto& pair) { return pair.first == &c || pair.second == &c; });
}

void CollisionWorld::SyncTransform(Collider& c) {
    const SceneObject& o = c.object();
    const glm::quat rotation = o.rotation();
    const glm::vec3 centre = o.position() + rotation * c.center;
    c.bullet_->setWorldTransform(ToBullet(centre, rotation));
    c.solid_ = c.SolidAt(centre, rotation);
}

void CollisionWorld::SyncKinematic() {
    for (Collider* c : kinematic_)
        SyncTransform(*c);
}

void CollisionWorld::UpdateKinematicAabbs() {
    // What btCollisionWorld::updateAabbs does, without its walk over the scenery: it refreshes
    // the boxes of the active objects in the order of its object array, and only the cars are
    // active (scenery and zones are inserted sleeping, and nothing here wakes them). So the
    // cars are kept in that order, and each gets the same call in the same turn.
    if (world_->getForceUpdateAllAabbs()) {
        world_->updateAabbs();
        return;
    }
    if (!kinematic_order_known_) {
        std::sort(kinematic_.begin(), kinematic_.end(), [](const Collider* a, const Collider* b) {
            return a->bullet_->getWorldArrayIndex() < b->bullet_->getWorldArrayIndex();
        });
        kinematic_order_known_ = true;
    }
    for (Collider* c : kinematic_)
        if (c->bullet_->isActive()) world_->updateSingleAabb(c->bullet_.get());
}

void CollisionWorld::CollectOverlaps(std::vector<std::pair<Collider*, Collider*>>& now) const {
    // Bullet's broadphase lists the pairs whose leaves (boxes, enlarged ahead of moving cars)
    // meet; the filters leave only zone-car pairs in it. Whether the shapes overlap is asked
    // of the shapes here, exactly, rather than of Bullet's contact manifolds, whose persistent
    // points keep a contact alive for a while after the shapes have parted.
    //
    // The rule for the step on which a car enters or leaves a zone: the car is inside on every
    // step after whose moves its shape and the zone's share a point inside both (a depth of
    // more than zero). Touching is not inside: a car that stops with its face on the zone's
    // edge is outside, and it enters on the first step that carries it past the edge. Overlap
    // is looked at once a step, so a car that crosses a whole zone between two steps never
    // enters it. Enter then comes on the first such step, stay on each of them, exit on the
    // first step after them.
    now.clear();
    const btBroadphasePairArray& pairs =
        broadphase_->getOverlappingPairCache()->getOverlappingPairArray();
    for (int i = 0; i < pairs.size(); ++i) {
        const btBroadphasePair& pair = pairs[i];
        auto* a = static_cast<Collider*>(
            static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject)->getUserPointer());
        auto* b = static_cast<Collider*>(
            static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject)->getUserPointer());
        if (a->is_trigger == b->is_trigger) continue;
        if (b->is_trigger) std::swap(a, b);
        if (!b->kinematic) continue;
        if (!Overlap(a->solid_, b->solid_)) continue;
        now.emplace_back(a, b);
    }
    // Cars in scene order, then zones in scene order: the same run gives the same callbacks.
    std::sort(now.begin(), now.end(), [](const auto& x, const auto& y) {
        const auto kx = std::make_pair(x.second->object().id(), x.first->object().id());
        const auto ky = std::make_pair(y.second->object().id(), y.first->object().id());
        return kx != ky ? kx < ky : x < y;
    });
}

void CollisionWorld::Step() {
    ApplyChanges();
    SyncKinematic();
    // Only the broadphase: Bullet's narrowphase would build contact manifolds for every
    // candidate pair, and none is wanted (CollectOverlaps). The press ray stays with Bullet.
    UpdateKinematicAabbs();
    world_->computeOverlappingPairs();
    CollectOverlaps(now_);
    Dispatch();
}

void CollisionWorld::Dispatch() {
    // The lists live from step to step, so a step allocates nothing once they have grown.
    const std::vector<std::pair<Collider*, Collider*>>& now = now_;
    std::vector<std::pair<Collider*, Collider*>>& previous = previous_;
    previous.swap(overlaps_);
    overlaps_ = now;
    const auto order = [](const auto& x, const auto& y) {
        const auto kx = std::make_pair(x.second->object().id(), x.first->object().id());
        const auto ky = std::make_pair(y.second->object().id(), y.first->object().id());
        return kx != ky ? kx < ky : x < y;
    };
    std::vector<std::pair<Collider*, Collider*>>& entered = entered_;
    entered.clear();
    std::set_difference(now.begin(), now.end(), previous.begin(), previous.end(),
                        std::back_inserter(entered), order);
    std::vector<std::pair<Collider*, Collider*>>& left = left_;
    left.clear();
    std::set_difference(previous.begin(), previous.end(), now.begin(), now.end(),
                        std::back_inserter(left), order);

    // A callback may switch either side off; from then on that pair is silent.
    const auto live = [](const auto& pair) { return Wanted(*pair.first) && Wanted(*pair.second); };
    for (const auto& pair : entered) {
        if (!live(pair)) continue;
        Notify(pair.second->object(), *pair.first, &Behaviour::has_trigger_enter,
               [](Behaviour& b, const Collider& o) { b.OnTriggerEnter(o); });
        Notify(pair.first->object(), *pair.second, &Behaviour::has_trigger_enter,
               [](Behaviour& b, const Collider& o) { b.OnTriggerEnter(o); });
    }
    for (const auto& pair : now) {
        if (!live(pair)) continue;
        Notify(pair.second->object(), *pair.first, &Behaviour::has_trigger_stay,
               [](Behaviour& b, const Collider& o) { b.OnTriggerStay(o); });
        Notify(pair.first->object(), *pair.second, &Behaviour::has_trigger_stay,
               [](Behaviour& b, const Collider& o) { b.OnTriggerStay(o); });
    }
    for (const auto& pair : left) {
        if (!live(pair)) continue;
        Notify(pair.second->object(), *pair.first, &Behaviour::has_trigger_exit,
               [](Behaviour& b, const Collider& o) { b.OnTriggerExit(o); });
        Notify(pair.first->object(), *pair.second, &Behaviour::has_trigger_exit,
               [](Behaviour& b, const Collider& o) { b.OnTriggerExit(o); });
    }
}

std::optional<RayHit> CollisionWorld::RayCast(const Ray& ray, float max_distance) {
    ApplyChanges();
    const btVector3 from(ray.origin.x, ray.origin.y, ray.origin.z);
    // The hit distance is the hit fraction times max_distance, which needs a unit direction.
    const glm::vec3 end = ray.origin + glm::normalize(ray.direction) * max_distance;
    const btVector3 to(end.x, end.y, end.z);
    btCollisionWorld::ClosestRayResultCallback result(from, to);
    result.m_collisionFilterGroup = kRayGroup;
    result.m_collisionFilterMask = kSceneryGroup | kCarGroup;
    world_->rayTest(from, to, result);
    if (!result.hasHit()) return std::nullopt;
    RayHit hit;
    hit.collider = static_cast<Collider*>(result.m_collisionObject->getUserPointer());
    hit.point = glm::vec3(result.m_hitPointWorld.x(), result.m_hitPointWorld.y(),
                          result.m_hitPointWorld.z());
    hit.distance = result.m_closestHitFraction * max_distance;
    return hit;
}

}  // namespace loopline
