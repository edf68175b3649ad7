#pragma once

#include <string>
#include <string_view>

#include <glm/glm.hpp>

#include "platform/Component.h"
#include "platform/Routine.h"

namespace loopline {

class Collider;
class Random;

/// A pointer event on the game view, in reference pixels (on kReferenceCanvas, y down).
struct PointerEvent {
    glm::vec2 position{0.0f};
};

/// Base of every game class. The world calls the hooks only while the object is active in the
/// hierarchy; Awake once when it first is, Start before its first step or frame.
class Behaviour : public Component {
  public:
    virtual void Awake() {}
    virtual void Start() {}
    /// The hooks' own versions do nothing but note that this type has none, so the world stops
    /// calling them.
    virtual void FixedUpdate() { has_fixed_update_ = false; }
    virtual void Update() { has_update_ = false; }
    /// The same for the trigger hooks: the collision world stops calling the do-nothing ones.
    virtual void OnTriggerEnter(const Collider&) { has_trigger_enter_ = false; }
    virtual void OnTriggerStay(const Collider&) { has_trigger_stay_ = false; }
    virtual void OnTriggerExit(const Collider&) { has_trigger_exit_ = false; }
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnPointerDown(const PointerEvent&) {}
    virtual void OnPointerUp(const PointerEvent&) {}
    virtual void OnDrag(const PointerEvent&) {}
    /// After a camera on this object has rendered a frame (only the window renders).
    virtual void OnPostRender() {}

    /// Runs a public operation by name, as the scene's buttons, animation events and delayed
    /// calls do. Returns false for a name the behaviour does not know.
    virtual bool CallOperation(std::string_view /*operation*/, std::string_view /*argument*/) {
        return false;
    }

    /// Runs the routine at once up to its first wait. Does nothing on an inactive object.
    void StartRoutine(std::string name, Routine routine);
    /// Ends every routine of this behaviour started under this name.
    void StopRoutine(std::string_view name);
    bool IsRoutineRunning(std::string_view name) const;
    /// Calls the named operation once after `seconds`.
    void Invoke(std::string operation, double seconds);
    void CancelInvoke(std::string_view operation);
    bool IsInvoking(std::string_view operation) const;

    Random& random() const;
    bool awoken() const { return awoken_; }
    bool started() const { return started_; }
    /// False once the do-nothing version of that trigger hook ran.
    bool has_trigger_enter() const { return has_trigger_enter_; }
    bool has_trigger_stay() const { return has_trigger_stay_; }
    bool has_trigger_exit() const { return has_trigger_exit_; }

  protected:
    Behaviour() = default;
    /// A copy starts its own life: not awoken, not started.
    Behaviour(const Behaviour& other) : Component(other) {}
    ~Behaviour() override;

    void OnAttached() override;
    void OnActivityChanged(bool active) override;

    /// Says that Update has nothing to do until WakeUpdates: the frames skip it till then.
    void SleepUpdates();
    void WakeUpdates();
    /// For an Update that only changes what is drawn, as its first question: whether nothing
    /// reads the looks (World::looks_read). When so, the frames skip this Update until
    /// something reads them again.
    bool LooksUnread();

  private:
    friend class World;
    bool awoken_ = false;
    bool started_ = false;
    bool has_fixed_update_ = true;  ///< false once the do-nothing FixedUpdate ran
    bool has_update_ = true;        ///< false once the do-nothing Update ran
    bool has_trigger_enter_ = true;
    bool has_trigger_stay_ = true;
    bool has_trigger_exit_ = true;
    bool updates_asleep_ = false;     ///< between SleepUpdates and WakeUpdates
    bool updates_draw_only_ = false;  ///< LooksUnread said so once: skipped while it would
};

}  // namespace loopline
