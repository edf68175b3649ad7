#include "app/FrameClock.h"

#include <algorithm>

#include "platform/World.h"

namespace loopline {
namespace {

constexpr double kStepSeconds = 0.02;
/// A slow frame catches up by at most this many steps; the rest of the lag is dropped, so a
/// player never sees the world jump.
constexpr int kMaxStepsPerFrame = 5;
/// A script keeps to the clock on a busy machine instead: its waits are world time, and a test
/// should take as long as its script says.
constexpr int kMaxScriptStepsPerFrame = 25;

int MaxStepsPerFrame(bool scripted) {
    return scripted ? kMaxScriptStepsPerFrame : kMaxStepsPerFrame;
}

}  // namespace

int FrameClock::ComingSteps(double real_seconds, bool scripted) const {
    const double backlog = backlog_ + std::max(real_seconds, 0.0);
    return std::min(static_cast<int>(backlog / kStepSeconds), MaxStepsPerFrame(scripted));
}

void FrameClock::Advance(World& world, double real_seconds, bool scripted,
                         std::optional<int> step_limit) {
    backlog_ += std::max(real_seconds, 0.0);
    const int most = MaxStepsPerFrame(scripted);
    // The steps held back stay in the backlog, so the world still keeps to the clock.
    const int max_steps = step_limit ? std::clamp(*step_limit, 0, most) : most;
    int steps = 0;
    while (backlog_ >= kStepSeconds && steps < max_steps) {
        world.Step();
        backlog_ -= kStepSeconds;
        ++steps;
    }
    // A machine too slow to keep up drops the time it cannot play, rather than falling further
    // behind every frame.
    if (steps == most) backlog_ = std::min(backlog_, kStepSeconds);
    world.Frame();
}

}  // namespace loopline
