/*
 * Sound runs on two threads that share one mixer: the game passes cues in through Update, and
 * SDL's audio thread pulls samples out through Callback.
 */
#include "app/desktop/SoundEffects.h"

namespace loopline {

SoundEffects::~SoundEffects() {
    if (device_ != 0) SDL_CloseAudioDevice(device_);
}

bool SoundEffects::Open() {
    SDL_AudioSpec want{};
    want.freq = 44100;
    want.format = AUDIO_F32SYS;
    want.channels = 1;
    want.samples = 1024;
    want.callback = &SoundEffects::Callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) return false;
    // The device opens paused, so the callback cannot run yet and the mixer may be changed without
    // the lock.
    mixer_.set_sample_rate(have.freq);
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

void SoundEffects::Update(const SoundCue& cue) {
    if (device_ == 0) return;
    SDL_LockAudioDevice(device_);
    mixer_.Update(cue);
    SDL_UnlockAudioDevice(device_);
}

void SoundEffects::Callback(void* self, Uint8* stream, int length) {
    auto* sound = static_cast<SoundEffects*>(self);
    sound->mixer_.Render(reinterpret_cast<float*>(stream),
                         length / static_cast<int>(sizeof(float)));
}

}  // namespace loopline
