#pragma once

#include <array>
#include <cstdint>

#include <SDL.h>

namespace loopline {

/// Short synthesized effects through SDL audio: a chug while the train moves, a chime per fare
/// and a click per purchase. Without an audio device it stays silent and costs nothing.
class SoundEffects {
  public:
    SoundEffects() = default;
    ~SoundEffects();
    SoundEffects(const SoundEffects&) = delete;
    SoundEffects& operator=(const SoundEffects&) = delete;

    /// Opens the default output; false when there is none (the game plays on, silent).
    bool Open();
    /// Once per frame: whether sound is on, how fast the train goes (0 to 1), and the balance,
    /// whose rises ring a chime and whose falls give a click.
    void Update(bool sound_on, float speed_fraction, float money);

  private:
    enum class Voice { kChime, kClick };
    struct Note {
        float frequency = 0.0f;
        float seconds_left = 0.0f;
        float length = 0.0f;
        float phase = 0.0f;
    };
    /// What the mixer reads; changed only with the device locked.
    struct Mix {
        bool sound_on = false;
        float chug_rate = 0.0f;  ///< chugs per second, 0 when standing
        float chug_phase = 0.0f;
        std::uint32_t noise = 0x1234567u;
        std::array<Note, 8> notes{};
    };

    static void Callback(void* self, Uint8* stream, int length);
    void Render(float* out, int frames);
    void Trigger(Voice voice);

    SDL_AudioDeviceID device_ = 0;
    int sample_rate_ = 44100;
    Mix mix_;
    float last_money_ = -1.0f;
};

}  // namespace loopline
