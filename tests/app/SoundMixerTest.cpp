/*
 * Feeds a mixer game states and measures the samples it renders, telling sound from exact silence.
 * Update hands over the sound switch, the speed and the balance; Render then gives the next
 * stretch of output, so measuring a peak also moves the mixer's time on. A change of balance shows
 * only against an earlier one, so a chime needs two updates before the listening starts. The last
 * test covers how those three values are read from the game and the player.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/SoundMixer.h"
#include "game/GameController.h"
#include "platform/World.h"
#include "train/PlayerController.h"

namespace loopline {
namespace {

/// The largest sample of the next `seconds` of the mixer's output.
float Peak(SoundMixer& mixer, float seconds) {
    std::vector<float> samples(static_cast<std::size_t>(seconds * 44100.0f));
    mixer.Render(samples.data(), static_cast<int>(samples.size()));
    float peak = 0.0f;
    for (float sample : samples)
        peak = std::max(peak, std::abs(sample));
    return peak;
}

struct MixCase {
    const char* name;
    bool sound_on;
    float speed;
    float money_before;
    float money_after;
    bool heard;
};

class SoundMixerTest : public testing::TestWithParam<MixCase> {};

TEST_P(SoundMixerTest, SoundsOnlyForADrivingTrainOrAChangedBalanceWhileSoundIsOn) {
    const MixCase& c = GetParam();
    SoundMixer mixer;
    // This update only sets the balance to compare with. The next one brings the change: 50 then
    // 70 rings, 50 then 50 leaves just the train to be heard.
    mixer.Update({c.sound_on, c.speed, c.money_before});
    mixer.Update({c.sound_on, c.speed, c.money_after});
    const float peak = Peak(mixer, 0.3f);
    if (c.heard) {
        EXPECT_GT(peak, 0.02f);
    } else {
        EXPECT_EQ(peak, 0.0f);
    }
    EXPECT_LE(peak, 1.0f);
}

INSTANTIATE_TEST_SUITE_P(
    Cues, SoundMixerTest,
    testing::Values(MixCase{"Standing", true, 0.0f, 50.0f, 50.0f, false},
                    MixCase{"Driving", true, 0.5f, 50.0f, 50.0f, true},
                    MixCase{"Fare", true, 0.0f, 50.0f, 70.0f, true},
                    MixCase{"Purchase", true, 0.0f, 50.0f, 20.0f, true},
                    MixCase{"DrivingWithSoundOff", false, 1.0f, 50.0f, 50.0f, false},
                    MixCase{"FareWithSoundOff", false, 0.0f, 50.0f, 70.0f, false}),
    [](const testing::TestParamInfo<MixCase>& info) { return info.param.name; });

TEST(SoundMixer, TheFirstBalanceIsNoChangeAndANoteEnds) {
    SoundMixer mixer;
    // Reading a saved balance at start-up rings nothing.
    mixer.Update({true, 0.0f, 900.0f});
    EXPECT_EQ(Peak(mixer, 0.1f), 0.0f);
    mixer.Update({true, 0.0f, 910.0f});
    EXPECT_GT(Peak(mixer, 0.1f), 0.02f);
    // The chime dies away and the standing train is silent again.
    Peak(mixer, 0.3f);
    // This stretch starts 0.4 s after the change, as 0.1 s and 0.3 s are already rendered. The
    // note must have ended by then, not merely faded to something quiet.
    EXPECT_EQ(Peak(mixer, 0.1f), 0.0f);
}

TEST(SoundMixer, TheCueFollowsTheSettingTheTrainAndTheWallet) {
    World world;
    GameController& game = world.CreateObject("GameController").AddComponent<GameController>();
    PlayerController& player = world.CreateObject("Train_Golova").AddComponent<PlayerController>();
    game.Sound = 0;
    game.Money = 120.0f;
    player.MaxSpeed = 2.0f;
    player.MinSpeed = 0.1f;
    player.RealSpeed = 0.9f;
    const SoundCue cue = CueOf(&game, &player);
    EXPECT_FALSE(cue.sound_on);
    // The minimum speed counts too: (0.9 + 0.1) / 2.0 gives 0.5, while 0.9 / 2.0 would give 0.45.
    EXPECT_FLOAT_EQ(cue.speed_fraction, 0.5f);
    EXPECT_FLOAT_EQ(cue.money, 120.0f);
    game.Sound = 1;
    EXPECT_TRUE(CueOf(&game, &player).sound_on);
    // A scene without a game controller has no switch to turn it on.
    EXPECT_FALSE(CueOf(nullptr, &player).sound_on);
    EXPECT_FLOAT_EQ(CueOf(&game, nullptr).speed_fraction, 0.0f);
}

}  // namespace
}  // namespace loopline
