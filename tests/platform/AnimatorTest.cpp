/*
 * Checks, one world tick at a time, that an animator plays clips, calls a clip's end operation on
 * its own object and shows or hides objects by flag. Each test builds a Fixture, pushes clips
 * straight into the animator's list, advances the world and reads the outcome from a log that a
 * Recorder on the same object fills. The expected "@n" stamps rest on fifty steps to a second, so
 * a 0.2 s clip at speed 1 ends ten ticks after it starts.
 */
#include "platform/Animator.h"

#include <gtest/gtest.h>

#include "platform/SceneObject.h"
#include "platform/World.h"
#include "support/Recorder.h"

namespace loopline {
namespace {

using test_support::LinesOf;
using test_support::Log;
using test_support::Recorder;

struct Fixture {
    World world;
    Log log;
    // Members initialise in the order they are declared, so the world and the log must stay above
    // the object and components built from them.
    SceneObject& object = world.CreateObject("Spot");
    Recorder& recorder = object.AddComponent<Recorder>(log, "Spot");
    Animator& animator = object.AddComponent<Animator>();

    Fixture() {
        recorder.record_updates = false;
        recorder.stamp = true;
        recorder.only_operation = "EndAnim";
    }
    void Ticks(int count) {
        for (int i = 0; i < count; ++i)
            world.Tick();
    }
    Log Calls() const {
        // Filtered anew from the log at each call, so lifecycle lines such as Awake and Start do
        // not upset the comparisons.
        Log calls;
        for (const std::string& line : LinesOf(log, "Spot"))
            if (line.find(" Call ") != std::string::npos) calls.push_back(line);
        return calls;
    }
};

TEST(AnimatorTest, EndEventCallsTheOperationAfterLengthOverSpeed) {
    struct Case {
        float length;
        float speed;
        int expected_tick;
    };
    // The end tick is length / speed * 50: 0.7 s at speed 1.4 lasts 0.5 s, which is 25 ticks.
    for (const Case c : {Case{1.0f, 1.0f, 50}, Case{1.0f, 2.0f, 25}, Case{1.0f, 0.5f, 100},
                         Case{0.3f, 1.0f, 15}, Case{2.0f, 1.0f, 100}, Case{0.7f, 1.4f, 25}}) {
        SCOPED_TRACE(testing::Message() << c.length << " s at speed " << c.speed);
        Fixture f;
        f.animator.speed = c.speed;
        f.animator.clips.push_back({"Idle", "", true, c.length, "EndAnim"});
        f.Ticks(c.expected_tick - 1);
        // The streamed front() is evaluated only when the expectation fails, and then the list has
        // an entry.
        EXPECT_TRUE(f.Calls().empty()) << f.Calls().front();
        f.Ticks(1);
        EXPECT_EQ(f.Calls(), Log{"Spot Call EndAnim @" + std::to_string(c.expected_tick)});
        // A clip without a loop plays once.
        f.Ticks(2 * c.expected_tick);
        EXPECT_EQ(f.Calls().size(), 1u);
        EXPECT_LT(f.animator.ClipTime("Idle"), 0.0f);
    }
}

TEST(AnimatorTest, FlagStartsItsClip) {
    Fixture f;
    // An unset flag reads false, so this clip, which waits for true, stays unstarted and its time
    // stays negative.
    f.animator.clips.push_back({"Open", "IsOpen", true, 0.2f, "EndAnim"});
    f.Ticks(20);
    EXPECT_TRUE(f.Calls().empty());
    EXPECT_LT(f.animator.ClipTime("Open"), 0.0f);
    f.animator.SetBool("IsOpen", true);
    EXPECT_TRUE(f.animator.GetBool("IsOpen"));
    // SetBool starts the clip itself, with no tick between: time 0 means playing, a negative time
    // means not. The end then falls on tick 20 + 10 = 30.
    EXPECT_EQ(f.animator.ClipTime("Open"), 0.0f);
    f.Ticks(10);
    EXPECT_EQ(f.Calls(), Log{"Spot Call EndAnim @30"});
    // Setting the same value again does not replay the clip.
    f.animator.SetBool("IsOpen", true);
    f.Ticks(20);
    EXPECT_EQ(f.Calls().size(), 1u);
}

TEST(AnimatorTest, DisabledOrInactiveAnimatorDoesNotAdvance) {
    for (const bool deactivate_object : {false, true}) {
        SCOPED_TRACE(deactivate_object ? "object inactive" : "animator disabled");
        Fixture f;
        f.animator.clips.push_back({"Idle", "", true, 0.2f, "EndAnim"});
        f.Ticks(5);
        const float played = f.animator.ClipTime("Idle");
        EXPECT_NEAR(played, 0.1f, 1e-5f);
        if (deactivate_object) {
            f.object.SetActive(false);
        } else {
            f.animator.enabled = false;
        }
        // The stamp counts these ticks but the clip does not, so it ends at 5 + 50 + 5 = 60. A
        // clip that restarted on resuming would end at 65.
        f.Ticks(50);
        EXPECT_EQ(f.animator.ClipTime("Idle"), played);
        EXPECT_TRUE(f.Calls().empty());
        if (deactivate_object) {
            f.object.SetActive(true);
        } else {
            f.animator.enabled = true;
        }
        f.Ticks(5);
        EXPECT_EQ(f.Calls(), Log{"Spot Call EndAnim @60"});
    }
}

TEST(AnimatorTest, EndEventReachesOnlyBehavioursOnTheSameObject) {
    Fixture f;
    Log elsewhere;
    SceneObject& other = f.world.CreateObject("Other");
    // With no only_operation set, this recorder would take any operation, so a stray EndAnim would
    // show in its log.
    other.AddComponent<Recorder>(elsewhere, "Other").record_updates = false;
    SceneObject& child = f.object.AddChild("Child");
    child.AddComponent<Recorder>(elsewhere, "Child").record_updates = false;
    f.animator.clips.push_back({"Idle", "", true, 0.1f, "EndAnim"});
    f.Ticks(10);
    EXPECT_EQ(f.Calls(), Log{"Spot Call EndAnim @5"});
    for (const std::string& line : elsewhere)
        EXPECT_EQ(line.find("Call"), std::string::npos) << line;
}

// A state's object follows the flag at once, from start-up on, and a spawned copy's machine
// switches the copy's own object, never the template's.
TEST(AnimatorTest, AnObjectOfOneStateFollowsTheFlagAtOnceAlsoInACopy) {
    Fixture f;
    SceneObject& off_state = f.object.AddChild("ShownWhileOff");
    f.animator.shown_objects.push_back({"Active", false, &off_state});
    // Puts the object at odds with its flag, which the next tick must correct without a SetBool.
    off_state.SetActive(false);
    f.Ticks(1);
    EXPECT_TRUE(off_state.active_self()) << "an absent flag reads false";
    f.animator.SetBool("Active", true);
    EXPECT_FALSE(off_state.active_self()) << "no frame later";
    f.animator.SetBool("Active", false);
    EXPECT_TRUE(off_state.active_self());

    // Raising the template's flag hides its object. Were the copy's entry still pointing there,
    // lowering the copy's flag would show the template's object and fail the last expectation.
    f.animator.SetBool("Active", true);
    SceneObject& copy = f.world.Spawn(f.object);
    auto* copied = copy.GetComponent<Animator>();
    ASSERT_NE(copied, nullptr);
    ASSERT_EQ(copied->shown_objects.size(), 1u);
    EXPECT_EQ(copied->shown_objects[0].object, copy.child(0));
    copied->SetBool("Active", false);
    EXPECT_TRUE(copy.child(0)->active_self());
    EXPECT_FALSE(off_state.active_self()) << "the template's object stays as its flag says";
}

}  // namespace
}  // namespace loopline
