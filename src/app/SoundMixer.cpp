/*
 * Turns a frame's speed, balance and sound switch into samples computed on the spot. CueOf reads
 * the game objects, Update compares the cue with the previous one to set the chug rate and start
 * notes, and Render mixes both. Phases and noise state carry over between Render calls, so one
 * buffer continues where the last ended.
 */
#include "app/SoundMixer.h"

#include <algorithm>
#include <cmath>

#include "game/GameController.h"
#include "train/PlayerController.h"

namespace loopline {

namespace {

constexpr float kTwoPi = 6.2831853f;
constexpr float kChimeSeconds = 0.35f;
constexpr float kClickSeconds = 0.05f;
constexpr float kVolume = 0.25f;

}  // namespace

SoundCue CueOf(const GameController* game, const PlayerController* player) {
    SoundCue cue;
    // A standing train has RealSpeed equal to -MinSpeed, so the sum is 0 at rest.
    if (player != nullptr && player->MaxSpeed > 0.0f)
        cue.speed_fraction = std::abs(player->RealSpeed + player->MinSpeed) / player->MaxSpeed;
    cue.sound_on = game != nullptr && game->Sound != 0;
    cue.money = game != nullptr ? game->Money : 0.0f;
    return cue;
}

void SoundMixer::Update(const SoundCue& cue) {
    // A negative last balance means none was seen yet, so the first cue makes no sound. The
    // balance is noted even with sound off, so switching it on does not play old changes.
    const bool rose = last_money_ >= 0.0f && cue.money > last_money_;
    const bool fell = last_money_ >= 0.0f && cue.money < last_money_;
    last_money_ = cue.money;
    sound_on_ = cue.sound_on;
    // Faster driving, faster chugs: 2 a second when creeping up to 8 at full speed.
    chug_rate_ = cue.speed_fraction > 0.001f
                     ? 2.0f + 6.0f * std::clamp(cue.speed_fraction, 0.0f, 1.0f)
                     : 0.0f;
    if (sound_on_ && rose) Trigger(Voice::kChime);
    if (sound_on_ && fell) Trigger(Voice::kClick);
}

void SoundMixer::Trigger(Voice voice) {
    auto free = std::find_if(notes_.begin(), notes_.end(),
                             [](const Note& n) { return n.seconds_left <= 0.0f; });
    // With all eight notes still sounding, the new one is dropped.
    if (free == notes_.end()) return;
    const float length = voice == Voice::kChime ? kChimeSeconds : kClickSeconds;
    *free = Note{voice == Voice::kChime ? 1318.5f : 2200.0f, length, length, 0.0f};
}

void SoundMixer::Render(float* out, int frames) {
    const float dt = 1.0f / static_cast<float>(sample_rate_);
    for (int i = 0; i < frames; ++i) {
        float sample = 0.0f;
        if (chug_rate_ > 0.0f) {
            chug_phase_ = std::fmod(chug_phase_ + chug_rate_ * dt, 1.0f);
            // A puff of filtered noise at the start of each chug cycle.
            noise_ = noise_ * 1664525u + 1013904223u;
            // The top 24 bits divided by 2^23 give 0 to just under 2, shifted to -1 to just under
            // 1.
            const float white = static_cast<float>(noise_ >> 8) / 8388608.0f - 1.0f;
            const float envelope = std::exp(-chug_phase_ * 14.0f);
            sample += white * envelope * 0.35f;
        }
        for (Note& note : notes_) {
            if (note.seconds_left <= 0.0f) continue;
            note.phase = std::fmod(note.phase + note.frequency * dt, 1.0f);
            // Squared below, so halfway through a note its loudness is a quarter.
            const float envelope = note.seconds_left / note.length;
            sample += std::sin(note.phase * kTwoPi) * envelope * envelope * 0.6f;
            note.seconds_left -= dt;
        }
        // Silence is applied last, so running notes still use up their time while sound is off.
        out[i] = sound_on_ ? std::clamp(sample * kVolume, -1.0f, 1.0f) : 0.0f;
    }
}

}  // namespace loopline
