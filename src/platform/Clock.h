#pragma once

#include <cmath>
#include <cstdint>

namespace loopline {

/// Simulated time in whole microseconds; never summed from floats, so waits land on exact steps.
using Micros = std::int64_t;

/// The physics step: 50 Hz.
inline constexpr Micros kFixedStep = 20000;

inline Micros SecondsToMicros(double seconds) {
    return std::llround(seconds * 1e6);
}
inline double MicrosToSeconds(Micros micros) {
    return static_cast<double>(micros) / 1e6;
}

/// The world's clock: advanced by the fixed step, read by routines and frames.
class Clock {
  public:
    Micros now() const { return now_; }
    double seconds() const { return MicrosToSeconds(now_); }
    void Advance(Micros by) { now_ += by; }

  private:
    Micros now_ = 0;
};

}  // namespace loopline
