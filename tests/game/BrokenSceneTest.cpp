/*
 * Destroys a scene object that the game looks up by child index, runs one game step, and checks
 * both the logged path and the state left behind. Each test seeds the store before start-up,
 * removes the object, and creates its LogCapture last, just before the step under test. The steps
 * differ in how far they get: the upgrades and the menu still take effect, while the junction
 * purchase changes nothing.
 */
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/GameFixture.h"
#include "support/LogCapture.h"

namespace loopline::testing {
namespace {

using Lines = std::vector<std::string>;

/// Removes the object from the scene before the next test step runs.
void Remove(GameFixture& f, SceneObject& object) {
    f.world.Destroy(object);
    // The platform test's loop on child_count() relies on the object being gone when this returns.
    f.world.Tick();
}

// A scene that lacks a part the game reaches by position gets a message naming the path, and
// the rest of the step still runs.
TEST(BrokenScene, TheMenuStepNamesTheMissingHintStagesAndStillTopsUp) {
    GameScene s;
    s.store().SetInt("ConsentAccept", 1);
    s.Start();
    // Stages 2 and 3 gone: the hint object keeps children 0 and 1.
    Remove(s, *s.ui.hint->child(3));
    // Going from the last child down matters: removing child 2 first would shift the old child 3
    // to index 2.
    Remove(s, *s.ui.hint->child(2));
    LogCapture messages;

    s.game().OpenUpgradeMenu();

    const Lines log = messages.lines();
    EXPECT_EQ(std::count(log.begin(), log.end(),
                         "missing scene object Canvas/ObuchObject/#2 (Canvas/ObuchObject has 2 "
                         "children)"),
              1);
    EXPECT_EQ(std::count(log.begin(), log.end(),
                         "missing scene object Canvas/ObuchObject/#3 (Canvas/ObuchObject has 2 "
                         "children)"),
              1);
    EXPECT_EQ(s.game().Money, 100.0f);
    EXPECT_TRUE(s.store().HasKey("Obuch"));
    EXPECT_TRUE(s.ui.upgrade_menu->active_self());
}

TEST(BrokenScene, AWagonWithoutItsLooksStillTurnsVip) {
    GameScene s;
    s.store().SetInt("ConsentAccept", 1);
    s.store().SetInt("Obuch", 1);
    // One level short, so a single upgrade reaches 5, where VipBool is expected.
    s.store().SetInt("wagon_lvl", 4);
    s.Start();
    SceneObject& body = *s.train.wagons[0]->child(0);
    Remove(s, *body.child(1));
    s.SetMoney(100000);
    LogCapture messages;

    s.game().UpgradeVoid("Wagons");

    EXPECT_EQ(s.game().wagon_lvl, 5);
    EXPECT_TRUE(s.wagon(0).VipBool);
    const Lines log = messages.lines();
    ASSERT_FALSE(log.empty());
    // Only the first line is compared, so later messages do not fail the test.
    EXPECT_EQ(log.front(),
              "missing scene object Train/Train_Vagon_1/Body/#1 "
              "(Train/Train_Vagon_1/Body has 1 child)");
}

TEST(BrokenScene, APlatformWithoutTheNextLayoutKeepsItsOwnAndSaysWhichIsMissing) {
    GameScene s;
    s.store().SetInt("ConsentAccept", 1);
    s.store().SetInt("Obuch", 1);
    s.Start();
    PlaceController& platform = *s.stations[0].platforms[0];
    SceneObject& layouts = platform.object();
    while (layouts.child_count() > 1) {
        Remove(s, *layouts.child(layouts.child_count() - 1));
    }
    s.SetMoney(100000);
    LogCapture messages;

    s.game().UpgradeVoid("Capacity");

    EXPECT_EQ(s.game().capacity_lvl, 2);
    // The level rises although layout #1 is gone, and layout 0 must stay active so the platform is
    // not left without one.
    EXPECT_TRUE(layouts.child(0)->active_self());
    const Lines log = messages.lines();
    const std::string line =
        "missing scene object " + layouts.path() + "/#1 (" + layouts.path() + " has 1 child)";
    EXPECT_EQ(std::count(log.begin(), log.end(), line), 1)
        << "log: " << ::testing::PrintToString(log);
}

TEST(BrokenScene, AJunctionPanelWithoutItsPurchaseZoneBuysNothing) {
    GameWorld w;
    SeedReturningPlayer(w.world.store());
    w.StartUp();
    SceneObject& holder = *w.panels[0].root;
    // The zone must sit at index 5: removing it leaves children 0 to 4, so a lookup of #5 fails.
    ASSERT_EQ(holder.child(5), w.panels[0].zone);
    Remove(w, *w.panels[0].zone);
    // Exactly the price, so lack of money cannot be why nothing is bought.
    w.SetMoney(kPanelPrice);
    LogCapture messages;

    w.TapAt(w.PanelTapPoint());

    EXPECT_EQ(messages.lines(), (Lines{"missing scene object " + holder.name() + "/#5 (" +
                                       holder.name() + " has 5 children)"}));
    EXPECT_EQ(w.game().Money, static_cast<float>(kPanelPrice));
    EXPECT_FALSE(w.junctions[0].junction->BuyBool);
}

}  // namespace
}  // namespace loopline::testing
