#pragma once

#include <optional>

namespace loopline {

class World;

/// Turns the real time between a front end's frames into the world's 20 ms physics steps, for
/// the window and the page alike: a busy frame catches up by a few steps, a script's frames by
/// more, and the rest of a long lag is dropped.
class FrameClock {
  public:
    /// How many physics steps the next Advance() with these seconds runs.
    int ComingSteps(double real_seconds, bool scripted) const;
    /// Runs the steps that are due, at most `step_limit` of them when there is one, then a frame.
    void Advance(World& world, double real_seconds, bool scripted, std::optional<int> step_limit);
    /// Time spent away (paused, hidden) is not played back.
    void Forget() { backlog_ = 0.0; }

  private:
    double backlog_ = 0.0;  ///< real seconds not yet turned into physics steps
};

}  // namespace loopline
