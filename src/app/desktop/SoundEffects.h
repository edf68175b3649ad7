#pragma once

#include <SDL.h>

#include "app/SoundMixer.h"

namespace loopline {

/// The game's synthesized effects through SDL audio. Without an audio device it stays silent
/// and costs nothing.
class SoundEffects {
  public:
    SoundEffects() = default;
    ~SoundEffects();
    SoundEffects(const SoundEffects&) = delete;
    SoundEffects& operator=(const SoundEffects&) = delete;

    /// Opens the default output; false when there is none (the game plays on, silent).
    bool Open();
    /// Once per frame, with what the effects follow.
    void Update(const SoundCue& cue);

  private:
    static void Callback(void* self, Uint8* stream, int length);

    SDL_AudioDeviceID device_ = 0;
    SoundMixer mixer_;  ///< what the device's thread reads; changed only with the device locked
};

}  // namespace loopline
