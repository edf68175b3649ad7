#pragma once

#include <cstdint>

namespace loopline {

/// How many samples a mixer that runs once a frame mixes ahead of the speakers' clock: enough to
/// last until the next frame, judged by the slowest recent frames, so a slow page leaves no gap;
/// no more, since every sample ahead delays what the player hears. Where the clock ran past what
/// was mixed, the speakers played silence, which is not made up for later.
class SoundLead {
  public:
    /// The shortest and longest lead, and how far ahead of one frame's length it reaches.
    static constexpr double kShortestSeconds = 0.05;
    static constexpr double kLongestSeconds = 0.4;
    static constexpr double kFramesCovered = 2.0;

    /// The speakers' rate, once it is known; 44100 until then.
    void set_sample_rate(int sample_rate) { sample_rate_ = sample_rate; }
    /// The samples to mix now, `elapsed` seconds after the last call (0 when that is not known,
    /// as after a pause), the speakers' clock having reached sample `played`.
    int FramesDue(std::int64_t played, double elapsed);
    /// How far ahead of the clock the mixer now keeps, in seconds.
    double lead_seconds() const { return lead_seconds_; }

  private:
    int sample_rate_ = 44100;
    std::int64_t mixed_until_ = 0;  ///< the clock's sample at which what is mixed ends
    double lead_seconds_ = kShortestSeconds;
};

}  // namespace loopline
