/*
 * Follows a single passenger from MovePogruzka through the hop to the landing and what comes after
 * it, with no wagon and no game controller. FlightScene spawns a copy of a template and sends it
 * toward an inactive target 10 units away. Horizontal movement chases the target at a speed fixed
 * at launch, while a separate vertical offset on the body decides when the passenger lands. A
 * boarding passenger then shows the target and disappears; an alighting one leaves a money effect,
 * walks on, sinks and removes itself.
 */
#include "passengers/PasajirController_SC.h"

#include <gtest/gtest.h>

#include "passengers/PassengerFixture.h"
#include "platform/Animator.h"

namespace loopline {
namespace {

using testing::CountRoots;
using testing::FlyingPassengers;
using testing::TickFor;

struct FlightScene {
    explicit FlightScene(FlightSettings settings = {}) {
        templates = BuildPassengerTemplates(world, settings);
        target = &world.CreateObject("Target");
        // Ten units at the default Speed of 0.1 make one unit per step, which keeps the expected
        // positions easy to work out.
        target->SetPosition({10.0f, 0.0f, 0.0f});
        // Starts hidden, so a landing that shows the target can be told from one that does not.
        target->SetActive(false);
    }
    // Types count from 1 and templates from 0, so type must be at least 1. The returned reference
    // dies with the copy: after a boarding flight lands, check the target or the scene instead.
    PasajirController_SC& Launch(bool boarding, bool vip = false, int type = 1) {
        SceneObject& copy = world.Spawn(*templates.passengers[static_cast<std::size_t>(type - 1)]);
        auto& flight = *copy.GetComponent<PasajirController_SC>();
        flight.MovePogruzka(glm::vec3(0.0f), target, boarding, vip);
        return flight;
    }
    World world;
    PassengerTemplates templates;
    SceneObject* target = nullptr;
};

TEST(PasajirFlightTest, LaunchAimsAtTheTargetWithASpeedFixedByTheStartDistance) {
    FlightScene s;
    // Turned away from the default so that a passenger keeping its own rotation would fail the
    // alignment check.
    s.target->SetRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));
    PasajirController_SC& flight = s.Launch(true);
    EXPECT_TRUE(flight.Moove);
    EXPECT_TRUE(flight.Pogruzka);
    EXPECT_EQ(flight.EndPosition, s.target);
    EXPECT_EQ(flight.DisableObject, s.target);
    EXPECT_FLOAT_EQ(flight.RealSpeed, 10.0f * 0.1f);
    EXPECT_EQ(flight.MyTransform->position(), glm::vec3(0.0f));
    // A quaternion and its negative describe the same rotation, hence the absolute value.
    const float alignment = std::abs(glm::dot(flight.object().rotation(), s.target->rotation()));
    EXPECT_NEAR(alignment, 1.0f, 1e-5f);
}

// RealSpeed equals the whole distance here, 10 units. The exact comparison also shows that the
// step ends on the target without passing it.
TEST(PasajirFlightTest, SpeedOneReachesTheTargetInTheFirstStep) {
    FlightScene s(FlightSettings{.Speed = 1.0f});
    PasajirController_SC& flight = s.Launch(true);
    s.world.Step();
    EXPECT_EQ(flight.MyTransform->position(), s.target->position());
}

TEST(PasajirFlightTest, TheMovingTargetIsFollowedAtTheLaunchSpeed) {
    FlightScene s;
    PasajirController_SC& flight = s.Launch(true);
    s.world.Step();
    EXPECT_NEAR(glm::distance(flight.MyTransform->position(), glm::vec3(1, 0, 0)), 0.0f, 1e-5f);
    // The target is now 5 units away. A speed worked out again from that distance would be 0.5, so
    // moving a full unit proves that the launch speed is kept.
    s.target->SetPosition({1.0f, 0.0f, 5.0f});
    s.world.Step();
    // One launch-speed step of 1 unit, toward where the target is now.
    EXPECT_NEAR(flight.MyTransform->position().x, 1.0f, 1e-5f);
    EXPECT_NEAR(flight.MyTransform->position().z, 1.0f, 1e-5f);
}

TEST(PasajirFlightTest, HopRisesAndFallsUnderGravityAndBoardingLandsOnTheSeat) {
    FlightScene s;
    PasajirController_SC& flight = s.Launch(true);
    SceneObject* body = flight.Y_Transform;
    ASSERT_NE(body, nullptr);
    // The body pointer must be remapped when the template is copied; otherwise the flight would
    // move the template's body.
    ASSERT_NE(body, s.templates.passengers[0]->child(0)) << "points into the copy";
    // Offset after k steps: 0.5 k - 0.125 k (k - 1) / 2, landing at the first negative one.
    for (int k = 1; k <= 9; ++k) {
        s.world.Step();
        // Each step adds the speed first and then lowers it by gravity. Step 9 gives 4.5 - 4.5 =
        // 0, which is not yet a landing; step 10 gives 5 - 5.625 = -0.625, which is.
        const float expected = 0.5f * k - 0.125f * k * (k - 1) / 2.0f;
        EXPECT_FLOAT_EQ(body->local_position().y, expected) << "step " << k;
        EXPECT_FALSE(s.target->active_self());
    }
    EXPECT_EQ(FlyingPassengers(s.world).size(), 1u);
    s.world.Step();
    EXPECT_TRUE(s.target->active_self());
    EXPECT_TRUE(FlyingPassengers(s.world).empty()) << "gone in the landing step";
    EXPECT_EQ(s.world.haptics().ticks(), 0) << "no game controller, no tick";
}

