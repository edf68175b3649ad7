#include <gtest/gtest.h>

#include "platform/Animator.h"
#include "platform/ParticleEffect.h"
#include "platform/TrackPath.h"
#include "platform/World.h"
#include "scene/TrainBuilder.h"
#include "support/GameFixture.h"
#include "train/PathMoover.h"
#include "train/PlayerController.h"

namespace loopline {
namespace {

/// A square loop with the train on it and ground under the whole view.
struct TrainFixture : testing::GameFixture {
    explicit TrainFixture(SpeedSettings speed = {}) {
        AddTrack({{100, 0, 100}, {500, 0, 100}, {500, 0, 500}, {100, 0, 500}});
        AddTrain(testing::Driving(speed));
        AddView({300, 0, 300});
        world.Tick();
    }
    /// A press and a release, each dispatched in a frame with no physics step after it.
    void PressInFrame() {
        world.input().PointerPress(press_point);
        world.Frame();
    }
    void ReleaseInFrame() {
        world.input().PointerRelease(press_point);
        world.Frame();
    }
};

TEST(PlayerController, ReleaseLandsExactlyOnTheStoppedSpeed) {
    // Braking steps that do not divide the gap evenly still end exactly at -MinSpeed.
    struct Case {
        float min_speed, brake, start;
    } cases[] = {{0.05f, 0.03f, -1.0f}, {0.0f, 0.007f, -0.9f}, {0.3f, 0.11f, -1.2f}};
    for (const Case& c : cases) {
        TrainFixture f({c.start, 1.2f, c.min_speed, 0.01f, c.brake});
        f.player().RealSpeed = c.start;
        float previous = c.start;
        for (int i = 0; i < 400; ++i) {
            f.world.Step();
            EXPECT_GE(f.player().RealSpeed, previous);
            EXPECT_LE(f.player().RealSpeed, -c.min_speed);
            previous = f.player().RealSpeed;
        }
        EXPECT_EQ(f.player().RealSpeed, -c.min_speed);
    }
}

TEST(PlayerController, HeldThrottleClampsAtTopSpeedAndMovesOnlyBelowTheStoppedSpeed) {
    TrainFixture f({0.0f, 0.5f, 0.05f, 0.03f, 0.02f});
    // A start above the stopped speed becomes exactly the stopped speed after one released step.
    f.world.Step();
    EXPECT_EQ(f.player().RealSpeed, -0.05f);
    const float start_distance = f.train.locomotive_mover->DistanceTravelled;
    f.world.Step();
    EXPECT_EQ(f.train.locomotive_mover->DistanceTravelled, start_distance);
    EXPECT_EQ(f.train.wheels_animator->GetFloat("Speed"), 0.0f);

    f.PressInFrame();
    ASSERT_TRUE(f.player().moove_bool());
    f.world.Step();
    EXPECT_EQ(f.player().RealSpeed, -0.05f - 0.03f);
    EXPECT_EQ(f.train.locomotive_mover->DistanceTravelled, start_distance + 0.08f);
    EXPECT_EQ(f.train.wheels_animator->GetFloat("Speed"), 1.0f);
    for (int i = 0; i < 100; ++i)
        f.world.Step();
    EXPECT_EQ(f.player().RealSpeed, -0.5f);
}

TEST(PlayerController, PressAndReleaseStepsReachSteamFlagsAndShownWagonsOnly) {
    TrainFixture f;
    f.PressInFrame();
    EXPECT_TRUE(f.train.steam->isPlaying());
    EXPECT_TRUE(f.train.locomotive_animator->GetBool("Active"));
    EXPECT_TRUE(f.train.wagon_animators[0]->GetBool("Move"));
    // Wagons not yet bought get no "Move".
    EXPECT_FALSE(f.train.wagon_animators[3]->GetBool("Move"));
    EXPECT_FALSE(f.player().UpgradeClose);
    f.ReleaseInFrame();
    EXPECT_FALSE(f.player().moove_bool());
    EXPECT_FALSE(f.train.steam->isPlaying());
    EXPECT_FALSE(f.train.locomotive_animator->GetBool("Active"));
    EXPECT_FALSE(f.train.wagon_animators[0]->GetBool("Move"));
}

TEST(PlayerController, PressThatHitsNothingDoesNotDrive) {
    TrainFixture f;
    f.world.Destroy(*f.world.Find("Ground"));
    f.world.Tick();
    // Straight up from the camera: nothing there.
    f.train.player->MainCamera->object().SetRotation(
        glm::quatLookAtLH(glm::vec3(0, 1, 0), glm::vec3(0, 0, 1)));
    f.PressInFrame();
    EXPECT_FALSE(f.player().moove_bool());
    EXPECT_FALSE(f.train.steam->isPlaying());
}

TEST(PlayerController, MoveStopRunsTheReleaseSteps) {
    TrainFixture f;
    f.PressInFrame();
    f.player().MoveStop();
    EXPECT_FALSE(f.player().moove_bool());
    EXPECT_FALSE(f.train.steam->isPlaying());
}

}  // namespace
}  // namespace loopline
