#pragma once

#include <array>
#include <cstdint>

namespace loopline {

class GameController;
class PlayerController;

/// What the effects follow in one frame.
struct SoundCue {
    bool sound_on = false;
    float speed_fraction = 0.0f;  ///< how fast the train goes, 0 to 1
    float money = 0.0f;           ///< the balance, whose rises chime and whose falls click
};

/// The frame's cue from the scene's game controller and train; a scene without a game
/// controller has no settings switch and no wallet, so it stays silent.
SoundCue CueOf(const GameController* game, const PlayerController* player);

/// The game's synthesized effects, sample by sample, for any audio output: a chug while the
/// train moves, a chime per fare and a click per purchase. The window's SDL audio and the page's
/// Web Audio both play what it renders; it knows neither.
class SoundMixer {
  public:
    /// The output's rate, once it is known; 44100 until then.
    void set_sample_rate(int sample_rate) { sample_rate_ = sample_rate; }
    /// Once per frame. While sound is off nothing is queued and the output is silence.
    void Update(const SoundCue& cue);
    /// The next `frames` mono samples, from -1 to 1.
    void Render(float* out, int frames);

  private:
    enum class Voice { kChime, kClick };
    struct Note {
        float frequency = 0.0f;
        float seconds_left = 0.0f;
        float length = 0.0f;
        float phase = 0.0f;
    };

    void Trigger(Voice voice);

    int sample_rate_ = 44100;
    bool sound_on_ = false;
    float chug_rate_ = 0.0f;  ///< chugs per second, 0 when standing
    float chug_phase_ = 0.0f;
    std::uint32_t noise_ = 0x1234567u;
    std::array<Note, 8> notes_{};
    float last_money_ = -1.0f;
};

}  // namespace loopline
