// What the game points at once the guide is over: the cheapest purchase the money covers.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/Simulator.h"
#include "app/StateDump.h"
#include "game/GameController.h"
#include "game/NextGoal.h"
#include "junctions/OpenStationContoller.h"
#include "platform/SceneObject.h"
#include "platform/World.h"
#include "scene/SceneLoader.h"
#include "support/MainScene.h"

namespace loopline {
namespace {

// One row sets up the state and names the goal expected from it. A row with an empty kind is
// checked only for having no goal, so its target and price are never compared.
struct GoalCase {
    const char* name;
    bool guide_over;
    bool ladders_full;  ///< every upgrade bought, so the shop has nothing to sell
    float money;
    const char* kind;    ///< the dump's kind, "" for no goal
    const char* target;  ///< the object pointed at
    int price;
};

// The main scene sells stations for 400 and 1500, junctions from 600, and the first speed
// level for 80, the cheapest upgrade.
constexpr GoalCase kGoals[] = {
    {"during the guide nothing is pointed at", false, false, 10000.0f, "", "", 0},
    {"short of every price", true, false, 50.0f, "", "", 0},
    {"an affordable upgrade points at the shop", true, false, 80.0f, "shop", "Shop", 80},
    {"with the ladders full, a station", true, true, 450.0f, "station", "NewSpotOpen_1", 400},
    {"the cheapest of several affordable", true, true, 1600.0f, "station", "NewSpotOpen_1", 400},
    {"the shop when it is cheapest", true, false, 1600.0f, "shop", "Shop", 80},
    {"between the prices, none", true, true, 399.0f, "", "", 0},
};

class NextGoalTest : public testing::TestWithParam<GoalCase> {};

// Each row is checked twice, on the component itself and on the state dump, so the two cannot
// drift apart. No tick runs between setting the state and asking, so the goal has to follow from
// the values as they stand at the call.
TEST_P(NextGoalTest, PointsAtTheCheapestAffordablePurchaseOnceTheGuideIsOver) {
    const GoalCase& c = GetParam();
    auto sim = MainScene();
    ASSERT_NE(sim, nullptr);
    GameController& game = *sim->scene().game;
    if (c.guide_over) sim->world().store().SetInt("Obuch", 1);
    // Level 10 on all three ladders takes the shop out of the running. Without it, 450 would point
    // at the upgrade for 80 instead of the station for 400.
    if (c.ladders_full) game.speed_lvl = game.capacity_lvl = game.wagon_lvl = 10;
    game.Money = c.money;
    const NextGoal* next = game.object().GetComponent<NextGoal>();
    ASSERT_NE(next, nullptr);
    const NextGoal::Goal goal = next->Current();
    EXPECT_EQ(GoalKindName(goal.kind), c.kind);
    const nlohmann::json dumped = DumpState(sim->world(), sim->scene())["next_goal"];
    // Rows without a goal must end here, since the checks below need a target and an object in the
    // dump.
    if (std::string(c.kind).empty()) {
        EXPECT_TRUE(dumped.is_null());
        return;
    }
    ASSERT_NE(goal.target, nullptr);
    EXPECT_EQ(goal.target->name(), c.target);
    EXPECT_EQ(goal.price, c.price);
    EXPECT_EQ(dumped["kind"], c.kind);
    EXPECT_EQ(dumped["name"], c.target);
    EXPECT_EQ(dumped["price"], c.price);
    // Pointing spends nothing.
    EXPECT_EQ(game.Money, c.money);
}

INSTANTIATE_TEST_SUITE_P(Goals, NextGoalTest, testing::ValuesIn(kGoals),
                         [](const testing::TestParamInfo<GoalCase>& info) {
                             std::string id;
                             // Test names may hold only letters, digits and underscores, so "short
                             // of every price" becomes "shortofeveryprice". Names that differ only
                             // in spaces or punctuation would collide.
                             for (const char* p = info.param.name; *p != '\0'; ++p)
                                 if (std::isalnum(static_cast<unsigned char>(*p))) id += *p;
                             return id;
                         });

TEST(NextGoal, ABoughtStationIsNoGoalAndTheNextPurchaseTakesItsPlace) {
    auto sim = MainScene();
    ASSERT_NE(sim, nullptr);
    GameController& game = *sim->scene().game;
    sim->world().store().SetInt("Obuch", 1);
    game.speed_lvl = game.capacity_lvl = game.wagon_lvl = 10;
    // 700 covers the station for 400 and the junction for 600 but not the station for 1500, so
    // buying the first leaves exactly one kind to point at.
    game.Money = 700.0f;
    const NextGoal& next = *game.object().GetComponent<NextGoal>();
    ASSERT_EQ(next.Current().kind, NextGoal::Kind::kStation);
    // The 600 goal below needs a balance that still covers it after this call; with 400 taken off,
    // only 300 would remain.
    sim->scene().station_purchases.front().purchase->BuyVoid();
    sim->Tick();
    const NextGoal::Goal goal = next.Current();
    EXPECT_EQ(goal.kind, NextGoal::Kind::kJunction);
    EXPECT_EQ(goal.price, 600);
    ASSERT_NE(goal.target, nullptr);
    // Searching backwards from position 0 can match only at the start, making this a prefix check
    // that leaves open which junction is chosen.
    EXPECT_EQ(goal.target->name().rfind("BuyNewRailTriggerPanel_", 0), 0u) << goal.target->name();
}

}  // namespace
}  // namespace loopline
