#pragma once

#include <functional>

namespace loopline {

/// The two haptic signals. Every request is counted, so tests and the simulator can read them;
/// the window plugs in a controller rumble and the page navigator.vibrate.
class Haptics {
  public:
    enum class Signal { kSelectionTick, kSuccessPulse };

    void SelectionTick();
    void SuccessPulse();
    int ticks() const { return ticks_; }
    int pulses() const { return pulses_; }
    void set_backend(std::function<void(Signal)> backend) { backend_ = std::move(backend); }

  private:
    int ticks_ = 0;
    int pulses_ = 0;
    std::function<void(Signal)> backend_;
};

}  // namespace loopline
