/*
 * Pins down when the scheduler resumes waiting routines and fires delayed calls, counted in whole
 * world ticks. The expected numbers rest on a tick of 0.02 s, so a 0.2 s wait takes ten ticks.
 * Timed writes world().step_count() into plain vectors as its routines and operations run; a test
 * starts work on it, drives the world with RunTicks and compares the vectors with exact lists.
 * Stopping, cancelling, deactivating and destroying are checked the same way, by ticks that must
 * be missing from those lists.
 */
#include "platform/Scheduler.h"

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/Behaviour.h"
#include "platform/Routine.h"
#include "platform/World.h"

namespace loopline {
namespace {

using Ticks = std::vector<std::uint64_t>;

/// Routines that write the tick they resume at, so a test sees exactly when each wait ran out.
class Timed final : public Cloneable<Timed, Behaviour> {
  public:
    /// Times the body ran up to its first wait.
    int entered = 0;
    // One entry for each wait that ran out in a routine created from this object, whichever
    // behaviour started it.
    Ticks resumed;
    Ticks called;
    // Starts with a text no test passes, so an empty argument that was delivered differs from no
    // call at all.
    std::string called_argument = "unset";
    /// Which routine to start from Update, at which tick.
    std::uint64_t start_at_tick = 0;
    float start_seconds = 0.0f;

    // Endless, so it goes away only when something ends it from outside. It writes into the object
    // it was called on, not the one whose StartRoutine receives it; the test of stopping by name
    // uses this to tell routines apart.
    Routine Repeat(float seconds) {
        ++entered;
        for (;;) {
            co_await WaitForSeconds(seconds);
            resumed.push_back(world().step_count());
        }
    }
    /// Resumes once, stops itself by its own name, then reaches a second wait it must not leave.
    Routine StopsItself(std::string name, bool before_first_wait) {
        // The name is a by-value parameter, so the coroutine frame owns a copy. The StopRoutine
        // after the first wait still reads it, long after the caller's string is gone.
        ++entered;
        if (before_first_wait) StopRoutine(name);
        co_await WaitForSeconds(0.2f);
        resumed.push_back(world().step_count());
        StopRoutine(name);
        co_await WaitForSeconds(0.2f);
        resumed.push_back(world().step_count());
    }
    /// Starts many routines from inside a running one, so the scheduler's storage grows while a
    /// routine is on the stack.
    Routine Spawner(Timed* target, int count) {
        // One tick passes first, so the children start from inside a resumed routine and not from
        // the StartRoutine call in the test.
        co_await WaitForSeconds(0.02f);
        for (int i = 0; i < count; ++i)
            target->StartRoutine("child", target->Repeat(0.1f));
        // Reached only if this routine's own state survived the starts above; it still has to find
        // its object and write to it.
        resumed.push_back(world().step_count());
    }

