/*
 * Runs small scene behaviours, each test in a world of its own with only the objects it needs.
 * Steps, ticks or simulated seconds move that world on, and the result is read back from a
 * rotation, an animator, a flag or the object itself. The animation tests depend on clip lengths:
 * the end of a clip fires its named event, which the behaviour on the same object answers.
 */
#include <gtest/gtest.h>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/Animator.h"
#include "platform/World.h"
#include "scene_behaviours/AnimRandomSpeed.h"
#include "scene_behaviours/DeativerSC.h"
#include "scene_behaviours/RotateSC.h"
#include "scene_behaviours/SceneSupport.h"
#include "scene_behaviours/SpotAnimSC.h"
#include "scene_behaviours/UI_Deativer.h"

namespace loopline {
namespace {

// The tilted parent separates the two possible axes: with 90 degrees about x, a turn about the
// world's y axis would appear as a local turn about z and miss the expected rotation.
TEST(RotateSC, TurnsAboutItsOwnAxesEveryStep) {
    World world;
    SceneObject& parent = world.CreateObject("Parent");
    parent.SetRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(1, 0, 0)));
    SceneObject& spinner = parent.AddChild("Spinner");
    auto& rotate = spinner.AddComponent<RotateSC>();
    rotate.Y_Speed = 2.0f;
    SceneObject& still = world.CreateObject("Still");
    still.AddComponent<RotateSC>();
    const glm::quat still_before = still.rotation();

    for (int i = 0; i < 10; ++i)
        world.Step();
    // Ten steps of 2 degrees about the object's own y axis.
    const glm::quat expected = glm::angleAxis(glm::radians(20.0f), glm::vec3(0, 1, 0));
    // A quaternion and its negative are the same rotation, so a dot product of -1 is as good a
    // match as 1.
    EXPECT_NEAR(glm::abs(glm::dot(spinner.local_rotation(), expected)), 1.0f, 1e-6f);
    EXPECT_EQ(still.rotation(), still_before);
}

TEST(AnimRandomSpeed, DrawsOneIndependentTempoPerObjectWithinBounds) {
    World world(WorldOptions{.seed = 7, .store = nullptr, .data_folder = {}});
    std::vector<Animator*> animators;
    for (int i = 0; i < 50; ++i) {
        SceneObject& o = world.CreateObject("Figure");
        animators.push_back(&o.AddComponent<Animator>());
        o.AddComponent<AnimRandomSpeed>();
    }
    world.Tick();
    std::vector<float> first;
    for (Animator* a : animators) {
        EXPECT_GE(a->speed, 0.5f);
        EXPECT_LE(a->speed, 1.5f);
        first.push_back(a->speed);
    }
    EXPECT_NE(first[0], first[1]);
    // Another second must leave the speeds alone, which shows that the draw is made once and not
    // on every frame.
    world.RunFor(1.0);
    for (std::size_t i = 0; i < animators.size(); ++i)
        EXPECT_EQ(animators[i]->speed, first[i]);
}

TEST(AnimationEndBehaviours, EventsLowerTheFlagDestroyAndHide) {
    World world;
    // A station purchase point's "no money" wobble: raised, then lowered by its clip's end.
    SceneObject& wobble = world.CreateObject("Wobble");
    auto& wobble_anim = wobble.AddComponent<Animator>();
    wobble_anim.clips.push_back({"Shake", "Active", true, 0.5f, "EndAnim"});
    wobble.AddComponent<SpotAnimSC>();
    // A money burst that removes itself when its clip ends.
    SceneObject& burst = world.CreateObject("Burst");
    auto& burst_anim = burst.AddComponent<Animator>();
    burst_anim.clips.push_back({"Fly", "", true, 1.0f, "DestroyVoid"});
    burst.AddComponent<DeativerSC>().MyAnimator = &burst_anim;
    SceneObject& panel = world.CreateObject("Panel");
    auto& panel_anim = panel.AddComponent<Animator>();
    panel_anim.clips.push_back({"Close", "Hide", true, 0.2f, "Disable"});
    panel.AddComponent<UI_Deativer>();

    world.Tick();
    wobble_anim.SetBool("Active", true);
    panel_anim.SetBool("Hide", true);
    // The checks sit between the clip ends at about 0.2, 0.5 and 1.0 seconds: at 0.4 only the
    // panel is done, at 0.6 the wobble too, and at 1.1 the burst.
    world.RunFor(0.4);
    EXPECT_TRUE(wobble_anim.GetBool("Active"));
    EXPECT_FALSE(panel.active_self());
    world.RunFor(0.2);
    EXPECT_FALSE(wobble_anim.GetBool("Active"));
    EXPECT_NE(world.Find("Burst"), nullptr);
    world.RunFor(0.5);
    EXPECT_EQ(world.Find("Burst"), nullptr);
}

TEST(DeativerSC, AnimatorDisabledFreezesTheAnimator) {
    World world;
    SceneObject& o = world.CreateObject("Effect");
    auto& animator = o.AddComponent<Animator>();
    animator.clips.push_back({"Fly", "", true, 0.5f, "DestroyVoid"});
    auto& deativer = o.AddComponent<DeativerSC>();
    deativer.MyAnimator = &animator;
    world.Tick();
    deativer.AnimatorDisabled();
    // Four times the clip's half second, so a running animator would have reached DestroyVoid and
    // the object would be gone.
    world.RunFor(2.0);
    EXPECT_FALSE(animator.enabled);
    EXPECT_NE(world.Find("Effect"), nullptr);
}

TEST(SceneSupport, ClearsItsCreateFlagOnTheNextFrame) {
    World world;
    auto& support = world.CreateObject("Support").AddComponent<SceneSupport>();
    // Raised before the first tick, so that single tick has to clear it.
    support.CreateBool = true;
    world.Tick();
    EXPECT_FALSE(support.CreateBool);
}

}  // namespace
}  // namespace loopline
