#pragma once

#include <vector>

#include "app/SoundLead.h"
#include "app/SoundMixer.h"

namespace loopline {

/// The game's synthesized effects through the page's Web Audio: every frame mixes the samples
/// the speakers will need until the next one and sends them to an AudioWorklet of an
/// AudioContext, which a page may only start inside a press or release of the player's. The
/// context sleeps while sound is off or the page is hidden, so nothing plays then.
class WebSound {
  public:
    WebSound() = default;
    WebSound(const WebSound&) = delete;
    WebSound& operator=(const WebSound&) = delete;

    /// From inside the page's press and release handlers: creates the context at the first one
    /// and lets it play when it should, which the browser allows only there.
    void Unlock();
    /// Once per frame, with what the effects follow; mixes what the speakers need next.
    void Update(const SoundCue& cue);
    /// A hidden page makes no sound.
    void SetPaused(bool paused);
    /// The next `frames` samples for the worklet; they stay valid until the next call.
    const float* Render(int frames);

  private:
    bool Wanted() const { return sound_on_ && !paused_; }
    /// Lets the context play or sleeps it when that has changed.
    void Follow();
    /// Sends the worklet what is due of the mixer's samples.
    void Feed();

    SoundMixer mixer_;
    SoundLead lead_;
    std::vector<float> samples_;  ///< reused by every block
    bool opened_ = false;         ///< the page's context exists
    bool unavailable_ = false;    ///< the browser has no output for it
    bool running_ = false;        ///< what the context was last told
    bool sound_on_ = false;
    bool paused_ = false;
    double last_feed_ms_ = -1.0;  ///< when the last frame fed the worklet; -1 while asleep
};

}  // namespace loopline
