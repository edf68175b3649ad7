#pragma once

#include <exception>
#include <utility>

#include "platform/Coroutine.h"

namespace loopline {

/// A timed routine: a C++20 coroutine that suspends on WaitForSeconds. Started and stopped by
/// name through its behaviour; the world's scheduler resumes it once its wait has run out.
class Routine {
  public:
    struct promise_type {
        /// Seconds asked for by the last co_await WaitForSeconds.
        double wait_seconds = 0.0;

        Routine get_return_object() {
            return Routine(CoroutineHandle<promise_type>::from_promise(*this));
        }
        SuspendAlways initial_suspend() noexcept { return {}; }
        SuspendAlways final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() { std::terminate(); }
    };
    using Handle = CoroutineHandle<promise_type>;

    Routine() = default;
    explicit Routine(Handle handle) : handle_(handle) {}
    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            Reset();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Reset(); }

    bool valid() const { return static_cast<bool>(handle_); }
    bool done() const { return !handle_ || handle_.done(); }
    /// Runs the body up to its next wait (or its end).
    void Resume() {
        // The handle is copied first: the body may start routines that move this object.
        Handle handle = handle_;
        if (handle && !handle.done()) handle.resume();
    }
    double wait_seconds() const { return handle_ ? handle_.promise().wait_seconds : 0.0; }

  private:
    void Reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_;
};

/// `co_await WaitForSeconds(0.2f)`: resumes at the first frame at least that long after now.
struct WaitForSeconds {
    explicit WaitForSeconds(double s) : seconds(s) {}
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle handle) const noexcept {
        handle.promise().wait_seconds = seconds;
    }
    void await_resume() const noexcept {}
};

}  // namespace loopline
