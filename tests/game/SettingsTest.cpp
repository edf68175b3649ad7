/*
 * Drives the settings switches, the consent control and the throttle, and counts the haptic
 * signals they give. A gate lets a signal through once the loading screen is down and vibration is
 * 1; the acceptance tick goes around it. Start-up reads the store, so switch values are written
 * before Start(). The haptic counters run for the life of a scene, so checks after earlier clicks
 * compare with a count taken beforehand.
 */
#include <string>

#include <gtest/gtest.h>

#include "support/GameFixture.h"

namespace loopline {
namespace {

using testing::GameScene;

struct SignalCase {
    const char* operation;
    int ticks;  // once the loading screen has closed, vibration on
    int pulses;
};

class HapticGateTest : public ::testing::TestWithParam<SignalCase> {};

// Every request, with vibration on: silent under the loading screen, felt after it.
TEST_P(HapticGateTest, SignalsWaitForTheLoadingScreenAndForVibration) {
    const SignalCase& c = GetParam();
    // Four scenes per operation; one combination, loaded with vibration on, expects a signal.
    for (const bool loaded : {false, true}) {
        for (const int vibration : {1, 0}) {
            GameScene s;
            s.store().SetInt("Vibration", vibration);
            s.Start();
            if (loaded) {
                s.Click("AgreementOn");
                s.world.RunFor(1.0);
            }
            // In the loaded case with vibration on, accepting consent has already ticked, so the
            // totals are taken after it.
            const int ticks = s.world.haptics().ticks();
            const int pulses = s.world.haptics().pulses();
            // Called by name, so it works even while its button is hidden.
            ASSERT_TRUE(s.game().CallOperation(c.operation, ""));
            const bool felt = loaded && vibration == 1;
            const std::string where = std::string(c.operation) + (loaded ? " loaded" : " loading") +
                                      " vibration " + std::to_string(vibration);
            EXPECT_EQ(s.world.haptics().ticks() - ticks, felt ? c.ticks : 0) << where;
            EXPECT_EQ(s.world.haptics().pulses() - pulses, felt ? c.pulses : 0) << where;
        }
    }
}

// VibrationOff expects nothing because the value is 0 by the time the gate asks. VibrationOn would
// not fit the table: it sets 1 first and so ticks even from a stored 0.
INSTANTIATE_TEST_SUITE_P(
    Operations, HapticGateTest,
    ::testing::Values(SignalCase{"SettingsOpen", 1, 0}, SignalCase{"SettingsClose", 1, 0},
                      SignalCase{"SoundOn", 1, 0}, SignalCase{"SoundOff", 1, 0},
                      SignalCase{"VibrationOff", 0, 0}, SignalCase{"LowVibr", 1, 0},
                      SignalCase{"HighVibr", 0, 1}, SignalCase{"AgreementOff", 1, 0}),
    [](const auto& info) { return std::string(info.param.operation); });

TEST(SettingsTest, SwitchesShowTheirStateAndWriteTheirKeysAtOnce) {
    GameScene s;
    s.StartAndAccept();
    ASSERT_TRUE(s.Click("SettingsOpen"));
    EXPECT_TRUE(s.ui.settings_menu->active_self());

    ASSERT_TRUE(s.Click("SoundOff"));
    EXPECT_FALSE(s.ui.sound_off_button->active_self());
    EXPECT_EQ(s.game().Sound, 0);
    EXPECT_EQ(s.store().GetInt("Sound", -1), 0);
    ASSERT_TRUE(s.Click("SoundOn")) << "the switch-on control lies beneath";
    EXPECT_TRUE(s.ui.sound_off_button->active_self());
    EXPECT_EQ(s.store().GetInt("Sound", -1), 1);

    const int ticks = s.world.haptics().ticks();
    ASSERT_TRUE(s.Click("VibrationOff"));
    EXPECT_FALSE(s.ui.vibration_off_button->active_self());
    EXPECT_EQ(s.store().GetInt("Vibration", -1), 0);
    EXPECT_EQ(s.world.haptics().ticks(), ticks) << "switching off gives no tick";
    ASSERT_TRUE(s.Click("VibrationOn"));
    EXPECT_TRUE(s.ui.vibration_off_button->active_self());
    EXPECT_EQ(s.store().GetInt("Vibration", -1), 1);
    EXPECT_EQ(s.world.haptics().ticks(), ticks + 1) << "the value is 1 when the gate asks";

    ASSERT_TRUE(s.Click("SettingsClose"));
    EXPECT_FALSE(s.ui.settings_menu->active_self());
}

TEST(SettingsTest, AcceptanceTicksWithVibrationOnOnlyAndWithoutTheGate) {
    for (const int vibration : {1, 0}) {
        GameScene s;
        s.store().SetInt("Vibration", vibration);
        s.Start();
        // The screen is still up at this point, so the gate would have kept this silent; the
        // expected count equals the vibration value, 1 or 0.
        s.Click("AgreementOn");
        EXPECT_EQ(s.world.haptics().ticks(), vibration) << vibration;
    }
}

// The held throttle ticks at once and every 0.25 s through the gate: 0, 0.25, 0.5, 0.75, 1.0.
TEST(SettingsTest, AHoldOfOnePointOneSecondsGivesFiveTicksAndTheReleaseEndsThem) {
    for (const int vibration : {1, 0}) {
        GameScene s;
        s.store().SetInt("Vibration", vibration);
        s.store().SetInt("Obuch", 1);
        s.StartAndAccept();
        const int ticks = s.world.haptics().ticks();
        // Pressed without a tick of its own, unlike Press(), so the 55 ticks below cover the whole
        // hold; a sixth signal would come at 1.25 s.
        s.world.input().PointerPress(testing::kGameViewPoint);
        s.Ticks(55);  // 1.1 s
        EXPECT_TRUE(s.player().moove_bool()) << "the press drives";
        EXPECT_EQ(s.world.haptics().ticks() - ticks, vibration == 1 ? 5 : 0) << vibration;
        s.world.input().PointerRelease(testing::kGameViewPoint);
        // One more second, in which a repeat left running would add about four ticks.
        s.Ticks(50);
        EXPECT_EQ(s.world.haptics().ticks() - ticks, vibration == 1 ? 5 : 0) << vibration;
    }
}

TEST(SettingsTest, PressesUnderTheLoadingScreenNeverReachTheTrain) {
    GameScene s;
    s.Start();
    s.world.input().PointerPress(testing::kGameViewPoint);
    s.Ticks(20);
    EXPECT_FALSE(s.player().moove_bool());
    // Vibration defaults to on, so this silence comes from the loading screen.
    EXPECT_EQ(s.world.haptics().ticks(), 0);
}

}  // namespace
}  // namespace loopline
