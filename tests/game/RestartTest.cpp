/*
 * Runs the game twice on one store file and checks that the second run picks up what the first one
 * left. The first scene lives in an inner block, so its world is gone before the second opens the
 * same file. The first run's values come from clicks and fares, not from direct store writes.
 */
#include <string>

#include <gtest/gtest.h>

#include "platform/Animator.h"
#include "platform/SqlitePreferenceStore.h"
#include "support/GameFixture.h"
#include "support/StoreFiles.h"

namespace loopline {
namespace {

using testing::GameScene;

TEST(RestartTest, BalanceSettingsAndConsentComeBackFromTheStoreFile) {
    const std::string file = StoreFile("restart");
    {
        GameScene s(On(file));
        s.StartAndAccept();
        // Fares are ten per type number, doubled for a VIP: 4 x 10 x 2 plus 2 x 10 gives the 100
        // expected below.
        s.game().PassajireSend("Stickman_Type_4_Vagon", true);
        s.game().PassajireSend("Stickman_Type_2_Vagon", false);
        s.Click("SettingsOpen");
        s.Click("SoundOff");
        s.Click("VibrationOff");
        s.world.Pause(true);
        EXPECT_EQ(s.game().Money, 100.0f);
    }
    GameScene s(On(file));
    s.Start();
    EXPECT_EQ(s.game().Money, 100.0f);
    EXPECT_EQ(s.money_text(), "100");
    EXPECT_EQ(s.player().Money, 100.0f);
    EXPECT_EQ(s.game().Sound, 0);
    EXPECT_EQ(s.game().Vibration, 0);
    EXPECT_FALSE(s.ui.sound_off_button->active_self());
    EXPECT_FALSE(s.ui.vibration_off_button->active_self());
    EXPECT_TRUE(s.ui.loading_animator->GetBool("Active")) << "consent is remembered";
    s.world.RunFor(1.0);
    EXPECT_FALSE(s.loading_screen_up());
    EXPECT_TRUE(s.game().Loading);
    EXPECT_EQ(s.world.haptics().ticks(), 0);
}

TEST(RestartTest, ValuesWrittenWithoutAPauseAreThereAfterTheWorldGoesAway) {
    // Every write is committed at once; a run that ends without a pause loses nothing.
    const std::string file = StoreFile("no-pause");
    {
        GameScene s(On(file));
        s.StartAndAccept();
        s.game().PassajireSend("Stickman_Type_1_Vagon", false);
    }
    GameScene s(On(file));
    s.Start();
    EXPECT_EQ(s.game().Money, 10.0f);
    // A default of -1 tells a stored 1 from an absent key.
    EXPECT_EQ(s.store().GetInt("ConsentAccept", -1), 1);
}

}  // namespace
}  // namespace loopline
