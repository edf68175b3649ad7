#include "platform/ParticleEffect.h"

#include "platform/World.h"

namespace loopline {

void ParticleEffect::Play() {
    playing_ = true;
    elapsed_ = 0.0f;
    ++play_count_;
    WakeUpdates();
}

void ParticleEffect::Stop() {
    playing_ = false;
}

void ParticleEffect::Start() {
    if (play_on_start) Play();
}

void ParticleEffect::Update() {
    // A stopped effect has nothing to count until it plays again.
    if (!playing_) {
        SleepUpdates();
        return;
    }
    elapsed_ += static_cast<float>(world().delta_seconds());
    if (!looping && elapsed_ >= duration) playing_ = false;
}

}  // namespace loopline
