/*
 * Drives a train round a closed track and checks that the wagons keep their distances behind the
 * locomotive. A negative argument to MooveVoid drives forward, raising DistanceTravelled by its
 * size, and the move then sets the wagons from the locomotive's new distance. That distance keeps
 * growing past the loop length instead of wrapping.
 */
#include <gtest/gtest.h>

#include <glm/glm.hpp>

#include "platform/TrackPath.h"
#include "platform/World.h"
#include "scene/TrainBuilder.h"
#include "support/GameFixture.h"
#include "train/PathMoover.h"

namespace loopline {
namespace {

/// The train alone on a square loop.
struct MooverFixture : testing::GameFixture {
    MooverFixture() {
        AddTrack({{100, 0, 100}, {300, 0, 100}, {300, 0, 300}, {100, 0, 300}});
        AddTrain();
    }
};

TEST(PathMoover, FirstMoveSnapsEveryWagonToItsGap) {
    MooverFixture f;
    PathMoover& loco = *f.train.locomotive_mover;
    loco.MooveVoid(-0.5f);
    // The first wagon trails by 16.49 and each later one by 15 more, so the sixth is at 16.49 + 5
    // * 15 = 91.49.
    const float gaps[] = {16.49f, 31.49f, 46.49f, 61.49f, 76.49f, 91.49f};
    for (std::size_t k = 0; k < 6; ++k) {
        const PathMoover& wagon = *f.train.wagon_movers[k];
        EXPECT_NEAR(wagon.DistanceTravelled, loco.DistanceTravelled - gaps[k], 1e-3f) << k;
        // Hidden wagons are placed too.
        const glm::vec3 expected = f.path->PointAtDistance(wagon.DistanceTravelled);
        EXPECT_LT(glm::distance(f.train.wagons[k]->position(), expected), 1e-4f) << k;
    }
}

TEST(PathMoover, DrivingPastTheLoopLengthNeverJumps) {
    MooverFixture f;
    PathMoover& loco = *f.train.locomotive_mover;
    const float speed = 1.5f;
    glm::vec3 previous = f.train.locomotive->position();
    // Enough steps for about three and a half laps, so the path's start is crossed repeatedly; a
    // length of 800 would give 1866 steps.
    const int steps = static_cast<int>(3.5f * f.path->length() / speed);
    for (int i = 0; i < steps; ++i) {
        loco.MooveVoid(-speed);
        const glm::vec3 now = f.train.locomotive->position();
        ASSERT_LE(glm::distance(previous, now), speed * 1.01f) << "step " << i;
        previous = now;
    }
    EXPECT_GT(loco.DistanceTravelled, 3.0f * f.path->length());
}

TEST(PathMoover, PovtorCycleMovesOnlyTheLocomotiveUntilTheNextMove) {
    MooverFixture f;
    PathMoover& loco = *f.train.locomotive_mover;
    loco.MooveVoid(-0.5f);
    // A copy taken after the first move has placed the wagon, so the check below shows that the
    // jump alone leaves it there.
    const glm::vec3 wagon_before = f.train.wagons[0]->position();
    loco.PovtorCycle(400.0f);
    EXPECT_EQ(loco.DistanceTravelled, 400.0f);
    EXPECT_LT(glm::distance(f.train.locomotive->position(), f.path->PointAtDistance(400.0f)),
              1e-4f);
    EXPECT_EQ(f.train.wagons[0]->position(), wagon_before);
    // The jump reaches the wagons only here: 400 + 0.5 - 16.49 = 384.01 for the first.
    loco.MooveVoid(-0.5f);
    EXPECT_NEAR(f.train.wagon_movers[0]->DistanceTravelled, 400.5f - 16.49f, 1e-3f);
}

}  // namespace
}  // namespace loopline
