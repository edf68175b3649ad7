#pragma once

#include <memory>
#include <type_traits>
#include <unordered_map>

namespace loopline {

class SceneObject;
class World;
class Component;

/// While a template subtree is copied: maps each original object and component to its copy, so
/// a copied behaviour that pointed inside the template points inside the copy instead.
class CloneMap {
  public:
    void Add(const SceneObject* original, SceneObject* copy) { objects_[original] = copy; }
    void Add(const Component* original, Component* copy) { components_[original] = copy; }

    template <class T>
    void Remap(T*& pointer) const {
        if (pointer == nullptr) return;
        if constexpr (std::is_base_of_v<SceneObject, T>) {
            auto it = objects_.find(pointer);
            if (it != objects_.end()) pointer = it->second;
        } else {
            auto it = components_.find(static_cast<const Component*>(pointer));
            if (it != components_.end()) pointer = static_cast<T*>(it->second);
        }
    }

  private:
    std::unordered_map<const SceneObject*, SceneObject*> objects_;
    std::unordered_map<const Component*, Component*> components_;
};

/// Something attached to a scene object: a collider, an animator, a widget or a behaviour.
class Component {
  public:
    virtual ~Component() = default;

    SceneObject& object() const { return *object_; }
    /// The object's world; kept here too, since hooks that run every frame ask for it first.
    World& world() const { return *world_; }

    /// A copy for spawning; references are fixed up afterwards through RemapReferences.
    virtual std::unique_ptr<Component> Clone() const = 0;
    virtual void RemapReferences(const CloneMap&) {}

  protected:
    Component() = default;
    Component(const Component&) : object_(nullptr), world_(nullptr) {}
    Component& operator=(const Component&) = delete;

    /// Called once the component sits on its object.
    virtual void OnAttached() {}
    /// Called when the object becomes active or inactive in the hierarchy.
    virtual void OnActivityChanged(bool /*active*/) {}

  private:
    friend class SceneObject;
    SceneObject* object_ = nullptr;
    World* world_ = nullptr;
};

/// Gives a component class its Clone() as a plain copy of itself.
template <class Derived, class Base = Component>
class Cloneable : public Base {
  public:
    using Base::Base;
    std::unique_ptr<Component> Clone() const override {
        return std::make_unique<Derived>(static_cast<const Derived&>(*this));
    }
};

}  // namespace loopline
