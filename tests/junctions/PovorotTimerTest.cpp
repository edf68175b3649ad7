/*
 * Checks when a bought junction switches: by its own timer, by a tap, and not at all while the
 * locomotive holds it. A test buys the junction with Loading, moves time on in ticks and reads the
 * state through ShowsGreen, which also checks that both lights and the barrier agree. EnterVoid
 * and ExitVoid are called directly in place of a train driving through the zones. Waits are mostly
 * checked on both sides, one tick short and then on the deciding tick.
 */
#include <gtest/gtest.h>

#include "junctions/JunctionFixture.h"

namespace loopline::testing {
namespace {

// 0.5 s is exactly 25 ticks of 20 ms.
constexpr int kDelayTicks = 25;

// The position starts false, so the purchase shows green and the first timed switching shows red.
struct TimerWorld : JunctionWorld {
    TimerWorld() : JunctionWorld(Settings()) { Ticks(1); }
    static JunctionSettings Settings() {
        JunctionSettings settings;
        settings.Zaderjka = 0.5f;
        settings.Polozjenie = false;
        return settings;
    }
};

// Traced: the purchase makes the position true while the points' flag stays false, tick 25 makes
// both false, and tick 50 makes both true.
TEST(PovorotTimer, PurchaseOpensTheJunctionAndTheFirstSwitchingComesOneDelayLater) {
    TimerWorld w;
    ASSERT_FALSE(w.ShowsGreen());
    ASSERT_FALSE(w.junction_parts->tap_target->enabled());

    w.junction->Loading();

    // The purchase flips the position without touching the points' flag.
    EXPECT_TRUE(w.junction->Polozjenie);
    EXPECT_FALSE(w.junction_parts->points->GetBool("Active"));
    EXPECT_TRUE(w.ShowsGreen());
    EXPECT_TRUE(w.junction_parts->open_object->active_self());
    EXPECT_FALSE(w.junction_parts->disable_env->active_self());
    EXPECT_FALSE(w.junction_parts->closed_marker->active_self());
    EXPECT_TRUE(w.junction_parts->tap_target->enabled());

    w.Ticks(kDelayTicks - 1);
    EXPECT_TRUE(w.ShowsGreen());
    EXPECT_TRUE(w.junction->Polozjenie);
    w.Ticks(1);
    EXPECT_FALSE(w.ShowsGreen());
    EXPECT_FALSE(w.junction->Polozjenie);
    EXPECT_FALSE(w.junction_parts->points->GetBool("Active"));
    w.Ticks(kDelayTicks);
    EXPECT_TRUE(w.ShowsGreen());
    EXPECT_TRUE(w.junction->Polozjenie);
    EXPECT_TRUE(w.junction_parts->points->GetBool("Active"));
}

TEST(PovorotTimer, EveryWaitReadsTheDelayAgain) {
    TimerWorld w;
    w.junction->Loading();
    w.Ticks(kDelayTicks);
    ASSERT_FALSE(w.ShowsGreen());
    w.junction->Zaderjka = 0.2f;
    // The wait already under way keeps its length; the one after it is the new one.
    w.Ticks(kDelayTicks - 1);
    EXPECT_FALSE(w.ShowsGreen());
    w.Ticks(1);
    EXPECT_TRUE(w.ShowsGreen());
    // 0.2 s is 10 ticks of 20 ms, so nine leave the light green and the tenth turns it red.
    w.Ticks(9);
    EXPECT_TRUE(w.ShowsGreen());
    w.Ticks(1);
    EXPECT_FALSE(w.ShowsGreen());
}

TEST(PovorotTimer, TapSwitchesAtOnceAndRestartsTheWait) {
    TimerWorld w;
    w.junction->Loading();
    w.Ticks(10);

    // The tap falls on tick 10, which moves the next switching from tick 25 to tick 35.
    w.junction->TapVoid();
    EXPECT_FALSE(w.ShowsGreen());
    EXPECT_FALSE(w.junction->Polozjenie);

    // Not at the purchase's 25th tick, but a full delay after the tap.
    w.Ticks(kDelayTicks - 1);
    EXPECT_FALSE(w.ShowsGreen());
    w.Ticks(1);
    EXPECT_TRUE(w.ShowsGreen());
}

TEST(PovorotTimer, TapOnAJunctionNotBoughtDoesNothing) {
    TimerWorld w;
    w.junction->TapVoid();
    EXPECT_FALSE(w.ShowsGreen());
    EXPECT_FALSE(w.junction->Polozjenie);
    EXPECT_FALSE(w.junction->IsRoutineRunning("PovorotIE"));
    // Leaving a zone must not start the timer of a junction that is still closed.
    w.junction->ExitVoid();
    EXPECT_FALSE(w.junction->IsRoutineRunning("PovorotIE"));
}

TEST(PovorotTimer, LocomotiveHoldsTheSwitchUntilTheLastWagonLeaves) {
    TimerWorld w;
    w.junction->Loading();
    w.Ticks(10);
    w.junction->EnterVoid(w.train.locomotive);
    EXPECT_FALSE(w.junction->IsRoutineRunning("PovorotIE"));

    // BuyBool is already set here, so it is the locomotive inside that makes the tap do nothing.
    w.junction->TapVoid();
    EXPECT_TRUE(w.ShowsGreen());
    w.Ticks(4 * kDelayTicks);
    EXPECT_TRUE(w.ShowsGreen());

    // Leaving starts a whole wait of 25 ticks, not the 15 that were left when the locomotive
    // entered at tick 10.
    w.junction->ExitVoid();
    w.Ticks(kDelayTicks - 1);
    EXPECT_TRUE(w.ShowsGreen());
    w.Ticks(1);
    EXPECT_FALSE(w.ShowsGreen());
}

TEST(PovorotTimer, ExitWhileRunningKeepsTheWaitUnderWay) {
    TimerWorld w;
    w.junction->Loading();
    w.Ticks(10);
    w.junction->ExitVoid();
    // This reaches tick 25 after the purchase. Had the exit restarted the wait, the switching
    // would come at tick 35 and the light would still be green.
    w.Ticks(kDelayTicks - 10);
    EXPECT_FALSE(w.ShowsGreen());
}

TEST(PovorotTimer, PurchaseWhileTheTrainIsInsideStartsTheTimerAtOnce) {
    TimerWorld w;
    w.junction->EnterVoid(w.train.locomotive);
    w.junction->Loading();
    EXPECT_TRUE(w.junction->carutine_true());
    w.Ticks(10);
    // The last wagon's leaving finds the timer running and leaves it alone.
    w.junction->ExitVoid();
    w.Ticks(kDelayTicks - 10 - 1);
    EXPECT_TRUE(w.ShowsGreen());
    w.Ticks(1);
    EXPECT_FALSE(w.ShowsGreen());
}

}  // namespace
}  // namespace loopline::testing
