/*
 * Implements a scene tree node that owns its children and components. Activity is pushed down the
 * tree at once, while a move only marks transforms stale on the way down, and a later read works
 * them out from the ancestors. The world is told when components come and go and when activity
 * changes, and its message record keeps reports of a missing child from repeating.
 */
#include "platform/SceneObject.h"

#include <cassert>

#include "platform/Behaviour.h"
#include "platform/InputText.h"
#include "platform/Log.h"
#include "platform/World.h"

namespace loopline {

SceneObject::SceneObject(World& world, std::string name)
    : world_(&world), name_(std::move(name)), id_(world.NextObjectId()) {}

SceneObject::~SceneObject() {
    // Children first, so components never outlive the objects they point up to.
    children_.clear();
    // The world is told while the components are still whole, since components_ is destroyed only
    // after this body.
    for (auto& c : components_)
        world_->ForgetComponent(*c);
}

void SceneObject::set_tag(std::string tag) {
    tag_ = std::move(tag);
    tag_id_ = world_->TagId(tag_);
}

void SceneObject::SetActive(bool active) {
    if (active_self_ == active) return;
    active_self_ = active;
    // A root counts as having an active parent. Under an inactive parent only active_self_
    // changes, and the object comes on when the parent does.
    UpdateHierarchyActivity(parent_ == nullptr || parent_->active_in_hierarchy_);
}

void SceneObject::UpdateHierarchyActivity(bool parent_active) {
    const bool now = active_self_ && parent_active;
    // An unchanged result ends the walk here, because the descendants were worked out from this
    // same value.
    if (now == active_in_hierarchy_) return;
    active_in_hierarchy_ = now;
    world_->NoteLivenessChange();
    for (auto& c : components_)
        c->OnActivityChanged(now);
    for (auto& child : children_)
        child->UpdateHierarchyActivity(now);
}

SceneObject* SceneObject::child(std::size_t index) const {
    assert(index < children_.size() && "scene fault: missing child");
    return index < children_.size() ? children_[index].get() : nullptr;
}

SceneObject* SceneObject::ChildAt(std::initializer_list<std::size_t> indices) const {
    const SceneObject* at = this;
    for (auto it = indices.begin(); it != indices.end(); ++it) {
        if (*it < at->children_.size()) {
            at = at->children_[*it].get();
            continue;
        }
        // A broken scene, not a broken program: the caller skips what it wanted to do there.
        std::string wanted = at->path();
        // The indices not reached are added too: {3, 1} on a childless root "Train" gives
        // "Train/#3/#1".
        for (; it != indices.end(); ++it)
            wanted += "/#" + std::to_string(*it);
        const std::size_t count = at->children_.size();
        // The behaviour asks again at each of its steps; the scene lacks it all the same.
        if (world_->said().FirstTime("missing scene object", wanted))
            LogMessage("missing scene object ", Shown(wanted), " (", Shown(at->path()), " has ",
                       count, count == 1 ? " child)" : " children)");
        return nullptr;
    }
    return const_cast<SceneObject*>(at);
}

void SceneObject::SetChildActive(std::initializer_list<std::size_t> indices, bool active) const {
    if (SceneObject* found = ChildAt(indices)) found->SetActive(active);
}

std::string SceneObject::path() const {
    return parent_ != nullptr ? parent_->path() + "/" + name_ : name_;
}

SceneObject& SceneObject::AddChild(std::string name) {
    auto child = std::make_unique<SceneObject>(*world_, std::move(name));
    child->parent_ = this;
    // Set directly, as the new child has no components or children to notify. Without it, a child
    // made under an inactive parent would count as active.
    child->active_in_hierarchy_ = active_in_hierarchy_;
    SceneObject& ref = *child;
    children_.push_back(std::move(child));
    return ref;
}

SceneObject* SceneObject::FindDescendant(std::string_view name) const {
    for (const auto& child : children_) {
        if (child->name_ == name) return child.get();
        if (SceneObject* found = child->FindDescendant(name)) return found;
    }
    return nullptr;
}

std::unique_ptr<SceneObject> SceneObject::DetachChild(SceneObject& child) {
    for (auto it = children_.begin(); it != children_.end(); ++it) {
        if (it->get() == &child) {
            // Ownership is moved out before the erase, which would otherwise destroy the child.
            auto owned = std::move(*it);
            children_.erase(it);
            owned->parent_ = nullptr;
            return owned;
        }
    }
    return nullptr;
}

void SceneObject::Attach(std::unique_ptr<Component> component) {
    component->object_ = this;
    component->world_ = world_;
    Component& ref = *component;
    components_.push_back(std::move(component));
    // Remembered answers, a null above all, may be out of date once a component is added.
    component_index_.clear();
    if (auto* behaviour = dynamic_cast<Behaviour*>(&ref)) behaviours_.push_back(behaviour);
    world_->RegisterComponent(ref);
    ref.OnAttached();
}

void SceneObject::MarkTransformDirty() {
    // A stale object has stale descendants already, so a moving car with hundreds of seat
    // figures costs only its direct children after the first step.
    if (world_dirty_) return;
    world_dirty_ = true;
    for (auto& child : children_)
        child->MarkTransformDirty();
}

void SceneObject::RefreshWorldTransform() const {
    if (!world_dirty_) return;
    if (parent_ == nullptr) {
        world_position_ = local_position_;
        world_rotation_ = local_rotation_;
    } else {
        // The parent is refreshed first, up to the nearest clean ancestor or the root, so that a
        // clean object does not sit below a stale one.
        parent_->RefreshWorldTransform();
        world_rotation_ = parent_->world_rotation_ * local_rotation_;
        // With the parent at (10, 0, 0) turned 90 degrees about y, a local (0, 0, 1) becomes (1,
        // 0, 0) and lands at (11, 0, 0).
        world_position_ = parent_->world_position_ + parent_->world_rotation_ * local_position_;
    }
    world_dirty_ = false;
}

void SceneObject::SetLocalPosition(const glm::vec3& position) {
    local_position_ = position;
    MarkTransformDirty();
}

void SceneObject::SetLocalRotation(const glm::quat& rotation) {
    // Normalized on every write, since rounding over many small turns through RotateLocalEuler
    // would pull the quaternion away from unit length.
    local_rotation_ = glm::normalize(rotation);
    MarkTransformDirty();
}

void SceneObject::SetPosition(const glm::vec3& position) {
    if (parent_ == nullptr) {
        SetLocalPosition(position);
    } else {
        // Undoes the step in RefreshWorldTransform: take off the parent's position, then its
        // rotation. Under a parent at (10, 0, 0) turned 90 degrees about y, world (11, 0, 0) gives
        // local (0, 0, 1).
        SetLocalPosition(glm::inverse(parent_->rotation()) * (position - parent_->position()));
    }
}

void SceneObject::SetRotation(const glm::quat& rotation) {
    if (parent_ == nullptr) {
        SetLocalRotation(rotation);
    } else {
        SetLocalRotation(glm::inverse(parent_->rotation()) * rotation);
    }
}

void SceneObject::SetPose(const glm::vec3& position, const glm::quat& rotation) {
    if (parent_ == nullptr) {
        SetLocalPosition(position);
        SetLocalRotation(rotation);
        return;
    }
    // The parent stands still between the two, so the one inverse serves both as it would
    // have served each.
    const glm::quat to_parent = glm::inverse(parent_->rotation());
    SetLocalPosition(to_parent * (position - parent_->position()));
    SetLocalRotation(to_parent * rotation);
}

void SceneObject::RotateLocalEuler(const glm::vec3& degrees) {
    const glm::vec3 r = glm::radians(degrees);
    const glm::quat qx = glm::angleAxis(r.x, glm::vec3(1, 0, 0));
    const glm::quat qy = glm::angleAxis(r.y, glm::vec3(0, 1, 0));
    const glm::quat qz = glm::angleAxis(r.z, glm::vec3(0, 0, 1));
    // Multiplying on the right turns about the object's own axes; on the left it would turn about
    // the parent's.
    SetLocalRotation(local_rotation_ * (qy * qx * qz));
}

}  // namespace loopline
