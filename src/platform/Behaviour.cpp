/*
 * Connects a behaviour to its world: routines and delayed calls go to the scheduler, and
 * activation goes to the lifecycle queue. Deactivation stops the behaviour's scheduled work, and
 * nothing here restarts it on reactivation.
 */
#include "platform/Behaviour.h"

#include <cassert>

#include "platform/World.h"

namespace loopline {

Behaviour::~Behaviour() = default;

void Behaviour::OnAttached() {
    world().AddBehaviour(*this);
}

void Behaviour::OnActivityChanged(bool active) {
    if (!active) {
        world().scheduler().StopAll(*this);
    } else {
        world().QueueLifecycle(*this);
    }
}

void Behaviour::StartRoutine(std::string name, Routine routine) {
    if (!object().active_in_hierarchy()) {
        // With NDEBUG defined the assert vanishes, and the routine is dropped without the caller
        // being told.
        assert(false && "scene fault: routine started on an inactive object");
        return;
    }
    world().scheduler().Start(*this, std::move(name), std::move(routine));
}

void Behaviour::StopRoutine(std::string_view name) {
    world().scheduler().Stop(*this, name);
}

bool Behaviour::IsRoutineRunning(std::string_view name) const {
    return world().scheduler().IsRunning(*this, name);
}

void Behaviour::Invoke(std::string operation, double seconds) {
    world().scheduler().Invoke(*this, std::move(operation), seconds);
}

void Behaviour::CancelInvoke(std::string_view operation) {
    world().scheduler().CancelInvoke(*this, operation);
}

bool Behaviour::IsInvoking(std::string_view operation) const {
    return world().scheduler().IsInvoking(*this, operation);
}

void Behaviour::SleepUpdates() {
    // Only a real change is reported to the world, so repeated calls cost almost nothing.
    if (updates_asleep_) return;
    updates_asleep_ = true;
    world().NoteLivenessChange();
}

void Behaviour::WakeUpdates() {
    if (!updates_asleep_) return;
    updates_asleep_ = false;
    world().NoteLivenessChange();
}

// Returns true while nobody reads the looks. The first such call marks the behaviour's updates as
// draw-only, and later calls leave that mark set.
bool Behaviour::LooksUnread() {
    if (world().looks_read()) return false;
    if (!updates_draw_only_) {
        updates_draw_only_ = true;
        world().NoteLivenessChange();
    }
    return true;
}

Random& Behaviour::random() const {
    return world().random();
}

}  // namespace loopline
