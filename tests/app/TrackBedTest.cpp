// The track's look: laid along the whole path, and once only where the closed path runs over
// the same ground twice.
#include "app/render/TrackBed.h"

#include <vector>

#include <gtest/gtest.h>

#include "platform/TrackPath.h"
#include "support/LongLoop.h"

namespace loopline {
namespace {

std::vector<glm::vec3> SleeperCentres(const TrackPath& path) {
    std::vector<glm::vec3> centres;
    for (const TrackPiece& piece : LayTrack(path))
        if (piece.part == TrackPiece::Part::kSleeper) centres.emplace_back(piece.placement[3]);
    return centres;
}

/// The long loop, then once more over its bottom and right sides, a bypass of the top side
/// 60 units further out, and the left side again: the layout of one junction.
std::vector<glm::vec3> LoopWithBypass() {
    std::vector<glm::vec3> points = LongLoop();
    for (float x = 100; x < 1100; x += 50)
        points.emplace_back(x, 0, 100);
    for (float z = 100; z < 500; z += 50)
        points.emplace_back(1100, 0, z);
    for (float x = 1100; x > 100; x -= 50)
        points.emplace_back(x, 0, 560);
    for (float z = 500; z > 100; z -= 50)
        points.emplace_back(100, 0, z);
    return points;
}

TEST(TrackBed, APlainLoopGetsASleeperEveryStepAllRound) {
    const TrackPath loop(LongLoop());
    const std::vector<glm::vec3> sleepers = SleeperCentres(loop);
    EXPECT_GE(static_cast<float>(sleepers.size()), 0.99f * loop.length() / 1.6f);
    int rails = 0;
    for (const TrackPiece& piece : LayTrack(loop))
        rails += piece.part == TrackPiece::Part::kRail ? 1 : 0;
    EXPECT_GE(static_cast<float>(rails), 0.99f * loop.length() / 2.5f);
}

// A stretch of rails is one unit long before its placement stretches it, as the track model's
// pieces are: each ends where the next begins, so the rails run on without a gap.
TEST(TrackBed, EachStretchOfRailsEndsWhereTheNextBegins) {
    const TrackPath loop(LongLoop());
    std::vector<glm::mat4> rails;
    for (const TrackPiece& piece : LayTrack(loop))
        if (piece.part == TrackPiece::Part::kRail) rails.push_back(piece.placement);
    ASSERT_GT(rails.size(), 100u);
    for (std::size_t i = 0; i < rails.size(); ++i) {
        const glm::vec3 end(rails[i] * glm::vec4(0.0f, 0.0f, 0.5f, 1.0f));
        const glm::vec3 next(rails[(i + 1) % rails.size()] * glm::vec4(0.0f, 0.0f, -0.5f, 1.0f));
        ASSERT_LT(glm::distance(end, next), 0.2f) << "after stretch " << i;
        // Upright and on the ground: only the length is scaled.
        EXPECT_NEAR(glm::length(glm::vec3(rails[i][0])), 1.0f, 1e-4f);
        EXPECT_NEAR(glm::length(glm::vec3(rails[i][1])), 1.0f, 1e-4f);
    }
}

TEST(TrackBed, GroundTheMainLineCoversTwiceGetsItsSleepersOnce) {
    const TrackPath single(LongLoop());
    const TrackPath doubled(LoopWithBypass());
    ASSERT_GT(doubled.length(), 1.8f * single.length());
    const std::vector<glm::vec3> sleepers = SleeperCentres(doubled);
    // No sleeper lies on another: a second copy would put one within a spacing's half.
    for (std::size_t i = 0; i < sleepers.size(); ++i)
        for (std::size_t j = i + 1; j < sleepers.size(); ++j)
            ASSERT_GT(glm::distance(sleepers[i], sleepers[j]), 0.55f)
                << "sleepers " << i << " and " << j << " at " << sleepers[i].x << ", "
                << sleepers[i].z;
    // The second round adds the bypass and its bends, not the shared sides again.
    const float bypass = 1000.0f + 2.0f * 60.0f;
    EXPECT_LT(static_cast<float>(sleepers.size()), (single.length() + bypass + 200.0f) / 1.6f);
    EXPECT_GT(static_cast<float>(sleepers.size()), (single.length() + bypass - 200.0f) / 1.6f);
}

}  // namespace
}  // namespace loopline
