/*
 * Checks what the upgrade menu shows and does: card labels, the switch between price labels, full
 * cards, opening, closing and button wiring. MenuScene writes levels and money to the store,
 * starts the game and lets a second pass, so each test begins from a restored game. Purchases go
 * through UpgradeVoid or a named button, and the results are read back from the labels, the player
 * and the ad counter. Card slots and menu children are numbered differently: slot 3 is the VIP
 * face of the wagon card, child 3 is the full speed card.
 */
#include <string>

#include <gtest/gtest.h>

#include "support/GameFixture.h"

namespace loopline {
namespace {

using testing::GameScene;

/// A loaded game past the guide with the speed ladder at `speed` and plenty of money.
struct MenuScene : GameScene {
    explicit MenuScene(int speed = 0, int wagons = 0,
                       GameUiSettings settings = testing::DefaultUi())
        : GameScene({}, std::move(settings)) {
        // The keys must be in the store before Start(), which restores the levels from them. The
        // "Obuch" key marks the guide as done; without it, the first opening would raise the
        // blocker and hide the capacity card.
        store().SetInt("ConsentAccept", 1);
        store().SetInt("Obuch", 1);
        store().SetFloat("Money", 100000.0f);
        // Zero leaves the key out, so the ladder begins at its default level 1.
        if (speed > 0) store().SetInt("speed_lvl", speed);
        if (wagons > 0) store().SetInt("wagon_lvl", wagons);
        Start();
        world.RunFor(1.0);
    }
    const CardLabels& card(int slot) const { return ui.cards[static_cast<std::size_t>(slot)]; }
};

TEST(UpgradeMenuTest, ACardShowsItsLevelValuesAndPrice) {
    MenuScene s(4);
    EXPECT_EQ(s.card(0).level->text, "LVL 4");
    EXPECT_EQ(s.card(0).current_value->text, "16");
    EXPECT_EQ(s.card(0).next_value->text, "18");
    EXPECT_EQ(s.card(0).cost->text, "600");
    EXPECT_EQ(s.card(1).level->text, "LVL 1");
    EXPECT_EQ(s.card(1).current_value->text, "2");
    EXPECT_EQ(s.card(1).next_value->text, "3");
    EXPECT_EQ(s.card(1).cost->text, "100");
}

TEST(UpgradeMenuTest, PricesAbove999MoveToTheThousandsLabelForTheRestOfTheRun) {
    GameUiSettings settings = testing::DefaultUi();
    // Entry L - 1 is the price of leaving level L: 999 at level 5, 1000 at level 6, 500 at level
    // 7. The drop back to 500 is what shows that the thousands label stays once it has appeared.
    settings.tables.Speed_Cost_Box = {50, 120, 300, 600, 999, 1000, 500, 4000, 8000, 20000};
    MenuScene s(5, 0, settings);
    const CardLabels& speed = s.card(0);
    EXPECT_EQ(speed.cost->text, "999");
    EXPECT_TRUE(speed.cost->object().active_self());
    EXPECT_FALSE(speed.cost_1000->object().active_self());

    s.game().UpgradeVoid("Speed");  // level 6 costs 1,000
    EXPECT_EQ(speed.cost_1000->text, "1.0K");
    EXPECT_TRUE(speed.cost_1000->object().active_self());
    EXPECT_FALSE(speed.cost->object().active_self());

    s.game().UpgradeVoid("Speed");  // level 7 costs 500: written, but the label stays hidden
    EXPECT_EQ(speed.cost->text, "500");
    EXPECT_FALSE(speed.cost->object().active_self());
    EXPECT_TRUE(speed.cost_1000->object().active_self());
    EXPECT_EQ(speed.cost_1000->text, "1.0K");
}

TEST(UpgradeMenuTest, TheVipFacesCurrentValueKeepsItsSceneTextAtFiveAndIsWrittenFromSix) {
    MenuScene s(0, 4);
    // Read at level 4, before the purchase, so that the comparison shows whether reaching level 5
    // wrote the label.
    const std::string scene_text = s.card(3).current_value->text;
    s.game().UpgradeVoid("Wagons");
    EXPECT_EQ(s.game().wagon_lvl, 5);
    EXPECT_EQ(s.card(3).current_value->text, scene_text);
    EXPECT_EQ(scene_text, "1") << "level 5 makes the first wagon VIP";
    EXPECT_EQ(s.card(3).next_value->text, "1") << "Wagons_Value_Box[5]";
    EXPECT_EQ(s.card(2).current_value->text, "6") << "the plain face is written at every level";
    s.game().UpgradeVoid("Wagons");
    EXPECT_EQ(s.card(3).current_value->text, "1");
    EXPECT_EQ(s.card(3).level->text, "LVL 6");
}

TEST(UpgradeMenuTest, StartUpAtSpeedTenShowsTheFullCardAndWritesNoSpeedLabels) {
    MenuScene s(10);
    EXPECT_FALSE(s.ui.upgrade_menu->child(0)->active_self());
    EXPECT_TRUE(s.ui.upgrade_menu->child(3)->active_self());
    EXPECT_EQ(s.card(0).level->text, "LVL 1") << "the scene's text";
    // Children 4 and 5 are the full cards of the other two ladders, which are still at level 1.
    EXPECT_FALSE(s.ui.upgrade_menu->child(4)->active_self());
    EXPECT_FALSE(s.ui.upgrade_menu->child(5)->active_self());
}

TEST(UpgradeMenuTest, OpeningTicksOnceAndClosingSetsTheFlagForTheShop) {
    MenuScene s;
    // The count is compared with this starting value, so ticks made during start-up do not matter.
    const int ticks = s.world.haptics().ticks();
    s.game().OpenUpgradeMenu();
    EXPECT_TRUE(s.ui.upgrade_menu->active_self());
    EXPECT_EQ(s.world.haptics().ticks(), ticks + 1);
    s.game().OpenUpgradeMenu();
    EXPECT_EQ(s.world.haptics().ticks(), ticks + 1) << "already open: nothing";
    ASSERT_TRUE(s.Click("CloseUpgradeMenu"));
    EXPECT_FALSE(s.ui.upgrade_menu->active_self());
    EXPECT_TRUE(s.player().UpgradeClose);
}

TEST(UpgradeMenuTest, ClosingTheMenuAsksForOneInterstitial) {
    MenuScene s;
    s.game().OpenUpgradeMenu();
    const int requests = s.ads().interstitial_requests();
    ASSERT_TRUE(s.Click("CloseUpgradeMenu"));
    EXPECT_EQ(s.ads().interstitial_requests(), requests + 1);
}

TEST(UpgradeMenuTest, APressOnTheViewClosesTheOpenMenuAndDrives) {
    MenuScene s;
    s.game().OpenUpgradeMenu();
    // Taken after the opening, so only a request made by the press can raise it.
    const int requests = s.ads().interstitial_requests();
    s.Press();
    EXPECT_FALSE(s.ui.upgrade_menu->active_self());
    EXPECT_TRUE(s.player().moove_bool()) << "the press drives as well";
    EXPECT_FALSE(s.player().UpgradeClose) << "cleared after the menu set it";
    EXPECT_EQ(s.ads().interstitial_requests(), requests + 1) << "closed the menu's way";
}

TEST(UpgradeMenuTest, TheMenusButtonsAreBoundToTheirLadders) {
    MenuScene s;
    s.game().OpenUpgradeMenu();
    ASSERT_TRUE(s.Click("Upgrade_Speed"));
    ASSERT_TRUE(s.Click("Upgrade_Capacity"));
    ASSERT_TRUE(s.Click("Upgrade_Capacity"));
    ASSERT_TRUE(s.Click("Upgrade_Wagons"));
    EXPECT_EQ(s.game().speed_lvl, 2);
    EXPECT_EQ(s.game().capacity_lvl, 3);
    EXPECT_EQ(s.game().wagon_lvl, 2);
    // Speed costs 50, capacity 100 and then 200, wagons 150: 500 in total, leaving 99,500.
    EXPECT_EQ(s.game().Money, 100000.0f - 50 - 100 - 200 - 150);
}

}  // namespace
}  // namespace loopline
