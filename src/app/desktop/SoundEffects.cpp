#include "app/desktop/SoundEffects.h"

#include <algorithm>
#include <cmath>

namespace loopline {

namespace {

constexpr float kTwoPi = 6.2831853f;
constexpr float kChimeSeconds = 0.35f;
constexpr float kClickSeconds = 0.05f;
constexpr float kVolume = 0.25f;

}  // namespace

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
    sample_rate_ = have.freq;
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

void SoundEffects::Update(bool sound_on, float speed_fraction, float money) {
    const bool rose = last_money_ >= 0.0f && money > last_money_;
    const bool fell = last_money_ >= 0.0f && money < last_money_;
    last_money_ = money;
    if (device_ == 0) return;
    SDL_LockAudioDevice(device_);
    mix_.sound_on = sound_on;
    // Faster driving, faster chugs: 2 a second when creeping up to 8 at full speed.
    mix_.chug_rate =
        speed_fraction > 0.001f ? 2.0f + 6.0f * std::clamp(speed_fraction, 0.0f, 1.0f) : 0.0f;
    if (sound_on && rose) Trigger(Voice::kChime);
    if (sound_on && fell) Trigger(Voice::kClick);
    SDL_UnlockAudioDevice(device_);
}

void SoundEffects::Trigger(Voice voice) {
    auto free = std::find_if(mix_.notes.begin(), mix_.notes.end(),
                             [](const Note& n) { return n.seconds_left <= 0.0f; });
    if (free == mix_.notes.end()) return;
    const float length = voice == Voice::kChime ? kChimeSeconds : kClickSeconds;
    *free = Note{voice == Voice::kChime ? 1318.5f : 2200.0f, length, length, 0.0f};
}

void SoundEffects::Callback(void* self, Uint8* stream, int length) {
    auto* sound = static_cast<SoundEffects*>(self);
    sound->Render(reinterpret_cast<float*>(stream), length / static_cast<int>(sizeof(float)));
}

void SoundEffects::Render(float* out, int frames) {
    const float dt = 1.0f / static_cast<float>(sample_rate_);
    for (int i = 0; i < frames; ++i) {
        float sample = 0.0f;
        if (mix_.chug_rate > 0.0f) {
            mix_.chug_phase = std::fmod(mix_.chug_phase + mix_.chug_rate * dt, 1.0f);
            // A puff of filtered noise at the start of each chug cycle.
            mix_.noise = mix_.noise * 1664525u + 1013904223u;
            const float white = static_cast<float>(mix_.noise >> 8) / 8388608.0f - 1.0f;
            const float envelope = std::exp(-mix_.chug_phase * 14.0f);
            sample += white * envelope * 0.35f;
        }
        for (Note& note : mix_.notes) {
            if (note.seconds_left <= 0.0f) continue;
            note.phase = std::fmod(note.phase + note.frequency * dt, 1.0f);
            const float envelope = note.seconds_left / note.length;
            sample += std::sin(note.phase * kTwoPi) * envelope * envelope * 0.6f;
            note.seconds_left -= dt;
        }
        out[i] = mix_.sound_on ? std::clamp(sample * kVolume, -1.0f, 1.0f) : 0.0f;
    }
}

}  // namespace loopline
