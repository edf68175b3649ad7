/*
 * Drives the scene world with small probe behaviours and compares what they log, or what they saw,
 * with an exact expectation. Tick gives one FixedUpdate pass and then one Update pass; tests that
 * must look between the two call Step and Frame themselves. Probes that act at a chosen moment
 * compare step_count() with a number set by the test, so the action lands in a known step or
 * frame. Logs are cleared between phases so that each comparison covers one stretch of time only.
 */
#include "platform/World.h"

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/Behaviour.h"
#include "platform/Collider.h"
#include "platform/SceneObject.h"
#include "support/Recorder.h"

namespace loopline {
namespace {

using test_support::AddRecorded;
using test_support::LinesOf;
using test_support::Log;
using test_support::Recorder;

/// Holds references into and out of its template, as the scene's wired fields do.
class Linker final : public Cloneable<Linker, Behaviour> {
  public:
    SceneObject* inside = nullptr;
    // Points outside the copied subtree, so a spawn must leave it unchanged.
    SceneObject* outside = nullptr;
    // A reference to a component, where the other two refer to objects, so the map is tried on
    // both kinds.
    Recorder* peer = nullptr;
    /// Whether Awake found the fields already fixed up (a spawner talks to its copy at once).
    bool awake_saw_copy = false;

    // A null check alone would miss a field that was never remapped: it would still point to the
    // template's child, whose parent is the template and not this object.
    void Awake() override { awake_saw_copy = inside != nullptr && inside->parent() == &object(); }
    // Hands over every reference without asking where it points. The map changes only those whose
    // targets were copied, so a new reference field needs a line here.
    void RemapReferences(const CloneMap& map) override {
        map.Remap(inside);
        map.Remap(outside);
        map.Remap(peer);
    }
};

/// Destroys another object from inside a step and notes what the scene looked like just after.
class Destroyer final : public Cloneable<Destroyer, Behaviour> {
  public:
    std::string victim;
    // Compared inside the step, where the count already includes the running step: after two
    // ticks, the next FixedUpdate reads 3.
    std::uint64_t at_step = 0;
    bool victim_found_after_destroy = false;

    void FixedUpdate() override {
        if (world().step_count() != at_step) return;
        SceneObject* target = world().Find(victim);
        // A failed ASSERT leaves only this hook, not the test. The flag then stays false and the
        // test's own check fails too.
        ASSERT_NE(target, nullptr);
        world().Destroy(*target);
        // Must be noted here, because by the time Step returns the victim is gone and the test can
        // no longer see this moment.
        victim_found_after_destroy = world().Find(victim) == target;
    }
};

/// Switches another object on or off in its Update, in the frame the test names.
class Switcher final : public Cloneable<Switcher, Behaviour> {
  public:
    SceneObject* target = nullptr;
    std::uint64_t at_step = 0;
    bool to = true;

    void Update() override {
        // The null check lets the switcher run through the warm-up ticks before the test has set
        // its target.
        if (world().step_count() == at_step && target != nullptr) target->SetActive(to);
    }
};

/// Notes its Updates and sleeps after each, until something wakes it.
class Napper final : public Cloneable<Napper, Behaviour> {
  public:
    Log* log = nullptr;

    // Uses the log unchecked, so a test must set it before the first tick.
    void Update() override {
        log->push_back(object().name() + " Update");
        SleepUpdates();
    }
    void Wake() { WakeUpdates(); }
};

/// Wakes a napper in its Update, in the frame the test names.
class Waker final : public Cloneable<Waker, Behaviour> {
  public:
    // Followed only when the count matches at_step. With at_step left at 0 the warm-up ticks,
    // which count from 1, never touch the null pointer.
    Napper* napper = nullptr;
    std::uint64_t at_step = 0;

    void Update() override {
        if (world().step_count() == at_step) napper->Wake();
    }
};

/// Draws in its Update only while something reads the looks.
class Drawer final : public Cloneable<Drawer, Behaviour> {
  public:
    Log* log = nullptr;

