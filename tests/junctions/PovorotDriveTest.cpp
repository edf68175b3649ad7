#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "junctions/JunctionFixture.h"
#include "train/PlayerController.h"

namespace loopline::testing {
namespace {

// The locomotive comes down the shared stretch heading -z; the zone's approach edge is z 203.
constexpr glm::vec3 kApproachEdge{20, 0, 203};
constexpr glm::vec3 kOnMainLine{200, 0, 100};
constexpr glm::vec3 kOnBypass{200, 0, 40};

/// The bypass loop's junction as a scene would author it: entry zone on the shared stretch,
/// "stay on the main line" as the scene's position, an exit zone on each route.
struct DriveWorld : JunctionWorld {
    DriveWorld() : JunctionWorld(Settings()) {
        const std::vector<float> passes = PassesNear(*path, kApproachEdge);
        EXPECT_EQ(passes.size(), 2u);
        PlaceLocomotive(passes.front() - 15.0f);
    }
    static JunctionSettings Settings() {
        World scratch;
        const std::vector<float> passes =
            PassesNear(BuildTrackPath(scratch, BypassLoop()), kApproachEdge);
        JunctionSettings settings;
        settings.Polozjenie = false;
        settings.Zaderjka = 1000.0f;
        // Position true takes the bypass (copy 1), false the main line (copy 2); each pair
        // has both sides the same, so a stray test cannot throw the train elsewhere.
        settings.positions = {passes.front(), passes.front(), passes.front(), passes.front(),
                              passes.back(),  passes.back(),  passes.back(),  passes.back()};
        settings.entry = {{20, 0, 200}, {8, 6, 6}};
        settings.exits = {{{140, 0, 100}, {6, 6, 8}}, {{125, 0, 70}, {6, 6, 6}}};
        return settings;
    }

    /// Drives with the throttle held, keeping how close the locomotive came to each route and
    /// how long the switch was held.
    void Drive(int ticks) {
        train.player->Accelerate();
        for (int i = 0; i < ticks; ++i) {
            world.Tick();
            const glm::vec3 at = train.locomotive->position();
            closest_main = std::min(closest_main, glm::distance(at, kOnMainLine));
            closest_bypass = std::min(closest_bypass, glm::distance(at, kOnBypass));
            if (!junction->carutine_true()) ++held_ticks;
        }
    }

    float closest_main = std::numeric_limits<float>::max();
    float closest_bypass = std::numeric_limits<float>::max();
    int held_ticks = 0;
};

TEST(PovorotDrive, TwoCopiesOfTheSharedStretchAreTheSameRails) {
    DriveWorld w;
    const std::vector<float> passes = PassesNear(*w.path, kApproachEdge);
    ASSERT_EQ(passes.size(), 2u);
    for (float along = -30.0f; along <= 30.0f; along += 5.0f)
        EXPECT_LT(glm::distance(w.path->PointAtDistance(passes[0] + along),
                                w.path->PointAtDistance(passes[1] + along)),
                  0.05f)
            << along;
}

TEST(PovorotDrive, JunctionNotBoughtKeepsTheTrainOnTheMainLine) {
    DriveWorld w;
    w.Drive(80);
    // Entering moved the locomotive onto the second copy at the zone's edge.
    EXPECT_GT(w.Distance(), w.junction->Pos_5);
    EXPECT_LT(w.Distance(), w.junction->Pos_5 + 40.0f);
    w.Drive(400);
    EXPECT_LT(w.closest_main, 2.0f);
    EXPECT_GT(w.closest_bypass, 30.0f);
    EXPECT_FALSE(w.junction->IsRoutineRunning("PovorotIE"));
}

TEST(PovorotDrive, BoughtJunctionSendsTheTrainOntoTheBypassAndHoldsUntilTheLastWagonLeaves) {
    DriveWorld w;
    w.junction->Loading();
    ASSERT_TRUE(w.junction->Polozjenie);
    ASSERT_TRUE(w.junction->carutine_true());

    w.Drive(80);
    EXPECT_GT(w.Distance(), w.junction->Pos_1);
    EXPECT_LT(w.Distance(), w.junction->Pos_1 + 40.0f);
    EXPECT_FALSE(w.junction->carutine_true());
    EXPECT_FALSE(w.junction->IsRoutineRunning("PovorotIE"));

    w.Drive(400);
    EXPECT_LT(w.closest_bypass, 2.0f);
    EXPECT_GT(w.closest_main, 30.0f);
    // The last wagon left the bypass's exit zone: the switch runs again.
    EXPECT_TRUE(w.junction->carutine_true());
    EXPECT_TRUE(w.junction->IsRoutineRunning("PovorotIE"));
    EXPECT_GT(w.held_ticks, 0);
}

}  // namespace
}  // namespace loopline::testing
