#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/Component.h"

namespace loopline {

class Behaviour;
class World;

/// A node of the scene graph: a name, a tag, an active flag, a transform and components.
/// Children are owned and ordered; the game reaches many of them by index.
class SceneObject {
  public:
    SceneObject(World& world, std::string name);
    ~SceneObject();
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;

    World& world() const { return *world_; }
    const std::string& name() const { return name_; }
    void set_name(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void set_tag(std::string tag);
    /// The tag's number in the world (World::TagId).
    std::uint32_t tag_id() const { return tag_id_; }
    /// Creation order in the world; scene order for ties and stable sorting.
    std::uint64_t id() const { return id_; }

    bool active_self() const { return active_self_; }
    bool active_in_hierarchy() const { return active_in_hierarchy_; }
    void SetActive(bool active);
    bool destroyed() const { return destroyed_; }

    SceneObject* parent() const { return parent_; }
    std::size_t child_count() const { return children_.size(); }
    /// The child at an index below child_count(); a scene's positional parts go through ChildAt.
    SceneObject* child(std::size_t index) const;
    /// The descendant down a chain of child indices ({0, 1}: child 1 of child 0), as the scene
    /// places the parts that the game reaches by position. When one is missing the answer is
    /// null, and the world's debug log gets a line naming the path that the scene lacks.
    SceneObject* ChildAt(std::initializer_list<std::size_t> indices) const;
    /// SetActive on the descendant at `indices`, when it exists (ChildAt tells when not).
    void SetChildActive(std::initializer_list<std::size_t> indices, bool active) const;
    /// The object's names from its root down, joined by '/': "Train/Train_Vagon_1/Body".
    std::string path() const;
    /// Makes a new child at the end of the child list, inheriting nothing but the parent.
    SceneObject& AddChild(std::string name);
    /// The first descendant (depth first, in child order) with this name.
    SceneObject* FindDescendant(std::string_view name) const;

    glm::vec3 local_position() const { return local_position_; }
    glm::quat local_rotation() const { return local_rotation_; }
    void SetLocalPosition(const glm::vec3& position);
    void SetLocalRotation(const glm::quat& rotation);
    /// The world transform, worked out again only after a move of the object or an ancestor.
    glm::vec3 position() const {
        if (world_dirty_) RefreshWorldTransform();
        return world_position_;
    }
    glm::quat rotation() const {
        if (world_dirty_) RefreshWorldTransform();
        return world_rotation_;
    }
    void SetPosition(const glm::vec3& position);
    void SetRotation(const glm::quat& rotation);
    /// SetPosition, then SetRotation, turning both into the parent's space with one look at it.
    void SetPose(const glm::vec3& position, const glm::quat& rotation);
    /// Rotates by Euler angles in degrees about the object's own axes (z, then x, then y).
    void RotateLocalEuler(const glm::vec3& degrees);

    template <class T, class... Args>
    T& AddComponent(Args&&... args) {
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *component;
        Attach(std::move(component));
        return ref;
    }
    /// The first component of type T (or derived from it). The answer is kept per type, so a
    /// look-up made every step asks each component for its type once.
    template <class T>
    T* GetComponent() const {
        const std::type_info* type = &typeid(T);
        for (const TypedComponent& entry : component_index_)
            if (entry.type == type) return static_cast<T*>(entry.component);
        T* found = nullptr;
        for (const auto& c : components_)
            if ((found = dynamic_cast<T*>(c.get())) != nullptr) break;
        component_index_.push_back({type, found});
        return found;
    }
    /// The component on this object or on its nearest ancestor that has one.
    template <class T>
    T* GetComponentInParent() const {
        for (const SceneObject* o = this; o != nullptr; o = o->parent_)
            if (T* t = o->GetComponent<T>()) return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    /// The components that are behaviours, in component order: the trigger callbacks go to
    /// them every step without asking each component for its type.
    const std::vector<Behaviour*>& behaviours() const { return behaviours_; }

  private:
    friend class World;

    void Attach(std::unique_ptr<Component> component);
    void UpdateHierarchyActivity(bool parent_active);
    void MarkTransformDirty();
    void RefreshWorldTransform() const;
    std::unique_ptr<SceneObject> DetachChild(SceneObject& child);

    World* world_;
    std::string name_;
    std::string tag_ = "Untagged";
    std::uint32_t tag_id_ = 0;  ///< the world's number for "Untagged"
    std::uint64_t id_;
    bool active_self_ = true;
    bool active_in_hierarchy_ = true;
    bool destroyed_ = false;
    SceneObject* parent_ = nullptr;
    std::vector<std::unique_ptr<SceneObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;
    std::vector<Behaviour*> behaviours_;
    /// A type GetComponent was asked for and its answer (null included); cleared as a
    /// component attaches.
    struct TypedComponent {
        const std::type_info* type;
        Component* component;
    };
    mutable std::vector<TypedComponent> component_index_;

    glm::vec3 local_position_{0.0f};
    glm::quat local_rotation_{1.0f, 0.0f, 0.0f, 0.0f};
    mutable glm::vec3 world_position_{0.0f};
    mutable glm::quat world_rotation_{1.0f, 0.0f, 0.0f, 0.0f};
    /// The cached world transform is stale; when set, every descendant's is stale too.
    mutable bool world_dirty_ = true;
};

}  // namespace loopline
