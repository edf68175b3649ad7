#include "platform/Random.h"

#include <cmath>

namespace loopline {
namespace {

/// A uniform draw in [0, count), count > 0, by Lemire's multiply-and-reject. The standard
/// distributions map the engine's output as each library likes (libstdc++ and the browser
/// build's libc++ differ), so a seed would replay another run in the browser; this is the
/// mapping libstdc++ 12 uses for a 64-bit engine, so the desktop's runs stay as they were.
std::uint64_t Below(std::mt19937_64& engine, std::uint64_t count) {
    using Wide = unsigned __int128;
    Wide product = Wide(engine()) * count;
    auto low = static_cast<std::uint64_t>(product);
    if (low < count) {
        const std::uint64_t threshold = -count % count;
        while (low < threshold) {
            product = Wide(engine()) * count;
            low = static_cast<std::uint64_t>(product);
        }
    }
    return static_cast<std::uint64_t>(product >> 64);
}

}  // namespace

int Random::Range(int lo, int hi) {
    // Written so that lo + 1 is never formed: it overflows for lo == INT_MAX.
    if (hi <= lo || hi - 1 == lo) return lo;
    const auto count = static_cast<std::uint64_t>(static_cast<std::int64_t>(hi) - lo);
    return static_cast<int>(lo + static_cast<std::int64_t>(Below(engine_, count)));
}

float Random::Range(float lo, float hi) {
    if (!(hi > lo)) return lo;
    // Draw on a grid that contains both ends, so hi itself can come up.
    constexpr std::uint64_t kSteps = 1u << 24;
    const double t = static_cast<double>(Below(engine_, kSteps + 1)) / static_cast<double>(kSteps);
    return static_cast<float>(static_cast<double>(lo) + (static_cast<double>(hi) - lo) * t);
}

}  // namespace loopline
