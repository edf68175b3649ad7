#include "platform/Random.h"

#include <cmath>

namespace loopline {

int Random::Range(int lo, int hi) {
    // Written so that lo + 1 is never formed: it overflows for lo == INT_MAX.
    if (hi <= lo || hi - 1 == lo) return lo;
    std::uniform_int_distribution<int> dist(lo, hi - 1);
    return dist(engine_);
}

float Random::Range(float lo, float hi) {
    if (!(hi > lo)) return lo;
    // Draw on a grid that contains both ends, so hi itself can come up.
    constexpr std::uint64_t kSteps = 1u << 24;
    std::uniform_int_distribution<std::uint64_t> dist(0, kSteps);
    const double t = static_cast<double>(dist(engine_)) / static_cast<double>(kSteps);
    return static_cast<float>(static_cast<double>(lo) + (static_cast<double>(hi) - lo) * t);
}

}  // namespace loopline
