#include "train/TrainController.h"

#include <gtest/gtest.h>

#include "junctions/BuyNewRailTriggerSC.h"
#include "junctions/PovorotController.h"
#include "passengers/PassengerFixture.h"
#include "platform/Animator.h"
#include "scene/JunctionBuilder.h"
#include "support/GameFixture.h"

namespace loopline {
namespace {

using testing::LoopScene;
using testing::WagonDistance;

/// Drives until the car `wagon` (-1 for the locomotive) has fully left a zone ending at `end`.
void DriveUntilLeft(LoopScene& s, int wagon, float end) {
    const auto rear = [&] {
        return (wagon < 0 ? s.Distance() : WagonDistance(s.Distance(), wagon)) - 6.0f;
    };
    while (rear() < end + 1.0f)
        s.world.Tick();
    s.world.Tick();
}

TEST(TrainControllerTest, ShopOpensTheMenuOnlyAfterTheWholeTrainHasLeftAShopZoneOnce) {
    LoopScene s(2);
    GameController& gc = s.AddBareGame();
    s.AddZoneAt(200.0f, "Shop", "Shop_Trigger");
    s.AddZoneAt(500.0f, "Shop", "Shop_Trigger");

    // The first stop of the run stays shut.
    s.StopAt(200.0f);
    EXPECT_FALSE(gc.UpgradeMenu->active_self());
    EXPECT_TRUE(s.locomotive().UpgradeClose);

    // A wagon that is not the last leaves without effect; the last one clears the flag.
    s.Press();
    DriveUntilLeft(s, 0, 210.0f);
    EXPECT_TRUE(s.locomotive().UpgradeClose);
    DriveUntilLeft(s, 1, 210.0f);
    EXPECT_FALSE(s.locomotive().UpgradeClose);

    // Rolling through does not open it; standing does.
    s.DriveTo(505.0f);
    EXPECT_FALSE(gc.UpgradeMenu->active_self());
    s.Release();
    while (!s.Standing()) {
        EXPECT_FALSE(gc.UpgradeMenu->active_self()) << "still rolling";
        s.world.Tick();
    }
    // The speed step comes before the zones in a physics step: open in the standing step.
    EXPECT_TRUE(gc.UpgradeMenu->active_self());

    // Closed by the player, it stays closed while the train stands.
    gc.CloseUpgradeMenu();
    testing::TickFor(s.world, 50);
    EXPECT_FALSE(gc.UpgradeMenu->active_self());
}

TEST(TrainControllerTest, OnlyTheLocomotiveEntryReRoutesAndOnlyTheLastWagonRestartsTheSwitch) {
    LoopScene s(3);
    GameController& gc = s.AddBareGame();
    const float entry = 700.0f;
    const float loop = s.path->length();
    JunctionSettings settings;
    // Beside the track on the smaller z side, so the z axis is chosen with the train greater.
    settings.position = s.At(entry) - glm::vec3(0.0f, 0.0f, 20.0f);
    settings.positions.fill(entry - 5.0f + loop);  // the same place, one lap on
    settings.entry = {s.At(entry), {8.0f, 6.0f, 6.0f}, s.FacingAt(entry)};
    settings.exits = {{s.At(entry + 60.0f), {8.0f, 6.0f, 6.0f}, s.FacingAt(entry + 60.0f)}};
    JunctionParts junction = BuildJunction(s.world, settings, JunctionWiring{.GC = &gc});
    junction.junction->BuyBool = true;
    junction.junction->ExitVoid();  // the switch runs, as after a purchase
    ASSERT_TRUE(junction.junction->carutine_true());

    // Watch the locomotive's distance: one jump of a lap, when it enters.
    s.Press();
    int jumps = 0;
    float previous = s.Distance();
    while (WagonDistance(s.Distance(), 2) < entry + loop + 10.0f) {
        s.world.Tick();
        if (s.Distance() - previous > loop / 2.0f) ++jumps;
        previous = s.Distance();
    }
    EXPECT_EQ(jumps, 1) << "wagons entering the entry zone never re-route";
    EXPECT_FALSE(junction.junction->carutine_true()) << "held since the locomotive entered";

    // Leaving the exit zone: the first wagons change nothing, the last one restarts the timer.
    const float exit_end = entry + 60.0f + 3.0f + loop;
    DriveUntilLeft(s, 1, exit_end);
    EXPECT_FALSE(junction.junction->carutine_true());
    EXPECT_FALSE(junction.junction->IsRoutineRunning("PovorotIE"));
    DriveUntilLeft(s, 2, exit_end);
    EXPECT_TRUE(junction.junction->carutine_true());
}

TEST(TrainControllerTest, PurchasePanelIsUpFromTheLocomotiveEntryToTheLastWagonLeaving) {
    LoopScene s(2);
    GameController& gc = s.AddBareGame();
    SceneObject& zone = s.AddZoneAt(300.0f, "BuyNewRail", "BuyNewRailTrigger", 10.0f);
    SceneObject& panel_object = s.world.CreateObject("Panel");
    auto& panel = panel_object.AddComponent<Animator>();
    auto& purchase = zone.AddComponent<BuyNewRailTriggerSC>();
    purchase.GC = &gc;
    purchase.BuyPanel = &panel;

    s.DriveTo(300.0f - 5.0f - 6.0f - 1.0f);
    EXPECT_FALSE(panel.GetBool("Active"));
    while (s.Distance() + 6.0f < 295.0f)
        s.world.Tick();
    s.world.Tick();
    EXPECT_TRUE(panel.GetBool("Active"));
    DriveUntilLeft(s, 0, 305.0f);
    EXPECT_TRUE(panel.GetBool("Active")) << "the first wagon is not the last";
    DriveUntilLeft(s, 1, 305.0f);
    EXPECT_FALSE(panel.GetBool("Active"));
}

TEST(TrainControllerTest, TheLastWagonLeavingAStationOrAStopAsksForOneInterstitial) {
    struct Case {
        const char* name;
        const char* tag;
    } cases[] = {{"Zagruzka_1", "Zagruzka_Trigger"},
                 {"Vigruzka_Trigger_Type_1", "Vigruzka_Trigger"}};
    for (const Case& c : cases) {
        LoopScene s(2);
        GameController& gc = s.AddBareGame();
        s.AddZoneAt(300.0f, c.name, c.tag, 10.0f);
        s.DriveTo(300.0f);
        DriveUntilLeft(s, 0, 305.0f);
        EXPECT_EQ(gc.ADS_SC->interstitial_requests(), 0) << c.tag << ": not the last wagon";
        DriveUntilLeft(s, 1, 305.0f);
        EXPECT_EQ(gc.ADS_SC->interstitial_requests(), 1) << c.tag;
    }
}

TEST(TrainControllerTest, StandingIsTheExactStoppedSpeed) {
    LoopScene s(1);
    s.AddStationAt(300.0f, {PlatformSettings{}});
    s.StopAt(300.0f + 16.49f);
    ASSERT_TRUE(s.wagon(0).LoadingBool);
    s.wagon(0).StopLoading();
    // Creeping within a hair of the stopped speed is still moving: no boarding starts until
    // the brake clamps the speed exactly onto it.
    s.player().MinSpeed = 0.001f;
    s.player().Tormoz_Koef = 0.0001f;
    s.player().RealSpeed = -0.0015f;
    int creeping_steps = 0;
    while (s.player().RealSpeed + s.player().Tormoz_Koef < -s.player().MinSpeed) {
        s.world.Step();
        EXPECT_FALSE(s.wagon(0).LoadingBool) << "speed " << s.player().RealSpeed;
        ++creeping_steps;
    }
    EXPECT_GE(creeping_steps, 3);
    s.world.Step();
    ASSERT_EQ(s.player().RealSpeed, -s.player().MinSpeed);
    EXPECT_TRUE(s.wagon(0).LoadingBool);
}

}  // namespace
}  // namespace loopline