// Each case names the effect it expects and the one that must not appear, so a landing that spawns
// both fails too.
struct MoneyCase {
    const char* name;
    bool vip;
    const char* effect;
    const char* other;
};

class AlightingLandingTest : public ::testing::TestWithParam<MoneyCase> {};

TEST_P(AlightingLandingTest, LandingBurstsTheWagonsMoneyEffectAndWalksAway) {
    const MoneyCase& c = GetParam();
    FlightScene s;
    PasajirController_SC& flight = s.Launch(false, c.vip);
    // Ten steps reach the landing of the default hop, so the checks below see the passenger just
    // as it turns from flying to walking.
    TickFor(s.world, 10);
    EXPECT_FALSE(flight.Moove);
    EXPECT_TRUE(flight.MooveForward);
    EXPECT_TRUE(flight.MyAnimator->GetBool("Moove"));
    EXPECT_TRUE(flight.MyParentAnim->GetBool("BounseBool"));
    EXPECT_FALSE(s.target->active_self()) << "a drop-off spot is never shown by a landing";
    EXPECT_EQ(CountRoots(s.world, c.effect), 1);
    EXPECT_EQ(CountRoots(s.world, c.other), 0);
    // The burst removes itself at the end of its clip, the passenger once it has sunk.
    s.world.RunFor(30.0);
    // The passenger has removed itself by now, so flight must not be used from here on.
    EXPECT_EQ(CountRoots(s.world, c.effect), 0);
    EXPECT_TRUE(FlyingPassengers(s.world).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Wagons, AlightingLandingTest,
    ::testing::Values(MoneyCase{"Ordinary", false, "Money_Effect", "Money_Effect_Vip"},
                      MoneyCase{"Vip", true, "Money_Effect_Vip", "Money_Effect"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PasajirFlightTest, WalkingSinksAfterTheDelayAndGoesBelowMinusFifteen) {
    // No upward speed and gravity 1: the body lands at -1 on the second step.
    FlightScene s(FlightSettings{.Speed = 1.0f,
                                 .MooveSpeed = 0.5f,
                                 .Start_Speed_Y_Down = 0.0f,
                                 .Gravity = 1.0f,
                                 .Zaderjka = 3.0f,
                                 .DownForse = 7.0f / 2.0f});
    PasajirController_SC& flight = s.Launch(false);
    s.world.Step();
    // The first step adds a speed of 0 and leaves the speed at -1; the second moves the body to
    // -1, below zero, and lands it.
    s.world.Step();
    ASSERT_TRUE(flight.MooveForward);
    ASSERT_FLOAT_EQ(flight.Y_Transform->local_position().y, -1.0f);
    const glm::vec3 landed = flight.MyTransform->position();
    // Zaderjka is 3, so for three walking steps the passenger moves forward without sinking.
    for (int walk = 1; walk <= 3; ++walk) {
        s.world.Step();
        EXPECT_FLOAT_EQ(flight.Y_Transform->local_position().y, -1.0f) << "walk " << walk;
    }
    // Three steps at a MooveSpeed of 0.5 cover 1.5 units.
    EXPECT_NEAR(glm::distance(flight.MyTransform->position(), landed), 1.5f, 1e-4f);
    // Sinking from the fourth walking step: -4.5, -8, -11.5, then exactly -15 stays.
    for (float expected : {-4.5f, -8.0f, -11.5f, -15.0f}) {
        s.world.Step();
        // DownForse takes 3.5 off each step, and four steps from -1 end exactly on -15, which
        // tests the limit itself.
        EXPECT_FLOAT_EQ(flight.Y_Transform->local_position().y, expected);
        EXPECT_EQ(FlyingPassengers(s.world).size(), 1u);
    }
    // This step takes the body to -18.5. Removal needs a height strictly below -15, so it happens
    // now and not one step earlier.
    s.world.Step();
    EXPECT_TRUE(FlyingPassengers(s.world).empty());
}

// A copy that never got MovePogruzka must stay inert, since templates and fresh copies carry the
// same component.
TEST(PasajirFlightTest, PassengerWithNoFlightDoesNothing) {
    FlightScene s;
    SceneObject& copy = s.world.Spawn(*s.templates.passengers[2]);
    const glm::vec3 where = copy.position();
    TickFor(s.world, 50);
    EXPECT_EQ(copy.position(), where);
    EXPECT_EQ(copy.child(0)->local_position(), glm::vec3(0.0f));
    // FlyingPassengers counts passengers present in the scene, moving or not, so the idle copy is
    // included.
    EXPECT_EQ(FlyingPassengers(s.world).size(), 1u);
}

}  // namespace
}  // namespace loopline
