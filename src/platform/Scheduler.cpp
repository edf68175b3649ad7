/*
 * Keeps routines and delayed calls in one list and runs those whose time has come; an entry with
 * an empty routine is a delayed call. Ending an entry only flags it, and Compact erases flagged
 * entries once no Start or RunDue is under way, so a running body may start or stop entries, its
 * own included.
 */
#include "platform/Scheduler.h"

#include <algorithm>

#include "platform/Behaviour.h"
#include "platform/SceneObject.h"

namespace loopline {

void Scheduler::Schedule(Entry& entry) {
    entry.due = clock_.now() + SecondsToMicros(entry.routine.wait_seconds());
}

void Scheduler::Start(Behaviour& owner, std::string name, Routine routine) {
    if (!routine.valid()) return;
    // An index rather than a reference, because the body may start routines and make entries_
    // reallocate. While running_ is raised nothing is erased, so the index stays right.
    const std::size_t index = entries_.size();
    entries_.push_back(Entry{&owner, std::move(name), std::move(routine), 0, next_order_++});
    ++running_;
    entries_[index].routine.Resume();
    --running_;
    Entry& entry = entries_[index];
    if (entry.routine.done()) {
        entry.stopped = true;
    } else if (!entry.stopped) {
        Schedule(entry);
    }
    Compact();
}

void Scheduler::Stop(const Behaviour& owner, std::string_view name) {
    for (auto& e : entries_)
        if (e.owner == &owner && e.routine.valid() && e.name == name) e.stopped = true;
    Compact();
}

void Scheduler::StopAll(const Behaviour& owner) {
    for (auto& e : entries_)
        if (e.owner == &owner && e.routine.valid()) e.stopped = true;
    Compact();
}

bool Scheduler::IsRunning(const Behaviour& owner, std::string_view name) const {
    return std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) {
        return !e.stopped && e.owner == &owner && e.routine.valid() && e.name == name;
    });
}

std::size_t Scheduler::routine_count() const {
    return static_cast<std::size_t>(
        std::count_if(entries_.begin(), entries_.end(),
                      [](const Entry& e) { return !e.stopped && e.routine.valid(); }));
}

void Scheduler::Invoke(Behaviour& owner, std::string operation, double seconds) {
    entries_.push_back(Entry{&owner, std::move(operation), Routine(),
                             clock_.now() + SecondsToMicros(seconds), next_order_++});
}

void Scheduler::CancelInvoke(const Behaviour& owner, std::string_view operation) {
    for (auto& e : entries_)
        if (e.owner == &owner && !e.routine.valid() && e.name == operation) e.stopped = true;
    Compact();
}

bool Scheduler::IsInvoking(const Behaviour& owner, std::string_view operation) const {
    return std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) {
        return !e.stopped && e.owner == &owner && !e.routine.valid() && e.name == operation;
    });
}

void Scheduler::Forget(const Behaviour& owner) {
    for (auto& e : entries_)
        if (e.owner == &owner) e.stopped = true;
    Compact();
}

void Scheduler::RunDue() {
    const Micros now = clock_.now();
    // The list is fixed before anything runs, so entries added or rescheduled meanwhile wait for
    // the next call. Pairs sort by time, then start order: (900, 5), (1000, 4), (1000, 7).
    std::vector<std::pair<Micros, std::uint64_t>> due;
    for (const auto& e : entries_)
        if (!e.stopped && e.due <= now) due.emplace_back(e.due, e.order);
    if (due.empty()) return;
    std::sort(due.begin(), due.end());

    ++running_;
    for (const auto& [when, order] : due) {
        auto it = std::find_if(entries_.begin(), entries_.end(),
                               [order = order](const Entry& e) { return e.order == order; });
        // An earlier entry of this pass may have stopped this one or forgotten its owner, so this
        // check comes before the owner is touched.
        if (it == entries_.end() || it->stopped) continue;
        const std::size_t index = static_cast<std::size_t>(it - entries_.begin());
        Behaviour& owner = *it->owner;
        // An inactive owner ends the entry for good; it is not postponed.
        if (!owner.object().active_in_hierarchy()) {
            it->stopped = true;
            continue;
        }
        if (!it->routine.valid()) {
            // Flagged before the call, so that an operation that invokes itself again gets a
            // separate new entry. The name is copied because that may move the entries.
            it->stopped = true;
            const std::string operation = it->name;
            owner.CallOperation(operation, "");
            continue;
        }
        it->routine.Resume();
        Entry& entry = entries_[index];
        if (entry.routine.done()) {
            entry.stopped = true;
        } else if (!entry.stopped) {
            // The new wait counts from the current time, not from the old due time.
            Schedule(entry);
        }
    }
    --running_;
    Compact();
}

void Scheduler::Compact() {
    // Erasing now would destroy a coroutine still executing and shift the indices that Start and
    // RunDue hold.
    if (running_ != 0) return;
    std::erase_if(entries_, [](const Entry& e) { return e.stopped; });
}

}  // namespace loopline
