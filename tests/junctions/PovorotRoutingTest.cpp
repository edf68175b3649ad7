#include <gtest/gtest.h>

#include <string>

#include "junctions/JunctionFixture.h"

namespace loopline::testing {
namespace {

// Where the eight jump targets land. The targets of the first test land on the greater side
// of the switch on both axes, so that the second test leaves them alone.
const std::array<glm::vec3, 8> kTargets{{
    {380, 0, 150},  // Pos_1
    {150, 0, 300},  // Pos_2
    {380, 0, 180},  // Pos_3
    {200, 0, 300},  // Pos_4
    {380, 0, 220},  // Pos_5
    {250, 0, 300},  // Pos_6
    {380, 0, 250},  // Pos_7
    {300, 0, 300},  // Pos_8
}};

JunctionSettings RoutingSettings(const TrackPath& path) {
    JunctionSettings settings;
    for (std::size_t i = 0; i < kTargets.size(); ++i)
        settings.positions[i] = path.ClosestDistance(kTargets[i]);
    return settings;
}

/// A junction world whose targets are the table above.
struct RoutingWorld : JunctionWorld {
    RoutingWorld() : JunctionWorld(Settings()) {}
    static JunctionSettings Settings() {
        World scratch;
        return RoutingSettings(BuildTrackPath(scratch, BypassLoop()));
    }
    float Target(int pos) const {
        const float* targets[] = {&junction->Pos_1, &junction->Pos_2, &junction->Pos_3,
                                  &junction->Pos_4, &junction->Pos_5, &junction->Pos_6,
                                  &junction->Pos_7, &junction->Pos_8};
        return *targets[pos - 1];
    }
};

struct RouteCase {
    std::string name;
    bool polozjenie;
    glm::vec3 locomotive;  ///< a point of the track where the locomotive enters
    int expected_pos;      ///< 1..8: the Pos_ field it lands on
};

void PrintTo(const RouteCase& c, std::ostream* os) {
    *os << c.name;
}

class PovorotRouting : public ::testing::TestWithParam<RouteCase> {};

TEST_P(PovorotRouting, LocomotiveLandsOnTheTargetOfItsPositionAxisAndSide) {
    const RouteCase& c = GetParam();
    RoutingWorld w;
    w.junction->Polozjenie = c.polozjenie;
    w.PlaceLocomotive(w.DistanceAt(c.locomotive));
    ASSERT_LT(glm::distance(w.train.locomotive->position(), c.locomotive), 0.5f);

    w.junction->EnterVoid(w.train.locomotive);

    EXPECT_EQ(w.Distance(), w.Target(c.expected_pos));
    EXPECT_LT(glm::distance(w.train.locomotive->position(), kTargets[c.expected_pos - 1]), 0.5f);
    // Not bought: the scene's position is used and never changed by an entry.
    EXPECT_EQ(w.junction->Polozjenie, c.polozjenie);
}

// The switch is at (100, 100). Far from its z: the z axis; on its z line: the x axis.
INSTANTIATE_TEST_SUITE_P(Table, PovorotRouting,
                         ::testing::Values(RouteCase{"TrueZGreater", true, kEntryPoint, 1},
                                           RouteCase{"TrueZSmaller", true, {200, 0, 40}, 2},
                                           RouteCase{"TrueXGreater", true, {200, 0, 100}, 3},
                                           RouteCase{"TrueXSmaller", true, {60, 0, 100}, 4},
                                           RouteCase{"FalseZGreater", false, kEntryPoint, 5},
                                           RouteCase{"FalseZSmaller", false, {200, 0, 40}, 6},
                                           RouteCase{"FalseXGreater", false, {200, 0, 100}, 7},
                                           RouteCase{"FalseXSmaller", false, {60, 0, 100}, 8}),
                         [](const auto& info) { return info.param.name; });

TEST(PovorotRouting, FirstJumpOntoTheSmallerSideIsFollowedByTheSecond) {
    RoutingWorld w;
    w.junction->Polozjenie = true;
    // Pos_1 now lands on the bypass, below the switch's z.
    w.junction->Pos_1 = w.DistanceAt({200, 0, 40});
    w.PlaceLocomotive(w.DistanceAt(kEntryPoint));

    w.junction->EnterVoid(w.train.locomotive);

    EXPECT_EQ(w.Distance(), w.junction->Pos_2);
}

struct AxisCase {
    std::string name;
    glm::vec3 junction;
    glm::vec3 locomotive;
    int expected_pos;  ///< 0: no move
};

void PrintTo(const AxisCase& c, std::ostream* os) {
    *os << c.name;
}

class PovorotAxis : public ::testing::TestWithParam<AxisCase> {};

// Positions are set directly, off any sample of the path, so the z values are exact.
TEST_P(PovorotAxis, AxisComesFromTheSizesOfTheTwoZValues) {
    const AxisCase& c = GetParam();
    RoutingWorld w;
    w.junction->Polozjenie = true;
    w.junction_parts->root->SetPosition(c.junction);
    w.train.locomotive->SetPosition(c.locomotive);
    const float before = w.Distance();

    w.junction->EnterVoid(w.train.locomotive);

    EXPECT_EQ(w.Distance(), c.expected_pos == 0 ? before : w.Target(c.expected_pos));
}

// Pos_1 would be the z-axis answer and Pos_3 the x-axis one for a locomotive on the greater
// side; Pos_2 is the z answer for the smaller side.
INSTANTIATE_TEST_SUITE_P(
    Edges, PovorotAxis,
    ::testing::Values(AxisCase{"ExactlyOneAboveUsesX", {100, 0, 101}, {150, 0, 100}, 3},
                      AxisCase{"ExactlyOneBelowUsesX", {100, 0, 99}, {150, 0, 100}, 3},
                      AxisCase{"MirroredZUsesX", {100, 0, -100}, {150, 0, 100}, 3},
                      AxisCase{"JustOverOneUsesZ", {100, 0, 100}, {150, 0, 101.5f}, 1},
                      AxisCase{"MirroredAndOverOneUsesZ", {100, 0, -100}, {150, 0, 102}, 1},
                      AxisCase{"SmallerZSideUsesSecond", {100, 0, 100}, {150, 0, 98}, 2},
                      AxisCase{"EqualOnTheAxisDoesNotMove", {150, 0, 100}, {150, 0, 100.5f}, 0}),
    [](const auto& info) { return info.param.name; });

TEST(PovorotRouting, WagonEnteringChangesNothing) {
    RoutingWorld w;
    w.junction->Loading();
    w.Ticks(1);
    ASSERT_TRUE(w.junction->carutine_true());
    w.PlaceLocomotive(w.DistanceAt(kEntryPoint));
    const float locomotive = w.Distance();
    const float wagon = w.train.wagon_movers[0]->DistanceTravelled;
    const glm::vec3 wagon_position = w.train.wagons[0]->position();

    w.junction->EnterVoid(w.train.wagons[0]);

    EXPECT_EQ(w.Distance(), locomotive);
    EXPECT_EQ(w.train.wagon_movers[0]->DistanceTravelled, wagon);
    EXPECT_EQ(w.train.wagons[0]->position(), wagon_position);
    // The switch is not held for a wagon.
    EXPECT_TRUE(w.junction->carutine_true());
    EXPECT_TRUE(w.junction->IsRoutineRunning("PovorotIE"));
}

TEST(PovorotRouting, OnlyTheLocomotiveJumpsAndTheWagonsFollowAtTheNextMove) {
    RoutingWorld w;
    w.PlaceLocomotive(w.DistanceAt(kEntryPoint));
    const glm::vec3 wagon_before = w.train.wagons[0]->position();

    w.junction->EnterVoid(w.train.locomotive);

    EXPECT_EQ(w.train.wagons[0]->position(), wagon_before);
    w.train.locomotive_mover->MooveVoid(-0.5f);
    EXPECT_NEAR(w.train.wagon_movers[0]->DistanceTravelled,
                w.junction->Pos_5 + 0.5f - PathMoover::kFirstGap, 1e-3f);
}

}  // namespace
}  // namespace loopline::testing
