/*
 * Follows the game from its first tick to the moment the loading screen lifts, starting from
 * differently filled stores. Values put in the store before Start() are what start-up reads;
 * missing or wrongly typed keys fall back to defaults. Without stored consent the screen waits for
 * AgreementOn; with it, or after the click, a loading animation runs for one second and then
 * Loading becomes true. Timing is counted in ticks of 0.02 s, and whether the start-up tick
 * belongs to that second depends on the path. Later tests cover withdrawal, saving on pause, the
 * restored levels and the hand prompt.
 */
#include <gtest/gtest.h>

#include "platform/Animator.h"
#include "support/GameFixture.h"

namespace loopline {
namespace {

using testing::GameScene;

constexpr int kOneSecond = 50;  // ticks

// True while the loading animation plays; false means the consent look, or that the screen has
// been lifted.
bool Active(const GameScene& s) {
    return s.ui.loading_animator->GetBool("Active");
}

TEST(StartupTest, FreshStoreWaitsOnTheConsentScreenAndLiftsItOneSecondAfterAcceptance) {
    GameScene s;
    s.Start();
    EXPECT_TRUE(s.loading_screen_up());
    EXPECT_FALSE(Active(s)) << "the consent screen";
    EXPECT_FALSE(s.game().Loading);
    s.world.RunFor(10.0);
    EXPECT_TRUE(s.loading_screen_up()) << "nothing lifts it without consent";

    ASSERT_TRUE(s.Click("AgreementOn"));
    EXPECT_EQ(s.world.haptics().ticks(), 1) << "the acceptance tick comes with the screen still up";
    EXPECT_TRUE(Active(s));
    EXPECT_EQ(s.store().GetInt("ConsentAccept", -1), 1);
    // The click falls between two ticks, so the full 50 count from here: still up after 49, gone
    // with the 50th.
    s.Ticks(kOneSecond - 1);
    EXPECT_TRUE(s.loading_screen_up());
    EXPECT_FALSE(s.game().Loading);
    s.Ticks(1);
    EXPECT_FALSE(s.loading_screen_up());
    EXPECT_FALSE(Active(s));
    EXPECT_TRUE(s.game().Loading);
    // The loading is over, yet the advert pacing stays off while Obuch is absent; the next test
    // stores it and sees the routine start.
    EXPECT_FALSE(s.ads().IsRoutineRunning("AdsReady30secIE")) << "before the guide's menu step";
    EXPECT_FALSE(s.store().HasKey("Obuch"));
}

TEST(StartupTest, ReturningPlayerSeesTheLoadingAnimationForOneSecondAndTheAdvertPacingStarts) {
    GameScene s;
    s.store().SetInt("ConsentAccept", 1);
    s.store().SetInt("Obuch", 1);
    s.Start();
    EXPECT_TRUE(s.loading_screen_up());
    EXPECT_TRUE(Active(s));
    EXPECT_FALSE(s.ads().IsRoutineRunning("AdsReady30secIE"));
    // Start-up ran at time 0, inside the first tick.
    s.Ticks(kOneSecond - 2);
    // Start() was tick one, so this is 49 in all; one more brings the clock to exactly 1.0 s.
    // After a click the count is a full 50, as the click comes after a tick.
    EXPECT_TRUE(s.loading_screen_up());
    s.Ticks(1);
    EXPECT_EQ(s.world.clock().now(), SecondsToMicros(1.0));
    EXPECT_FALSE(s.loading_screen_up());
    EXPECT_FALSE(Active(s));
    EXPECT_TRUE(s.game().Loading);
    EXPECT_TRUE(s.ads().IsRoutineRunning("AdsReady30secIE"));
    EXPECT_FALSE(s.ads().AdsReady);
    EXPECT_EQ(s.world.haptics().ticks(), 0);
    // The guide is over: no hint, no guide button, the menu's capacity card as the scene has it.
    EXPECT_FALSE(s.ui.hint->active_self());
    EXPECT_FALSE(s.ui.guide_button->active_self());
}

/// Whether the consent controls are on screen, and so clickable.
bool ConsentShown(const GameScene& s) {
    // Asks for the state in the hierarchy, since a control can be active itself while a hidden
    // parent keeps it off screen.
    return s.world.Find("AgreementOn")->active_in_hierarchy();
}

// While the loading animation plays, the consent controls are gone: a click there in that second
// would rewrite the consent and tick before the game has loaded.
TEST(StartupTest, WhileTheLoadingAnimationPlaysOnlyTheLoadingLookShowsAndTakesNoClick) {
    for (const bool returning : {true, false}) {
        GameScene s;
        if (returning) s.store().SetInt("ConsentAccept", 1);
        s.Start();
        if (!returning) {
            EXPECT_TRUE(ConsentShown(s)) << "the consent screen";
            ASSERT_TRUE(s.Click("AgreementOn"));
        }
        // In the click case the acceptance has ticked and written its key, so both counts start
        // after it.
        const int ticks = s.world.haptics().ticks();
        const int writes = s.memory_store().write_count();
        // About half way through the second, so the screen must still be up when the controls are
        // tried.
        s.Ticks(kOneSecond / 2);
        ASSERT_TRUE(s.loading_screen_up()) << returning;
        ASSERT_TRUE(Active(s)) << returning;
        for (const char* name : {"ConsentText", "AgreementOn", "PrivacyPolicy"})
            EXPECT_FALSE(s.world.Find(name)->active_in_hierarchy()) << returning << " " << name;
        EXPECT_FALSE(s.world.Click(*s.world.Find("AgreementOn")->GetComponent<Button>()));
        EXPECT_FALSE(s.world.Click(*s.world.Find("PrivacyPolicy")->GetComponent<Button>()));
        EXPECT_EQ(s.world.haptics().ticks(), ticks) << returning;
        EXPECT_EQ(s.memory_store().write_count(), writes) << returning << ": consent rewritten";
        EXPECT_TRUE(s.world.device().urls_opened().empty()) << returning;
        // LoadingAnimIE serves acceptance after a withdrawal, as the withdrawal test shows;
        // neither first route uses it.
        EXPECT_FALSE(s.game().IsRoutineRunning("LoadingAnimIE")) << returning;

        // Withdrawn later, the screen is the consent screen again, with its controls.
        s.world.RunFor(1.0);
        ASSERT_TRUE(s.Click("SettingsOpen"));
        ASSERT_TRUE(s.Click("AgreementOff"));
        EXPECT_TRUE(ConsentShown(s)) << returning;
        EXPECT_TRUE(s.Click("AgreementOn")) << returning;
        EXPECT_FALSE(ConsentShown(s)) << returning;
    }
}

TEST(StartupTest, ConsentStoredAsZeroOrAsAFloatKeepsTheConsentScreenUp) {
    // Variant 0 is a proper int that means no; variant 1 holds the value of a yes in the wrong
    // type. Three seconds are well past the one that loading takes.
    for (int variant = 0; variant < 2; ++variant) {
        GameScene s;
        if (variant == 0) {
            s.store().SetInt("ConsentAccept", 0);
        } else {
            s.store().SetFloat("ConsentAccept", 1.0f);  // a damaged store: reads as absent
        }
        s.Start();
        s.world.RunFor(3.0);
        EXPECT_TRUE(s.loading_screen_up()) << variant;
        EXPECT_FALSE(s.game().Loading) << variant;
    }
}

TEST(StartupTest, WithdrawalShowsTheConsentScreenAgainAndRenewedAcceptanceLiftsItWithoutAds) {
    GameScene s;
    s.store().SetInt("ConsentAccept", 1);
    s.store().SetInt("Obuch", 1);
    s.Start();
    // One second of loading, then enough time for the advert pacing to finish and set AdsReady.
    // That it is still set after the withdrawal below shows that nothing restarted the pacing.
    s.world.RunFor(61.0);
    ASSERT_TRUE(s.ads().AdsReady);

    ASSERT_TRUE(s.Click("SettingsOpen"));
    EXPECT_TRUE(s.ui.settings_menu->active_self());
    const int ticks = s.world.haptics().ticks();
    ASSERT_TRUE(s.Click("AgreementOff"));
    EXPECT_EQ(s.store().GetInt("ConsentAccept", -1), 0);
    EXPECT_TRUE(s.loading_screen_up());
    EXPECT_FALSE(Active(s)) << "the consent screen";
    EXPECT_FALSE(s.ui.settings_menu->active_self());
    EXPECT_EQ(s.world.haptics().ticks(), ticks + 1);
    s.world.RunFor(5.0);
    EXPECT_TRUE(s.loading_screen_up()) << "it waits for acceptance";

    ASSERT_TRUE(s.Click("AgreementOn"));
    EXPECT_EQ(s.store().GetInt("ConsentAccept", -1), 1);
    EXPECT_TRUE(Active(s));
    // Renewed acceptance takes LoadingAnimIE and not LoadingIE: it lifts the screen but leaves the
    // advert pacing as it was.
    EXPECT_TRUE(s.game().IsRoutineRunning("LoadingAnimIE"));
    EXPECT_FALSE(s.game().IsRoutineRunning("LoadingIE"));
    s.Ticks(kOneSecond);
    EXPECT_FALSE(s.loading_screen_up());
    EXPECT_FALSE(Active(s));
    EXPECT_TRUE(s.ads().AdsReady) << "the pacing was not restarted";
    EXPECT_FALSE(s.ads().IsRoutineRunning("AdsReady30secIE"));
}

// The flags name the switch-off buttons still shown after start-up; a shown button goes with a
// value of 1, a hidden one with 0.
struct StoredSwitchCase {
    const char* key;
    bool sound_button_shown;
    bool vibration_button_shown;
};

class StoredSwitchTest : public ::testing::TestWithParam<StoredSwitchCase> {};

TEST_P(StoredSwitchTest, AStoredZeroIsAppliedSilentlyAndWrittenAgain) {
    const StoredSwitchCase& c = GetParam();
    GameScene s;
    s.store().SetInt(c.key, 0);
    s.store().SetInt("ConsentAccept", 1);
    // Counted after the two writes of the set-up, which would otherwise satisfy the check below by
    // themselves.
    const int writes = s.memory_store().write_count();
    s.Start();
    EXPECT_EQ(s.ui.sound_off_button->active_self(), c.sound_button_shown);
    EXPECT_EQ(s.ui.vibration_off_button->active_self(), c.vibration_button_shown);
    EXPECT_EQ(s.game().Sound, c.sound_button_shown ? 1 : 0);
    EXPECT_EQ(s.game().Vibration, c.vibration_button_shown ? 1 : 0);
    EXPECT_EQ(s.store().GetInt(c.key, -1), 0);
    EXPECT_GT(s.memory_store().write_count(), writes) << "the switch-off writes its 0 again";
    // Two seconds reach past the end of loading, so a signal delayed until then would be counted
    // too.
    s.world.RunFor(2.0);
    EXPECT_EQ(s.world.haptics().ticks(), 0);
}

INSTANTIATE_TEST_SUITE_P(Keys, StoredSwitchTest,
                         ::testing::Values(StoredSwitchCase{"Sound", false, true},
                                           StoredSwitchCase{"Vibration", true, false}),
                         [](const auto& info) { return std::string(info.param.key); });

TEST(StartupTest, AnEmptyStoreStartsANewGameAndAbsentKeysStayAbsent) {
    GameScene s;
    s.Start();
    EXPECT_EQ(s.game().Money, 0.0f);
    EXPECT_EQ(s.money_text(), "0");
    EXPECT_EQ(s.game().speed_lvl, 1);
    EXPECT_EQ(s.game().capacity_lvl, 1);
    EXPECT_EQ(s.game().wagon_lvl, 1);
    EXPECT_EQ(s.game().Sound, 1);
    EXPECT_EQ(s.game().Vibration, 1);
    EXPECT_TRUE(s.ui.sound_off_button->active_self());
    EXPECT_TRUE(s.ui.vibration_off_button->active_self());
    // Compare the stored zeros above, which are written again: a default taken for an absent key
    // is not stored.
    EXPECT_TRUE(s.store().Entries().empty()) << "start-up writes nothing on its own";
}

TEST(StartupTest, KeysOfTheWrongTypeReadAsAbsent) {
    GameScene s;
    s.store().SetInt("Money", 500);         // written as an int, read as a float
    s.store().SetFloat("speed_lvl", 3.0f);  // written as a float, read as an int
    // Read as a number this would switch vibration off; as a float it counts as missing and the
    // default 1 holds.
    s.store().SetFloat("Vibration", 0.0f);
    s.Start();
    EXPECT_EQ(s.game().Money, 0.0f);
    EXPECT_EQ(s.game().speed_lvl, 1);
    EXPECT_EQ(s.game().Vibration, 1);
}

TEST(StartupTest, ALevelOutsideTheLadderIsKeptInsideIt) {
    GameScene s;
    // The ladder runs from 1 to 10: 40 comes down to 10, and -2 goes up to 1.
    s.store().SetInt("speed_lvl", 40);
    s.store().SetInt("wagon_lvl", -2);
    s.Start();
    EXPECT_EQ(s.game().speed_lvl, 10);
    EXPECT_EQ(s.game().wagon_lvl, 1);
    EXPECT_TRUE(s.ui.upgrade_menu->child(3)->active_self()) << "the speed full card";
}

TEST(StartupTest, PauseAsksTheStoreToSaveAndResumeDoesNot) {
    GameScene s;
    s.Start();
    EXPECT_EQ(s.memory_store().save_count(), 0);
    s.world.Pause(true);
    EXPECT_EQ(s.memory_store().save_count(), 1);
    s.world.Pause(false);
    EXPECT_EQ(s.memory_store().save_count(), 1);
}

TEST(StartupTest, PrivacyLinkOpensTheBuildsAddressAndTicksOnceLoaded) {
    GameScene s;
    s.Start();
    ASSERT_TRUE(s.Click("PrivacyPolicy"));
    ASSERT_EQ(s.world.device().urls_opened().size(), 1u);
    EXPECT_EQ(s.world.device().urls_opened()[0], LOOPLINE_PRIVACY_URL);
    EXPECT_EQ(s.world.haptics().ticks(), 0) << "silent under the loading screen";
    s.Click("AgreementOn");
    s.world.RunFor(1.0);
    const int ticks = s.world.haptics().ticks();
    // Called directly because the PrivacyPolicy button went away with the loading screen.
    s.game().PrivacyPolicy();
    EXPECT_EQ(s.world.device().urls_opened().size(), 2u);
    EXPECT_EQ(s.world.haptics().ticks(), ticks + 1);
}

TEST(StartupTest, StartUpPreparesEveryWagonAndStationAndRestoresTheLevels) {
    GameScene s;
    s.store().SetInt("capacity_lvl", 3);
    s.store().SetInt("wagon_lvl", 2);
    s.store().SetFloat("Money", 1234.0f);
    s.Start();
    // Six wagons, hidden ones included: wagon level 2 shows the third and not the fourth, yet the
    // seats of all six are prepared. Level n uses layout child n - 1, so capacity 3 gives child 2.
    for (int k = 0; k < 6; ++k) {
        const VagonController& wagon = s.wagon(k);
        ASSERT_NE(wagon.SpotsTransform, nullptr) << k;
        EXPECT_EQ(wagon.NewPlaser, wagon.SpotsTransform->child(2)) << "capacity 3, wagon " << k;
    }
    EXPECT_TRUE(s.stations[0].platforms[0]->object().child(2)->active_self());
    EXPECT_FALSE(s.stations[0].platforms[0]->object().child(0)->active_self());
    EXPECT_TRUE(s.train.wagons[2]->active_self());
    EXPECT_FALSE(s.train.wagons[3]->active_self());
    EXPECT_EQ(s.money_text(), "1.2K");
    EXPECT_EQ(s.player().Money, 1234.0f);
}

// Only purchases write the level, so a stored 1 or less comes from an edited store: the authored
// layout must stay on, or the platforms would board from slots nobody sees.
TEST(StartupTest, AStoredCapacityLevelOfOneOrLessKeepsTheAuthoredLayoutShown) {
    for (const int stored : {1, 0, -3}) {
        GameScene s;
        s.store().SetInt("capacity_lvl", stored);
        s.Start();
        const PlaceController& place = *s.stations[0].platforms[0];
        EXPECT_EQ(s.game().capacity_lvl, 1) << stored;
        EXPECT_TRUE(place.object().child(0)->active_self()) << stored;
        // Child 0 is the authored layout; the rest must be off, so that one layout shows at a
        // time.
        for (std::size_t k = 1; k < place.object().child_count(); ++k)
            EXPECT_FALSE(place.object().child(k)->active_self()) << stored << ", layout " << k;
        // An empty box would let the loop below pass without checking a slot.
        ASSERT_FALSE(place.Mob_Box.empty());
        for (const SceneObject* slot : place.Mob_Box)
            EXPECT_TRUE(slot->active_in_hierarchy()) << stored << ": a slot boards unseen";
    }
}

TEST(StartupTest, TheHandPromptShowsUntilTheFirstPressAndThatPressStillDrives) {
    GameScene s;
    s.StartAndAccept();
    ASSERT_NE(s.player().Hand, nullptr);
    EXPECT_TRUE(s.player().Hand->active_in_hierarchy());
    s.Press();
    EXPECT_FALSE(s.player().Hand->active_in_hierarchy());
    EXPECT_TRUE(s.player().moove_bool());
    s.Release();
    // A second press checks that releasing and pressing again does not bring the prompt back.
    s.Press();
    EXPECT_FALSE(s.player().Hand->active_in_hierarchy());
}

}  // namespace
}  // namespace loopline