    void Update() override {
        if (LooksUnread()) return;
        log->push_back("draw");
    }
};

// Each phase finishes for every object before the next phase begins, so a Start may rely on every
// Awake of the same tick. The second tick shows that Awake and Start do not repeat.
TEST(WorldTest, LifecycleRunsAwakeThenStartThenStepThenFrameInSceneOrder) {
    World world;
    Log log;
    for (const char* name : {"a", "b", "c"})
        AddRecorded(world.CreateObject(name), log);
    world.Tick();
    EXPECT_EQ(
        log, (Log{"a Awake", "b Awake", "c Awake", "a Start", "b Start", "c Start", "a FixedUpdate",
                  "b FixedUpdate", "c FixedUpdate", "a Update", "b Update", "c Update"}));
    log.clear();
    world.Tick();
    EXPECT_EQ(log, (Log{"a FixedUpdate", "b FixedUpdate", "c FixedUpdate", "a Update", "b Update",
                        "c Update"}));
}

// Being switched off directly and being under a switched-off parent must have the same effect.
TEST(WorldTest, InactiveObjectsGetNoHooksUntilActivated) {
    struct Case {
        const char* name;
        bool deactivate_parent;
    };
    for (const Case c : {Case{"object inactive", false}, Case{"parent inactive", true}}) {
        SCOPED_TRACE(c.name);
        World world;
        Log log;
        SceneObject& parent = world.CreateObject("parent");
        SceneObject& object = parent.AddChild("sleeper");
        // The recorder is added while its object is still active, so the empty log below also
        // shows that adding a component does not run Awake at once.
        auto& sleeper = AddRecorded(object, log);
        (c.deactivate_parent ? parent : object).SetActive(false);
        for (int i = 0; i < 3; ++i)
            world.Tick();
        world.Pause(true);
        EXPECT_TRUE(log.empty());
        EXPECT_FALSE(sleeper.awoken());

        (c.deactivate_parent ? parent : object).SetActive(true);
        // The world is still paused here, yet Tick runs all the phases. The new arrival also gets
        // no late Pause line.
        world.Tick();
        EXPECT_EQ(log,
                  (Log{"sleeper Awake", "sleeper Start", "sleeper FixedUpdate", "sleeper Update"}));
    }
}

TEST(WorldTest, SpawnCopiesTheSubtreeAndRemapsReferencesIntoIt) {
    World world;
    Log log;
    SceneObject& outside = world.CreateObject("outside");
    SceneObject& holder = world.CreateObject("holder");
    SceneObject& original = world.CreateObject("Car");
    original.set_tag("Wagon");
    original.SetLocalPosition({1, 2, 3});
    SceneObject& seat = original.AddChild("Seat");
    seat.set_tag("Seat");
    seat.AddComponent<BoxCollider>(glm::vec3(1, 2, 3)).is_trigger = true;
    SceneObject& hidden = original.AddChild("Hidden");
    hidden.SetActive(false);
    auto& recorder = AddRecorded(hidden.AddChild("Figure"), log);
    auto& linker = original.AddComponent<Linker>();
    linker.inside = &seat;
    linker.outside = &outside;
    linker.peer = &recorder;
    // Wakes the template first, so the copy is taken from a behaviour that has already been
    // through Awake.
    world.Tick();

    SceneObject& copy = world.Spawn(original, &holder);
    ASSERT_EQ(holder.child_count(), 1u);
    EXPECT_EQ(holder.child(0), &copy);
    EXPECT_NE(&copy, &original);
    EXPECT_EQ(copy.name(), "Car");
    EXPECT_EQ(copy.tag(), "Wagon");
    EXPECT_EQ(copy.local_position(), glm::vec3(1, 2, 3));
    ASSERT_EQ(copy.child_count(), 2u);
    SceneObject& seat_copy = *copy.child(0);
    SceneObject& hidden_copy = *copy.child(1);
    EXPECT_EQ(seat_copy.name(), "Seat");
    EXPECT_EQ(seat_copy.tag(), "Seat");
    EXPECT_EQ(hidden_copy.name(), "Hidden");
    EXPECT_FALSE(hidden_copy.active_self());
    ASSERT_EQ(hidden_copy.child_count(), 1u);
    // The object's own switch is copied as it was; the state in the hierarchy follows from the
    // inactive parent.
    EXPECT_TRUE(hidden_copy.child(0)->active_self());
    EXPECT_FALSE(hidden_copy.child(0)->active_in_hierarchy());

    auto* box = seat_copy.GetComponent<BoxCollider>();
    ASSERT_NE(box, nullptr);
    EXPECT_NE(box, seat.GetComponent<BoxCollider>());
    EXPECT_TRUE(box->is_trigger);
    EXPECT_EQ(box->size, glm::vec3(1, 2, 3));

    auto* linker_copy = copy.GetComponent<Linker>();
    ASSERT_NE(linker_copy, nullptr);
    EXPECT_EQ(linker_copy->inside, &seat_copy);
    EXPECT_EQ(linker_copy->outside, &outside);
    EXPECT_EQ(linker_copy->peer, hidden_copy.child(0)->GetComponent<Recorder>());
    // Without this, the comparison above would also pass if both sides were null.
    EXPECT_NE(linker_copy->peer, nullptr);
    // No tick has run since Spawn, so Awake ran inside it, after the references were remapped.
    EXPECT_TRUE(linker_copy->awoken());
    EXPECT_TRUE(linker_copy->awake_saw_copy);
    // The template is left as it was.
    EXPECT_EQ(linker.inside, &seat);
    EXPECT_EQ(linker.peer, &recorder);

    // The copied recorder sleeps under its inactive parent until that is switched on.
    log.clear();
    world.Tick();
    EXPECT_TRUE(log.empty());
    // Only the copy's parent is switched on. The template's recorder has the same name, so if it
    // woke too, its lines would show up here as duplicates.
    hidden_copy.SetActive(true);
    world.Tick();
    EXPECT_EQ(log, (Log{"Figure Awake", "Figure Start", "Figure FixedUpdate", "Figure Update"}));
}

TEST(WorldTest, DestroyIsDeferredToTheEndOfTheStep) {
    World world;
    Log log;
    auto& destroyer = world.CreateObject("destroyer").AddComponent<Destroyer>();
    destroyer.victim = "victim";
    destroyer.at_step = 3;
    SceneObject& victim = world.CreateObject("victim");
    AddRecorded(victim, log);
    AddRecorded(victim.AddChild("child"), log);
    const std::size_t objects_before = world.CountObjects();
    for (int i = 0; i < 2; ++i)
        world.Tick();

    // Step rather than Tick, so the checks see the scene before any frame has run. The count falls
    // from 3 to 1: the victim takes its child along.
    world.Step();
    EXPECT_TRUE(destroyer.victim_found_after_destroy);
    EXPECT_EQ(world.Find("victim"), nullptr);
    EXPECT_EQ(world.Find("child"), nullptr);
    EXPECT_EQ(world.CountObjects(), objects_before - 2);
    log.clear();
    world.Frame();
    for (int i = 0; i < 5; ++i)
        world.Tick();
    world.Pause(true);
    // The message is built only when the check fails, so front() is not called on an empty log.
    EXPECT_TRUE(log.empty()) << log.front();
}

TEST(WorldTest, ADestroyedChildLeavesItsParentAndTheLaterSiblingsMoveUp) {
    // The game reaches children by position, so a child that only looks destroyed would shift
    // every index after it.
    World world;
    Log log;
    SceneObject& parent = world.CreateObject("parent");
    SceneObject& first = parent.AddChild("first");
    SceneObject& doomed = parent.AddChild("doomed");
    AddRecorded(doomed.AddChild("grandchild"), log).record_updates = true;
    SceneObject& last = parent.AddChild("last");
    world.Tick();
    const std::size_t objects_before = world.CountObjects();

    world.Destroy(doomed);
    world.Tick();
    // The tick before this carries out the destruction, so any line logged after it would come
    // from a grandchild that still gets hooks.
    log.clear();
    world.Tick();

    ASSERT_EQ(parent.child_count(), 2u);
    EXPECT_EQ(parent.child(0), &first);
    EXPECT_EQ(parent.child(1), &last);
    EXPECT_EQ(world.Find("doomed"), nullptr);
    EXPECT_EQ(world.Find("parent/doomed"), nullptr);
    EXPECT_EQ(world.Find("grandchild"), nullptr);
    EXPECT_EQ(world.CountObjects(), objects_before - 2);
    EXPECT_TRUE(log.empty()) << log.front();
}

TEST(WorldTest, DestroyingAParentAndItsChildTogetherRemovesBothOnce) {
    World world;
    SceneObject& parent = world.CreateObject("parent");
    SceneObject& child = parent.AddChild("child");
    child.AddComponent<SphereCollider>(1.0f);
    world.Tick();
    // The child is queued before its parent, and the parent twice. The references stay usable
    // between the calls because removal waits for the tick.
    world.Destroy(child);
    world.Destroy(parent);
    world.Destroy(parent);
    world.Tick();
    EXPECT_EQ(world.CountObjects(), 0u);
    EXPECT_EQ(world.collision().collider_count(), 0u);
}

TEST(WorldTest, ObjectsMadeWhileRunningStartBeforeTheirFirstStep) {
    World world;
    Log log;
    world.Tick();
    auto& late = AddRecorded(world.CreateObject("late"), log);
    EXPECT_FALSE(late.started());
    // One step brings all three hooks; there is no Update because no frame has run.
    world.Step();
    EXPECT_EQ(log, (Log{"late Awake", "late Start", "late FixedUpdate"}));
}

TEST(WorldTest, FindTakesANameOrAPathOfNames) {
    World world;
    SceneObject& a = world.CreateObject("A");
    SceneObject& a_b = a.AddChild("B");
    SceneObject& a_b_c = a_b.AddChild("C");
    SceneObject& a_c = a.AddChild("C");
    SceneObject& d = world.CreateObject("D");
    SceneObject& d_c = d.AddChild("C");
    struct Case {
        const char* query;
        SceneObject* expected;
    };
    // A single name is searched at any depth, depth first: "C" gives the one under A/B before A's
    // own child. A path must start at a root, so "B/C" finds nothing although B has a child C.
    const Case cases[] = {
        {"A", &a},     {"B", &a_b}, {"C", &a_b_c},    {"A/C", &a_c},    {"A/B/C", &a_b_c},
        {"D/C", &d_c}, {"D", &d},   {"B/C", nullptr}, {"A/D", nullptr}, {"X", nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(world.Find(c.query), c.expected) << c.query;
    EXPECT_EQ(world.CountObjects(), 6u);
}

TEST(WorldTest, PauseReachesAwakeActiveBehaviours) {
    World world;
    Log log;
    AddRecorded(world.CreateObject("awake"), log);
    SceneObject& off = world.CreateObject("off");
    AddRecorded(off, log);
    // Switched off before the first tick, so it never wakes and Pause has to pass it by.
    off.SetActive(false);
    world.Tick();
    world.Pause(true);
    world.Pause(false);
    EXPECT_EQ(LinesOf(log, "awake"), (Log{"awake Awake", "awake Start", "awake FixedUpdate",
                                          "awake Update", "awake Pause", "awake Resume"}));
    EXPECT_TRUE(LinesOf(log, "off").empty());
}

TEST(WorldTest, AnUpdateThatSwitchesALaterObjectDecidesItsUpdateInTheSameFrame) {
    struct Case {
        const char* name;
        bool start_active;
        bool to;
        Log expected;
    };
    const Case cases[] = {
        {"switched on", false, true, {"later Update"}},
        {"switched off", true, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World world;
        Log log;
        auto& switcher = world.CreateObject("switcher").AddComponent<Switcher>();
        SceneObject& later = world.CreateObject("later");
        AddRecorded(later, log);
        // Lets the later object wake and start while active, so the frame under test can add
        // nothing but an Update.
        world.Tick();
        later.SetActive(c.start_active);
        world.Tick();
        switcher.target = &later;
        switcher.at_step = world.step_count() + 1;
        switcher.to = c.to;
        log.clear();
        // Needed to bring the count to at_step: after two ticks it is 2, at_step is 3, and this
        // step makes them equal for the Frame below. The step's own lines are then dropped.
        world.Step();
        log.clear();
        world.Frame();
        EXPECT_EQ(log, c.expected);
    }
}

TEST(WorldTest, ASleepingUpdateIsSkippedUntilWokenEvenInTheFrameThatWakesIt) {
    World world;
    Log log;
    // Creation order is update order, so this one has had its turn when the waker runs and the one
    // created last has not.
    auto& before = world.CreateObject("before").AddComponent<Napper>();
    auto& waker = world.CreateObject("waker").AddComponent<Waker>();
    auto& after = world.CreateObject("after").AddComponent<Napper>();
    before.log = &log;
    after.log = &log;
    world.Tick();
    EXPECT_EQ(log, (Log{"before Update", "after Update"}));
    log.clear();
    world.Tick();
    EXPECT_TRUE(log.empty()) << "both sleep";

    // Woken in a frame, the later one updates in that frame, the earlier one in the next.
    for (Napper* napper : {&after, &before}) {
        waker.napper = napper;
        waker.at_step = world.step_count() + 1;
        world.Tick();
        const Log woken_now = napper == &after ? Log{"after Update"} : Log{};
        EXPECT_EQ(log, woken_now);
        log.clear();
        // The count has moved past at_step, so the waker does nothing now and any line comes from
        // the earlier wake.
        world.Tick();
        const Log woken_next = napper == &after ? Log{} : Log{"before Update"};
        EXPECT_EQ(log, woken_next);
        log.clear();
    }
}

TEST(WorldTest, ADrawingUpdateWaitsWhileNothingReadsTheLooks) {
    World world;
    Log log;
    world.CreateObject("drawer").AddComponent<Drawer>().log = &log;
    world.Tick();
    EXPECT_EQ(log, (Log{"draw"}));
    world.set_looks_read(false);
    for (int i = 0; i < 3; ++i)
        world.Tick();
    EXPECT_EQ(log, (Log{"draw"}));
    world.set_looks_read(true);
    // One draw comes back, not four: the frames that were skipped are not made up for.
    world.Tick();
    EXPECT_EQ(log, (Log{"draw", "draw"}));
}

}  // namespace
}  // namespace loopline
