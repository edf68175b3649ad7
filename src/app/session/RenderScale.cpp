#include "app/session/RenderScale.h"

#include <algorithm>
#include <cmath>

namespace loopline {

namespace {

/// How much of each new frame time the average takes: about the last ten frames count.
constexpr double kSmoothing = 0.1;
/// How often at most the scale moves.
constexpr double kAdjustSeconds = 0.5;
/// Frames slower than this share of the target lower the scale; faster than the other raise
/// it. Between the two it stays. Lowering a tenth short of the target leaves room for the
/// frames that come out slower than the average (a busy core, a garbage collection), so they
/// still make the target rather than the average only just making it.
constexpr double kLowerAbove = RenderScale::kKeptShare;
constexpr double kRaiseBelow = 0.7;
/// The largest step down and the step up, in scale.
constexpr float kLargestDrop = 0.15f;
constexpr float kRise = 0.05f;
/// Multisampling goes first when frames are slow and comes back last, with time to spare.
constexpr double kMultisampleOffAbove = 0.8;
constexpr double kMultisampleOnBelow = 0.6;
/// A frame this long is a stall (a tab in the background, a debugger), not the drawing's cost.
constexpr double kStallSeconds = 0.5;

}  // namespace

void RenderScale::NoteFrame(double seconds) {
    if (!(seconds > 0.0) || seconds > kStallSeconds) return;
    smoothed_ += (seconds - smoothed_) * kSmoothing;
    since_adjust_ += seconds;
    if (since_adjust_ < kAdjustSeconds) return;
    since_adjust_ = 0.0;
    Adjust();
}

void RenderScale::Adjust() {
    const double load = smoothed_ / kTargetSeconds;
    if (load > kMultisampleOffAbove) multisampled_ = false;
    if (load > kLowerAbove) {
        if (scale_ == kLowest) shadows_every_frame_ = false;
        // The pixels drawn go with the square of the scale; a step takes off what the frame
        // is over its kept share, up to the largest step.
        const float wanted = scale_ * static_cast<float>(std::sqrt(kLowerAbove / load));
        scale_ = std::max({kLowest, wanted, scale_ - kLargestDrop});
    } else if (load < kRaiseBelow) {
        // What went last comes back first.
        if (!shadows_every_frame_)
            shadows_every_frame_ = true;
        else if (scale_ < kHighest)
            scale_ = std::min(kHighest, scale_ + kRise);
        else if (load < kMultisampleOnBelow)
            multisampled_ = true;
    }
}

}  // namespace loopline