    // The tick is compared for equality, so the routine starts once. With start_at_tick 3 and 0.2
    // s the first resume is at 3 + 10 = 13.
    void Update() override {
        if (start_at_tick != 0 && world().step_count() == start_at_tick)
            StartRoutine("late", Repeat(start_seconds));
    }
    // Returning false for other names leaves no trace in called, so a delayed "Other" can run out
    // without disturbing the checks on "Fire".
    bool CallOperation(std::string_view operation, std::string_view argument) override {
        if (operation != "Fire") return false;
        called.push_back(world().step_count());
        called_argument = std::string(argument);
        return true;
    }
};

// A count of zero runs nothing, which the 0.02 s case of the Invoke test relies on: it asks for 1
// - 1 ticks.
void RunTicks(World& world, int ticks) {
    for (int i = 0; i < ticks; ++i)
        world.Tick();
}

TEST(SchedulerTest, RepeatingWaitsLandOnExactTicks) {
    struct Case {
        float seconds;
        std::uint64_t started_at_tick;  ///< 0: before the first tick
        int ticks;
        Ticks expected;
    };
    // Expected ticks are the start tick plus multiples of the wait: 0.1 s is 5 ticks, giving 5,
    // 10, 15 within 16 ticks. A start at tick 3 gives 13 and 23; the next, 33, lies beyond the 30
    // ticks run.
    const Case cases[] = {
        {0.2f, 0, 30, {10, 20, 30}}, {0.2f, 3, 30, {13, 23}},   {0.02f, 0, 4, {1, 2, 3, 4}},
        {0.1f, 0, 16, {5, 10, 15}},  {1.0f, 0, 101, {50, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.seconds << " s from tick " << c.started_at_tick);
        // A fresh world per case puts the step count back to zero, which the absolute ticks in the
        // table need.
        World world;
        auto& timed = world.CreateObject("timed").AddComponent<Timed>();
        if (c.started_at_tick == 0) {
            timed.StartRoutine("repeat", timed.Repeat(c.seconds));
            // The body ran at once up to its first wait.
            EXPECT_EQ(timed.entered, 1);
        } else {
            timed.start_at_tick = c.started_at_tick;
            timed.start_seconds = c.seconds;
        }
        RunTicks(world, c.ticks);
        EXPECT_EQ(timed.resumed, c.expected);
        EXPECT_EQ(timed.entered, 1);
    }
}

TEST(SchedulerTest, StopRoutineEndsEveryRoutineOfThatNameOnThatBehaviourOnly) {
    World world;
    auto& a = world.CreateObject("a").AddComponent<Timed>();
    auto& b = world.CreateObject("b").AddComponent<Timed>();
    // a's two "spawn" routines write into a; its "other" routine and b's "spawn" write elsewhere.
    auto& other = world.CreateObject("other").AddComponent<Timed>();
    a.StartRoutine("spawn", a.Repeat(0.2f));
    a.StartRoutine("spawn", a.Repeat(0.2f));
    a.StartRoutine("other", other.Repeat(0.2f));
    b.StartRoutine("spawn", b.Repeat(0.2f));
    RunTicks(world, 10);
    // Both routines named "spawn" resumed in tick 10, hence the number twice. ASSERT stops here,
    // since the later checks mean nothing without this state.
    ASSERT_EQ(a.resumed, (Ticks{10, 10}));

    a.StopRoutine("spawn");
    EXPECT_FALSE(a.IsRoutineRunning("spawn"));
    EXPECT_TRUE(a.IsRoutineRunning("other"));
    EXPECT_TRUE(b.IsRoutineRunning("spawn"));
    // Left over are a's "other" and b's "spawn"; both "spawn" routines of a are gone at once,
    // before another tick runs.
    EXPECT_EQ(world.scheduler().routine_count(), 2u);
    RunTicks(world, 10);
    EXPECT_EQ(a.resumed, (Ticks{10, 10}));
    EXPECT_EQ(other.resumed, (Ticks{10, 20}));
    EXPECT_EQ(b.resumed, (Ticks{10, 20}));
}

TEST(SchedulerTest, RoutineStopsItselfByName) {
    for (const bool before_first_wait : {false, true}) {
        SCOPED_TRACE(before_first_wait ? "before its first wait" : "after its first wait");
        World world;
        auto& timed = world.CreateObject("timed").AddComponent<Timed>();
        timed.StartRoutine("self", timed.StopsItself("self", before_first_wait));
        EXPECT_EQ(timed.entered, 1);
        // When the routine stops itself before its first wait, it is already gone by the time
        // StartRoutine returns.
        EXPECT_EQ(timed.IsRoutineRunning("self"), !before_first_wait);
        // Forty ticks reach well past tick 20, where the second wait would run out if the stop had
        // failed.
        RunTicks(world, 40);
        EXPECT_EQ(timed.resumed, before_first_wait ? Ticks{} : Ticks{10});
        EXPECT_FALSE(timed.IsRoutineRunning("self"));
        EXPECT_EQ(world.scheduler().routine_count(), 0u);
    }
}

TEST(SchedulerTest, RoutinesStartedFromInsideARoutineAllRun) {
    World world;
    auto& spawner = world.CreateObject("spawner").AddComponent<Timed>();
    auto& target = world.CreateObject("target").AddComponent<Timed>();
    spawner.StartRoutine("spawner", spawner.Spawner(&target, 40));
    RunTicks(world, 6);
    // Braces make a list holding the single tick 1; the parentheses in Ticks(40, 6) below make
    // forty entries of 6.
    EXPECT_EQ(spawner.resumed, Ticks{1});
    EXPECT_EQ(target.entered, 40);
    // Started at tick 1, each child's 0.1 s wait runs out at tick 6.
    EXPECT_EQ(target.resumed, Ticks(40, 6));
}

TEST(SchedulerTest, InvokeCallsTheOperationAfterExactlyItsDelay) {
    struct Case {
        double seconds;
        std::uint64_t expected_tick;
    };
    for (const Case c : {Case{0.2, 10}, Case{0.02, 1}, Case{1.0, 50}, Case{0.5, 25}}) {
        SCOPED_TRACE(testing::Message() << c.seconds << " s");
        World world;
        auto& timed = world.CreateObject("timed").AddComponent<Timed>();
        timed.Invoke("Fire", c.seconds);
        EXPECT_TRUE(timed.IsInvoking("Fire"));
        EXPECT_FALSE(timed.IsRoutineRunning("Fire"));
        // Stops one tick short of the due one, so a call that comes early shows up in the next
        // check.
        RunTicks(world, static_cast<int>(c.expected_tick) - 1);
        EXPECT_TRUE(timed.called.empty());
        // Runs past the due tick far enough to show a repeat: in the 0.2 s case it covers ticks 20
        // and 30 as well.
        RunTicks(world, 30);
        EXPECT_EQ(timed.called, Ticks{c.expected_tick});
        EXPECT_EQ(timed.called_argument, "");
        EXPECT_FALSE(timed.IsInvoking("Fire"));
    }
}

TEST(SchedulerTest, CancelInvokeDropsOnlyThatCall) {
    World world;
    auto& timed = world.CreateObject("timed").AddComponent<Timed>();
    timed.Invoke("Fire", 0.2);
    timed.Invoke("Other", 0.2);
    timed.StartRoutine("Fire", timed.Repeat(0.2f));
    timed.CancelInvoke("Fire");
    EXPECT_FALSE(timed.IsInvoking("Fire"));
    EXPECT_TRUE(timed.IsInvoking("Other"));
    // A routine under the same name is not a delayed call.
    EXPECT_TRUE(timed.IsRoutineRunning("Fire"));
    // Passes tick 10, when the cancelled call would have come, and lets the routine of the same
    // name resume twice.
    RunTicks(world, 20);
    EXPECT_TRUE(timed.called.empty());
    EXPECT_EQ(timed.resumed, (Ticks{10, 20}));
}

TEST(SchedulerTest, DeactivatingTheObjectOrAnAncestorEndsItsRoutines) {
    for (const bool deactivate_parent : {false, true}) {
        SCOPED_TRACE(deactivate_parent ? "parent" : "object itself");
        World world;
        SceneObject& parent = world.CreateObject("parent");
        SceneObject& object = parent.AddChild("timed");
        auto& timed = object.AddComponent<Timed>();
        timed.StartRoutine("repeat", timed.Repeat(0.2f));
        // Fifteen ticks take in the resume at tick 10 and end halfway through the next wait.
        RunTicks(world, 15);
        (deactivate_parent ? parent : object).SetActive(false);
        EXPECT_FALSE(timed.IsRoutineRunning("repeat"));
        RunTicks(world, 20);
        // Coming back does not revive a routine that deactivation ended.
        (deactivate_parent ? parent : object).SetActive(true);
        RunTicks(world, 20);
        EXPECT_EQ(timed.resumed, Ticks{10});
        EXPECT_EQ(world.scheduler().routine_count(), 0u);
    }
}

TEST(SchedulerTest, DestroyingTheObjectEndsItsRoutinesAndCalls) {
    World world;
    auto& timed = world.CreateObject("timed").AddComponent<Timed>();
    timed.StartRoutine("repeat", timed.Repeat(0.2f));
    timed.Invoke("Fire", 0.4);
    auto& witness = world.CreateObject("witness").AddComponent<Timed>();
    witness.StartRoutine("repeat", witness.Repeat(0.2f));
    RunTicks(world, 5);
    // At tick 5 neither the wait due at tick 10 nor the call due at tick 20 has run out. From here
    // on the checks go through the world and the witness, not through the destroyed behaviour.
    world.Destroy(timed.object());
    RunTicks(world, 30);
    EXPECT_EQ(world.Find("timed"), nullptr);
    EXPECT_EQ(world.scheduler().routine_count(), 1u);
    EXPECT_EQ(witness.resumed, (Ticks{10, 20, 30}));
}

TEST(SchedulerTest, StartingARoutineOnAnInactiveObjectDoesNothing) {
    World world;
    SceneObject& object = world.CreateObject("timed");
    auto& timed = object.AddComponent<Timed>();
    object.SetActive(false);
#ifdef NDEBUG
    timed.StartRoutine("repeat", timed.Repeat(0.2f));
    // Calling Repeat merely creates the routine; its body waits for StartRoutine to run it, so a
    // refused start leaves entered at zero.
    EXPECT_EQ(timed.entered, 0);
    EXPECT_FALSE(timed.IsRoutineRunning("repeat"));
    object.SetActive(true);
    RunTicks(world, 20);
    EXPECT_TRUE(timed.resumed.empty());
#else
    // A scene fault: debug builds stop at once.
    EXPECT_DEATH(timed.StartRoutine("repeat", timed.Repeat(0.2f)), "inactive object");
#endif
}

}  // namespace
}  // namespace loopline
