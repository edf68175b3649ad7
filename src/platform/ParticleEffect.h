#pragma once

#include "platform/Behaviour.h"

namespace loopline {

/// A particle burst or stream. The logic only plays and stops it; the renderer draws it.
class ParticleEffect final : public Cloneable<ParticleEffect, Behaviour> {
  public:
    /// Seconds a single burst lasts; a looping effect plays until stopped.
    float duration = 1.0f;
    bool looping = false;
    /// Plays as soon as its object starts (a spawned burst).
    bool play_on_start = false;

    void Play();
    void Stop();
    bool isPlaying() const { return playing_; }
    int play_count() const { return play_count_; }
    /// Seconds since the last Play().
    float elapsed() const { return elapsed_; }

    void Start() override;
    void Update() override;

  private:
    bool playing_ = false;
    int play_count_ = 0;
    float elapsed_ = 0.0f;
};

}  // namespace loopline
