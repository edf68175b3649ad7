#include "app/SoundLead.h"

#include <algorithm>
#include <cmath>

namespace loopline {
namespace {

/// A slow spell's long lead halves every second after it, back to the shortest.
constexpr double kLeadHalfLife = 1.0;

}  // namespace

int SoundLead::FramesDue(std::int64_t played, double elapsed) {
    elapsed = std::max(elapsed, 0.0);
    const double decayed = lead_seconds_ * std::exp2(-elapsed / kLeadHalfLife);
    lead_seconds_ =
        std::clamp(std::max(decayed, kFramesCovered * elapsed), kShortestSeconds, kLongestSeconds);
    // The speakers ran dry: the gap is behind them already.
    mixed_until_ = std::max(mixed_until_, played);
    const auto target =
        played + static_cast<std::int64_t>(std::lround(lead_seconds_ * sample_rate_));
    const std::int64_t due = std::max<std::int64_t>(target - mixed_until_, 0);
    mixed_until_ += due;
    return static_cast<int>(due);
}

}  // namespace loopline
