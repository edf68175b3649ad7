/*
 * Checks how a platform fills, refills, grows and draws passenger types, mostly by calling its
 * station. The fixture builds the station but leaves it unloaded, so a test can open junctions or
 * store a saved level before Loadging. Tests that need gaps take passengers away with a spare
 * wagon, then trigger an upgrade, a junction or the spawn routine and compare the slot types with
 * the counter. ExpectConsistent ties together the three views of a platform that have to move in
 * step: the slot entries, the active figures and MobCounter.
 */
#include "passengers/PlaceController.h"

#include <set>

#include <gtest/gtest.h>

#include "passengers/PassengerFixture.h"
#include "passengers/SpotController.h"

namespace loopline {
namespace {

using testing::ActiveFigures;
using testing::Counts;
using testing::SlotTypes;
using testing::TickFor;

// The world is declared first because the station is built inside it, and station and place hold
// pointers into it that are valid only as long as the fixture lives. The default slots give 5, 7,
// 7 and 9 for levels 1 to 4, and Counts repeats the 9 for the higher levels.
struct OnePlatform {
    explicit OnePlatform(std::array<int, kLadderLevels> slots = Counts({5, 7, 7, 9}),
                         WorldOptions options = {})
        : world(std::move(options)) {
        StationSettings settings;
        settings.platforms[0].slots = slots;
        station = BuildStation(world, settings);
        place = station.platforms[0];
    }
    World world;
    StationParts station;
    PlaceController* place = nullptr;
};

// Layouts are direct children of the platform, level n at child n - 1. A result above 1 means an
// upgrade showed the new layout without hiding the old one.
int ActiveLayouts(const PlaceController& place) {
    int active = 0;
    for (std::size_t k = 0; k < place.object().child_count(); ++k)
        active += place.object().child(k)->active_self() ? 1 : 0;
    return active;
}

// Every slot of the active layout shows exactly its entry, and the counter agrees.
void ExpectConsistent(const PlaceController& place) {
    // The loop indexes both vectors with one index, so a size mismatch has to end the check here.
    // ASSERT leaves only this helper; the calling test runs on.
    ASSERT_EQ(place.Mob_Box.size(), place.Mob_Box_Stickman.size());
    int shown = 0;
    for (std::size_t i = 0; i < place.Mob_Box.size(); ++i) {
        SceneObject* figure = place.Mob_Box_Stickman[i];
        // Counting the active children also catches a figure left visible after its entry was
        // cleared, which the entries alone would not show.
        EXPECT_EQ(ActiveFigures(*place.Mob_Box[i]), figure == nullptr ? 0 : 1) << "slot " << i;
        if (figure == nullptr) continue;
        EXPECT_EQ(figure->parent(), place.Mob_Box[i]) << "slot " << i;
        EXPECT_TRUE(figure->active_self());
        ++shown;
    }
    EXPECT_EQ(place.MobCounter, shown);
}

// Takes the first `count` waiting passengers away, as boarding wagons would.
void BoardAway(World& world, PlaceController& place, int count) {
    // Each call makes a new wagon with 20 free seats, so a count of up to 20 is not cut short by a
    // full wagon. Slots are emptied from the lowest index up.
    VagonController& wagon =
        testing::MakeWagon(world, "Taker", glm::vec3(0.0f), SeatSettings{.seats = Counts({20})});
    for (int i = 0; i < count; ++i)
        place.ZaprosNaPogruzku(&wagon);
}

// Before any junction opens the draw covers type 1 alone, so the slot types can be compared
// exactly without fixing a seed.
TEST(PlaceControllerTest, LoadFillsTheAuthoredLayoutWithTypeOneOnly) {
    OnePlatform f;
    f.station.station->Loadging();
    EXPECT_EQ(f.place->MyTransform, &f.place->object());
    EXPECT_EQ(f.place->Mob_Box.size(), 5u);
    EXPECT_EQ(f.place->MobCounter, 5);
    EXPECT_EQ(SlotTypes(*f.place), (std::vector<int>{1, 1, 1, 1, 1}));
    EXPECT_TRUE(f.place->object().child(0)->active_self());
    EXPECT_EQ(ActiveLayouts(*f.place), 1);
    EXPECT_EQ(f.station.station->PlacecBoxObject[0], &f.place->object());
    ExpectConsistent(*f.place);
}

TEST(PlaceControllerTest, CapacityLevelOneChangesNothing) {
    OnePlatform f;
    f.station.station->Loadging();
    f.station.station->CapasityUpgrade(1);
    EXPECT_TRUE(f.place->object().child(0)->active_self());
    EXPECT_EQ(ActiveLayouts(*f.place), 1);
    EXPECT_EQ(f.place->Mob_Box.size(), 5u);
}

// Level 4 maps to child 3 and its 9 slots. All of them must be filled, not just the 5 that the
// first layout would have held.
TEST(PlaceControllerTest, SavedCapacityLevelFourShowsOnlyItsLayoutFull) {
    WorldOptions options;
    OnePlatform f(Counts({5, 7, 7, 9}), std::move(options));
    f.world.store().SetInt("capacity_lvl", 4);
    f.station.station->Loadging();
    f.station.station->CapasityUpgrade(4);
    for (int k = 0; k < 3; ++k)
        EXPECT_FALSE(f.place->object().child(static_cast<std::size_t>(k))->active_self()) << k;
    EXPECT_TRUE(f.place->object().child(3)->active_self());
    EXPECT_EQ(ActiveLayouts(*f.place), 1);
    EXPECT_EQ(f.place->Mob_Box.size(), 9u);
    EXPECT_EQ(f.place->MobCounter, 9);
    ExpectConsistent(*f.place);
}

// Slots 0 and 1 are emptied, so the upgrade from 5 to 7 slots has to keep slots 2 to 4 as they
// were and draw passengers for 0, 1, 5 and 6.
TEST(PlaceControllerTest, CapacityPurchaseCarriesWaitingPassengersOver) {
    OnePlatform f;
    f.station.station->Loadging();
    // Two junctions open, so the carried types are not all the same.
    f.station.station->OpenNewRails();
    f.station.station->OpenNewRails();
    BoardAway(f.world, *f.place, 2);
    const std::vector<int> before = SlotTypes(*f.place);
    ASSERT_EQ(before[0], 0);
    ASSERT_EQ(before[1], 0);
    ASSERT_EQ(f.place->MobCounter, 3);

    f.station.station->CapasityUpgrade(2);
    EXPECT_FALSE(f.place->object().child(0)->active_self());
    EXPECT_TRUE(f.place->object().child(1)->active_self());
    const std::vector<int> after = SlotTypes(*f.place);
    ASSERT_EQ(after.size(), 7u);
    // Carried passengers keep their slot index; they are not packed towards slot 0.
    for (std::size_t i = 2; i < 5; ++i)
        EXPECT_EQ(after[i], before[i]) << "carried slot " << i;
    for (int type : after)
        EXPECT_TRUE(type >= 1 && type <= 3);
    EXPECT_EQ(f.place->MobCounter, 7);
    ExpectConsistent(*f.place);
}

// Sixty slots make it very unlikely that a type in the range goes undrawn, which the exact set
// comparisons depend on. Ten passengers are taken first, so the count of 60 also shows that
// opening a junction fills the empty slots.
TEST(PlaceControllerTest, OpeningJunctionsRedrawsEveryPassengerFromTheWiderRange) {
    OnePlatform f(Counts({60}));
    f.station.station->Loadging();
    BoardAway(f.world, *f.place, 10);
    f.station.station->OpenNewRails();
    EXPECT_EQ(f.place->PlatformCount, 2);
    EXPECT_EQ(f.place->MobCounter, 60);
    const auto first = SlotTypes(*f.place);
    std::set<int> seen(first.begin(), first.end());
    EXPECT_EQ(seen, (std::set<int>{1, 2}));
    // Three more junctions raise PlatformCount from 2 to 5, so types 1 to 5 are all expected.
    f.station.station->OpenNewRails();
    f.station.station->OpenNewRails();
    f.station.station->OpenNewRails();
    const auto types = SlotTypes(*f.place);
    seen = std::set<int>(types.begin(), types.end());
    EXPECT_EQ(seen, (std::set<int>{1, 2, 3, 4, 5}));
    ExpectConsistent(*f.place);
}

// Before the load a junction must raise PlatformCount without showing a figure. The load then
// draws from the widened range.
TEST(PlaceControllerTest, JunctionsOpenedBeforeLoadOnlyWidenTheRange) {
    OnePlatform f(Counts({60}));
    f.station.station->OpenNewRails();
    EXPECT_EQ(f.place->PlatformCount, 2);
    EXPECT_EQ(f.place->MobCounter, 0);
    EXPECT_EQ(ActiveFigures(*f.place->object().child(0)->child(0)), 0);
    f.station.station->Loadging();
    const auto types = SlotTypes(*f.place);
    EXPECT_EQ(std::set<int>(types.begin(), types.end()), (std::set<int>{1, 2}));
}

TEST(PlaceControllerTest, SpawningRefillsOneSlotPerWaitOfTwoToFourSeconds) {
    OnePlatform f;
    f.station.station->Loadging();
    BoardAway(f.world, *f.place, 5);
    ASSERT_EQ(f.place->MobCounter, 0);
    f.station.station->StartSpawn();
    EXPECT_TRUE(f.place->SpawnStart);
    // Record the step of every refill: each gap lies within [2, 4] s and not all are equal.
    std::vector<std::uint64_t> refills;
    int last = 0;
    // Five waits of at most 201 steps end by step 1005, so the limit of 2000 is reached only if
    // spawning stalls, and the size check below then fails instead of the loop hanging.
    while (refills.size() < 5 && f.world.step_count() < 2000) {
        f.world.Tick();
        if (f.place->MobCounter != last) {
            EXPECT_EQ(f.place->MobCounter, last + 1);
            last = f.place->MobCounter;
            refills.push_back(f.world.step_count());
        }
    }
    ASSERT_EQ(refills.size(), 5u);
    EXPECT_EQ(SlotTypes(*f.place), (std::vector<int>{1, 1, 1, 1, 1}));
    std::set<std::uint64_t> gaps;
    // Nothing has ticked before StartSpawn, so the first wait is measured from step 0.
    std::uint64_t previous = 0;
    for (std::uint64_t step : refills) {
        EXPECT_GE(step - previous, 100u);
        // With 20 ms steps, 2 s is 100 steps and 4 s is 200; the extra step leaves room for a wait
        // that ends between two steps.
        EXPECT_LE(step - previous, 201u);
        gaps.insert(step - previous);
        previous = step;
    }
    EXPECT_GT(gaps.size(), 1u) << "each wait is drawn anew";
    // Full: later ticks change nothing, and the routine keeps running.
    TickFor(f.world, 400);
    EXPECT_EQ(f.place->MobCounter, 5);
    EXPECT_TRUE(f.place->IsRoutineRunning("SpawnIE"));
    ExpectConsistent(*f.place);
}

TEST(PlaceControllerTest, StartingTwiceRunsOneRoutineAndStoppingIsAlwaysSafe) {
    OnePlatform f;
    f.station.station->Loadging();
    f.place->StopSpawn();  // never started: only clears the flag
    EXPECT_FALSE(f.place->SpawnStart);
    EXPECT_FALSE(f.place->IsRoutineRunning("SpawnIE"));

    BoardAway(f.world, *f.place, 5);
    // The baseline is read after the wagon is made, so the difference counts just what the two
    // StartSpawn calls add.
    const std::size_t routines = f.world.scheduler().routine_count();
    f.place->StartSpawn();
    f.place->StartSpawn();
    EXPECT_EQ(f.world.scheduler().routine_count(), routines + 1);
    // One routine gives at most one passenger per two seconds.
    TickFor(f.world, 100);
    EXPECT_LE(f.place->MobCounter, 1);
    f.place->StopSpawn();
    EXPECT_FALSE(f.place->SpawnStart);
    const int held = f.place->MobCounter;
    // 500 steps are 10 s, more than two of the longest waits, so a routine that was still running
    // would have added a passenger by now.
    TickFor(f.world, 500);
    EXPECT_EQ(f.place->MobCounter, held);
}

// The default layout has 3 slots, and the load fills them on the inactive platform too. It is
// emptied by asking the platform directly, so any later passenger could come only from spawning.
TEST(PlaceControllerTest, InactivePlatformIsFilledButNeverSpawns) {
    World world;
    StationSettings settings;
    settings.platforms = {PlatformSettings{.position = {-4, 0, 0}},
                          PlatformSettings{.position = {4, 0, 0}, .active = false}};
    StationParts station = BuildStation(world, settings);
    station.station->Loadging();
    PlaceController& hidden = *station.platforms[1];
    EXPECT_EQ(hidden.MobCounter, 3);
    BoardAway(world, hidden, 3);
    BoardAway(world, *station.platforms[0], 3);
    station.station->StartSpawn();
    EXPECT_TRUE(station.platforms[0]->SpawnStart);
    EXPECT_FALSE(hidden.SpawnStart);
    // Three refills take at most 603 steps, so 1000 are enough to fill the active platform while
    // the hidden one stays at 0.
    TickFor(world, 1000);
    EXPECT_EQ(hidden.MobCounter, 0);
    EXPECT_EQ(station.platforms[0]->MobCounter, 3);
}

}  // namespace
}  // namespace loopline
