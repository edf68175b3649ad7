#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Clock.h"
#include "platform/Routine.h"

namespace loopline {

class Behaviour;

/// Runs timed routines and delayed calls in the order their waits run out.
class Scheduler {
  public:
    explicit Scheduler(const Clock& clock) : clock_(clock) {}

    /// Runs the routine at once up to its first wait, then keeps it until it ends or is stopped.
    void Start(Behaviour& owner, std::string name, Routine routine);
    /// Ends every routine of this behaviour started under this name.
    void Stop(const Behaviour& owner, std::string_view name);
    void StopAll(const Behaviour& owner);
    bool IsRunning(const Behaviour& owner, std::string_view name) const;
    std::size_t routine_count() const;

    /// Calls the owner's named operation once, after `seconds`.
    void Invoke(Behaviour& owner, std::string operation, double seconds);
    void CancelInvoke(const Behaviour& owner, std::string_view operation);
    bool IsInvoking(const Behaviour& owner, std::string_view operation) const;
    /// Forgets everything of a behaviour that is going away.
    void Forget(const Behaviour& owner);

    /// Resumes every routine and runs every delayed call whose time has come.
    void RunDue();

  private:
    struct Entry {
        Behaviour* owner;
        std::string name;
        Routine routine;  ///< empty for a delayed call
        Micros due;
        std::uint64_t order;  ///< start order, for ties
        bool stopped = false;
    };
    void Schedule(Entry& entry);
    void Compact();

    const Clock& clock_;
    std::vector<Entry> entries_;
    std::uint64_t next_order_ = 0;
    /// Nesting depth of RunDue/Start; entries are only erased at depth 0.
    int running_ = 0;
};

}  // namespace loopline
