#include <string>

#include <gtest/gtest.h>

#include "platform/SqlitePreferenceStore.h"
#include "support/GameFixture.h"
#include "support/StoreFiles.h"

namespace loopline {
namespace {

using testing::GameScene;

constexpr float kStopAt = 600.0f;  // the type-1 unloading zone spans 580 to 620
constexpr float kShopAt = 900.0f;

/// Which hint stages show.
std::vector<bool> Stages(const GameScene& s) {
    std::vector<bool> shown;
    for (int k = 0; k < 4; ++k)
        shown.push_back(s.ui.hint->child(static_cast<std::size_t>(k))->active_self());
    return shown;
}

/// Two seats per wagon, four waiting passengers, an unloading stop for type 1 and the shop.
struct FirstRunScene : GameScene {
    explicit FirstRunScene(WorldOptions options = {})
        : GameScene(
              std::move(options), testing::DefaultUi(),
              SeatSettings{.seats = {2, 3, 4, 5, 6, 7, 8, 9, 10, 12}},
              {PlatformSettings{.position = {-6, 0, 0}, .slots = {4, 4, 5, 5, 6, 6, 7, 7, 8, 8}}}) {
        StopSettings stop;
        stop.type = 1;
        stop.position = path->PointAtDistance(kStopAt);
        stop.rotation = path->RotationAtDistance(kStopAt);
        BuildUnloadingStop(world, stop);
        // The train starts in a shop, which it must leave before a shop opens the menu.
        AddShop(105.0f, 60.0f);
        AddShop(kShopAt, 20.0f);
    }
    void AddShop(float at, float length) {
        BuildTriggerZone(world, nullptr, "Shop_Trigger", "Shop_Trigger", path->PointAtDistance(at),
                         {8.0f, 6.0f, length}, path->RotationAtDistance(at));
    }
    bool Full(int k) const {
        for (SceneObject* seat : wagon(k).PassajireBox)
            if (seat == nullptr) return false;
        return true;
    }
};

// One cycle of play through presses, releases and world steps, as a new player meets it.
TEST(TutorialTest, AFirstRunWalksThroughTheFourStagesToTheFirstCapacityPurchase) {
    FirstRunScene s;
    s.Start();
    EXPECT_TRUE(s.ui.hint->active_self());
    EXPECT_EQ(Stages(s), (std::vector<bool>{true, false, false, false}));
    EXPECT_FALSE(s.ui.guide_button->active_self());
    s.Click("AgreementOn");
    s.world.RunFor(1.0);

    // Stand at the station with both wagons in the loading zone until a wagon is full.
    s.StopAt(testing::kStationAt + 28.0f);
    for (int i = 0; i < 200 && !(s.Full(0) && s.Full(1)); ++i)
        s.world.Tick();
    ASSERT_TRUE(s.Full(0) && s.Full(1));
    s.world.RunFor(1.0);  // the last flights land
    EXPECT_EQ(Stages(s), (std::vector<bool>{false, true, false, false}));

    // At the type-1 stop every passenger leaves, last seats first; seat 0's shows stage 2.
    s.StopAt(kStopAt + 30.0f);
    for (int i = 0; i < 100 && s.game().Money < 20.0f; ++i)
        s.world.Tick();
    ASSERT_EQ(s.game().Money, 20.0f) << "seat 1 of each wagon";
    EXPECT_FALSE(Stages(s)[2]);
    for (int i = 0; i < 100 && s.game().Money < 40.0f; ++i)
        s.world.Tick();
    EXPECT_EQ(s.game().Money, 40.0f);
    EXPECT_EQ(Stages(s), (std::vector<bool>{false, false, true, false}));

    // The shop opens the menu with the guide's step: blocker, guide button, top-up, stage 3.
    s.StopAt(kShopAt + 5.0f);
    ASSERT_TRUE(s.ui.upgrade_menu->active_self());
    EXPECT_EQ(Stages(s), (std::vector<bool>{false, false, false, true}));
    EXPECT_TRUE(s.ui.tutorial_blocker->active_self());
    EXPECT_TRUE(s.ui.guide_button->active_self());
    EXPECT_FALSE(s.ui.upgrade_menu->child(1)->active_self()) << "the capacity card";
    EXPECT_EQ(s.game().Money, 140.0f);
    EXPECT_EQ(s.money_text(), "140");
    EXPECT_EQ(s.store().GetFloat("Money", -1.0f), 40.0f) << "the top-up is not written";
    EXPECT_TRUE(s.store().HasKey("Obuch"));
    EXPECT_TRUE(s.ads().IsRoutineRunning("AdsReady30secIE")) << "the pacing starts";

    // The guide's button buys the capacity and takes the guide away.
    ASSERT_TRUE(s.Click("BuyButton_Obuch"));
    EXPECT_EQ(s.game().capacity_lvl, 2);
    EXPECT_FALSE(s.ui.tutorial_blocker->active_self());
    EXPECT_TRUE(s.ui.upgrade_menu->child(1)->active_self());
    EXPECT_FALSE(s.ui.guide_button->active_self());
    EXPECT_FALSE(s.ui.hint->active_self());
    EXPECT_EQ(s.game().Money, 40.0f);
    EXPECT_EQ(s.store().GetFloat("Money", -1.0f), 40.0f);
}

TEST(TutorialTest, TheShopBeforeAnyWagonFilledLeavesStageZeroBesideStageThree) {
    GameScene s;
    s.StartAndAccept();
    s.game().OpenUpgradeMenu();
    EXPECT_EQ(Stages(s), (std::vector<bool>{true, false, false, true}));
}

struct TopUpCase {
    float balance;
    float after;
};

class TopUpTest : public ::testing::TestWithParam<TopUpCase> {};

TEST_P(TopUpTest, TheMenuStepTopsUpABalanceBelowOneHundredInMemoryOnly) {
    GameScene s;
    s.store().SetFloat("Money", GetParam().balance);
    s.StartAndAccept();
    s.game().OpenUpgradeMenu();
    EXPECT_EQ(s.game().Money, GetParam().after);
    EXPECT_EQ(s.player().Money, GetParam().after);
    EXPECT_EQ(s.store().GetFloat("Money", -1.0f), GetParam().balance);
    // Neither a second opening nor a later one repeats the step.
    s.game().OpenUpgradeMenu();
    s.game().CloseUpgradeMenu();
    s.game().OpenUpgradeMenu();
    EXPECT_EQ(s.game().Money, GetParam().after);
}

INSTANTIATE_TEST_SUITE_P(Balances, TopUpTest,
                         ::testing::Values(TopUpCase{0, 100}, TopUpCase{99, 199},
                                           TopUpCase{100, 100}, TopUpCase{250, 250}),
                         [](const auto& info) {
                             return std::to_string(static_cast<int>(info.param.balance));
                         });

TEST(TutorialTest, ARestartAfterTheMenuStepComesBackWithoutTheGuideAndTheStoredBalance) {
    const std::string file = StoreFile("upgrades-tutorial");
    {
        WorldOptions options;
        options.store = SqlitePreferenceStore::Open(file);
        GameScene s(std::move(options));
        s.StartAndAccept();
        s.game().PassajireSend("Stickman_Type_2_Vagon", false);
        s.game().OpenUpgradeMenu();
        ASSERT_EQ(s.game().Money, 120.0f);
        ASSERT_TRUE(s.ui.tutorial_blocker->active_self());
    }
    WorldOptions options;
    options.store = SqlitePreferenceStore::Open(file);
    GameScene s(std::move(options));
    s.Start();
    s.world.RunFor(1.0);
    EXPECT_EQ(s.game().Money, 20.0f);
    EXPECT_FALSE(s.ui.hint->active_self());
    EXPECT_FALSE(s.ui.guide_button->active_self());
    EXPECT_FALSE(s.ui.tutorial_blocker->active_self());
    EXPECT_TRUE(s.ads().IsRoutineRunning("AdsReady30secIE")) << "past the guide: ads start";
    s.game().OpenUpgradeMenu();
    EXPECT_EQ(s.game().Money, 20.0f) << "no second top-up";
    EXPECT_FALSE(s.ui.tutorial_blocker->active_self());
    EXPECT_TRUE(s.ui.upgrade_menu->child(1)->active_self());
}

}  // namespace
}  // namespace loopline
