/*
 * Checks the purchase points of a junction and a station, both when bought and when restored from
 * saved keys. PurchaseWorld writes the keys first and then runs the start-up, so a restored point
 * is already open when the test body begins. Purchases call BuyVoid directly, which leaves money
 * and taps out of these tests. A purchase and a restore must end with the same objects shown, but
 * only the purchase writes the key, raises InterBool and, for a junction, records an event.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/GameFixture.h"

namespace loopline::testing {
namespace {

using Lines = std::vector<std::string>;

/// A returning player's game, past the loading screen and the start-up interstitial request.
struct PurchaseWorld : GameWorld {
    /// `saved`: keys written by an earlier run.
    explicit PurchaseWorld(const std::vector<std::pair<std::string, int>>& saved = {}) {
        // The keys must be in the store before StartUp, because the restore happens while the
        // world runs, not while the scene is built.
        SeedReturningPlayer(world.store());
        for (const auto& [key, value] : saved)
            world.store().SetInt(key, value);
        hint = junctions[0].hint;
        StartUp();
        // InterBool must be down at this point, or a test could not tell that a purchase raised
        // it.
        EXPECT_FALSE(ui.game->InterBool);
    }
    SceneObject* hint = nullptr;
};

TEST(JunctionPurchase, BuyOpensRecordsSavesAndRemovesThePoint) {
    PurchaseWorld w;
    ASSERT_FALSE(w.JunctionBought());
    ASSERT_TRUE(w.hint->active_in_hierarchy());
    // Taken before the purchase, since the check at the end is for exactly one type more.
    const int platform_types = w.stations[0].platforms[0]->PlatformCount;

    w.panels[0].purchase->BuyVoid();

    EXPECT_TRUE(w.JunctionBought());
    EXPECT_EQ(w.world.device().log(), (Lines{"Open_Rails", "Number - 1"}));
    EXPECT_EQ(w.ui.ads->eventName, "Open_Rails");
    EXPECT_EQ(w.world.store().GetInt("Povorot1", 0), 1);
    EXPECT_FALSE(w.hint->active_self());
    EXPECT_TRUE(w.ui.game->InterBool);
    EXPECT_TRUE(w.junctions[0].junction->IsRoutineRunning("PovorotIE"));
    EXPECT_EQ(w.stations[0].platforms[0]->PlatformCount, platform_types + 1);
}

TEST(JunctionPurchase, AnySavedValueRestoresWithoutRecordSaveOrTutorialChange) {
    // The key's presence decides, not its value: 0 restores the junction just as 1 and 7 do.
    for (int saved : {1, 0, 7}) {
        SCOPED_TRACE(saved);
        PurchaseWorld w({{"Povorot1", saved}});

        EXPECT_TRUE(w.JunctionBought());
        EXPECT_TRUE(w.junctions[0].junction->Polozjenie);
        EXPECT_TRUE(w.junctions[0].tap_target->enabled());
        EXPECT_TRUE(w.world.device().log().empty());
        // The fallback -1 is none of the saved values, so a key that went missing would fail here
        // too.
        EXPECT_EQ(w.world.store().GetInt("Povorot1", -1), saved);
        // Left as it was, though gone from view with the marker the restore hides.
        EXPECT_TRUE(w.hint->active_self());
        EXPECT_FALSE(w.hint->active_in_hierarchy());
        EXPECT_FALSE(w.ui.game->InterBool);
        EXPECT_EQ(w.stations[0].platforms[0]->PlatformCount, 2);
    }
}

TEST(JunctionPurchase, AnotherJunctionsKeyRestoresNothing) {
    // Near misses for junction 1 and the station point: another junction's number, the bare prefix
    // without a number, and another station's number.
    PurchaseWorld w({{"Povorot2", 1}, {"Povorot", 1}, {"OpenSpot2", 1}});
    EXPECT_FALSE(w.junctions[0].junction->BuyBool);
    EXPECT_TRUE(w.panels[0].panel->object().active_self());
    EXPECT_TRUE(w.station_purchase.root->active_self());
}

TEST(JunctionPurchase, PanelFollowsTheTrainOnlyWhileItsObjectIsActive) {
    PurchaseWorld w;
    BuyNewRailTriggerSC& point = *w.panels[0].purchase;
    Animator& panel = *w.panels[0].panel;
    point.EnterVoid();
    EXPECT_TRUE(panel.GetBool("Active"));
    point.ExitVoid();
    EXPECT_FALSE(panel.GetBool("Active"));

    // Both directions are tried with the object inactive. The exit must leave the flag true, and
    // after the flag is cleared by hand the enter must leave it false.
    point.EnterVoid();
    panel.object().SetActive(false);
    point.ExitVoid();
    EXPECT_TRUE(panel.GetBool("Active"));
    panel.SetBool("Active", false);
    point.EnterVoid();
    EXPECT_FALSE(panel.GetBool("Active"));
}

TEST(JunctionPurchase, ZoneIsChildFiveOfThePanelsGrandparent) {
    GameWorld w;
    SceneObject* grandparent = w.panels[0].tap_target->parent()->parent();
    // Children count from 0, so index 5 needs at least six of them. A sibling added ahead of the
    // zone would shift it and break this test.
    ASSERT_GT(grandparent->child_count(), 5u);
    EXPECT_EQ(grandparent->child(5), w.panels[0].zone);
    EXPECT_EQ(w.panels[0].zone->tag(), "BuyNewRailTrigger");
    EXPECT_EQ(w.panels[0].tap_target->tag(), "BuyNewRailTriggerPanel");
}

TEST(StationPurchase, BuyShowsTheStationSavesAndRemovesThePoint) {
    PurchaseWorld w;
    ASSERT_FALSE(w.StationBought());
    ASSERT_FALSE(w.stations[2].root->active_self());

    w.station_purchase.purchase->BuyVoid();

    EXPECT_TRUE(w.StationBought());
    EXPECT_TRUE(w.stations[2].root->active_self());
    EXPECT_EQ(w.world.store().GetInt("OpenSpot1", 0), 1);
    EXPECT_TRUE(w.ui.game->InterBool);
    // Buying a station opens no passenger type.
    EXPECT_EQ(w.stations[0].platforms[0]->PlatformCount, 1);
}

TEST(StationPurchase, AnySavedValueRestoresTheSameObjects) {
    for (int saved : {1, 0, -3}) {
        SCOPED_TRACE(saved);
        PurchaseWorld w({{"OpenSpot1", saved}});
        EXPECT_TRUE(w.StationBought());
        EXPECT_TRUE(w.stations[2].root->active_self());
        // 99 is not among the saved values, so this shows the key is still there and was not
        // overwritten with 1.
        EXPECT_EQ(w.world.store().GetInt("OpenSpot1", 99), saved);
        EXPECT_FALSE(w.ui.game->InterBool);
    }
}

}  // namespace
}  // namespace loopline::testing
