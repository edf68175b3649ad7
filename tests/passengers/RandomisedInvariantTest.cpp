#include <random>

#include <gtest/gtest.h>

#include "passengers/PasajirController_SC.h"
#include "passengers/PassengerFixture.h"
#include "passengers/PlaceController.h"
#include "support/GameFixture.h"

namespace loopline {
namespace {

using testing::Counts;
using testing::LoopScene;
using testing::SeatTypes;

constexpr int kWagons = 3;
constexpr double kSimulatedSeconds = 2400.0;

// Every waiting entry is an active figure of its own slot, and the counter agrees.
void CheckPlatform(const PlaceController& place, std::uint64_t step) {
    ASSERT_EQ(place.Mob_Box.size(), place.Mob_Box_Stickman.size()) << "step " << step;
    int waiting = 0;
    for (std::size_t i = 0; i < place.Mob_Box.size(); ++i) {
        const SceneObject& slot = *place.Mob_Box[i];
        SceneObject* figure = place.Mob_Box_Stickman[i];
        ASSERT_EQ(testing::ActiveFigures(slot), figure == nullptr ? 0 : 1)
            << "step " << step << " slot " << i;
        if (figure == nullptr) continue;
        ASSERT_EQ(figure->parent(), &slot) << "step " << step;
        ASSERT_TRUE(figure->active_self());
        ++waiting;
    }
    ASSERT_EQ(place.MobCounter, waiting) << "step " << step;
    ASSERT_TRUE(place.object().child(0)->parent() == &place.object());
}

// Every seat entry is one of its seat's figures; a seat shows nothing but its entry, and an
// entry not yet shown has a boarding flight on its way to it.
void CheckWagon(const VagonController& wagon, const std::vector<SceneObject*>& boarding_targets,
                std::uint64_t step) {
    ASSERT_EQ(wagon.PassajireBox.size(), wagon.NewPlaser->child_count()) << "step " << step;
    for (std::size_t i = 0; i < wagon.PassajireBox.size(); ++i) {
        const SceneObject& seat = *wagon.NewPlaser->child(i);
        SceneObject* figure = wagon.PassajireBox[i];
        if (figure == nullptr) {
            ASSERT_EQ(testing::ActiveFigures(seat), 0) << "step " << step << " seat " << i;
            continue;
        }
        ASSERT_EQ(figure->parent(), &seat) << "step " << step << " seat " << i;
        ASSERT_TRUE(figure->name().ends_with("_Vagon"));
        ASSERT_LE(testing::ActiveFigures(seat), 1);
        if (!figure->active_self()) {
            ASSERT_NE(std::find(boarding_targets.begin(), boarding_targets.end(), figure),
                      boarding_targets.end())
                << "step " << step << " seat " << i << " neither shown nor awaited";
        }
    }
}

std::vector<SceneObject*> BoardingTargets(const World& world) {
    std::vector<SceneObject*> targets;
    for (SceneObject* p : testing::FlyingPassengers(world)) {
        auto* flight = p->GetComponent<PasajirController_SC>();
        if (flight->Pogruzka && flight->Moove) targets.push_back(flight->DisableObject);
    }
    return targets;
}

// Random presses and releases for a long time on a loop with two stations and three stops;
// capacity purchases and junction openings come at random moments too.
TEST(RandomisedInvariantTest, ThousandsOfSecondsOfRandomDrivingKeepEveryInvariant) {
    LoopScene s(kWagons, SeatSettings{.seats = Counts({3, 4, 4, 6, 6, 7, 8, 9, 10, 12})},
                testing::Seeded(11));
    GameController& gc = s.AddBareGame();
    std::vector<SpotController*> stations;
    std::vector<PlaceController*> platforms;
    for (float at : {300.0f, 1300.0f}) {
        StationParts station = s.AddStationAt(
            at, {PlatformSettings{.position = {-6, 0, -10}, .measuring_point = {-6, 0, -10}},
                 PlatformSettings{.position = {6, 0, 10}, .measuring_point = {6, 0, 10}},
                 PlatformSettings{.position = {-6, 0, 12}, .active = false}});
        stations.push_back(station.station);
        platforms.insert(platforms.end(), station.platforms.begin(), station.platforms.end());
    }
    s.AddStopAt(650.0f, 1);
    s.AddStopAt(900.0f, 2);
    s.AddStopAt(1700.0f, 3);
    s.wagon(2).VipVoid();

    std::mt19937 rng(20240613);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    bool held = false;
    std::uint64_t next_change = 0;
    int capacity = 1;
    int junctions = 0;
    float credited = 0.0f;
    int alightings = 0;
    int boardings = 0;
    std::vector<std::vector<int>> seats(kWagons);
    for (int k = 0; k < kWagons; ++k)
        seats[static_cast<std::size_t>(k)] = SeatTypes(s.wagon(k));

    const auto steps = static_cast<std::uint64_t>(kSimulatedSeconds / 0.02);
    for (std::uint64_t step = 0; step < steps; ++step) {
        if (step == next_change) {
            held = !held;
            // Short holds and long rests, so the train often stands in a zone.
            const double seconds = held ? 0.2 + 2.5 * unit(rng) : 0.5 + 6.0 * unit(rng);
            next_change = step + static_cast<std::uint64_t>(seconds / 0.02);
            if (held)
                s.world.input().PointerPress({540, 960});
            else
                s.world.input().PointerRelease({540, 960});
        }
        if (capacity < 10 && unit(rng) < 1.0 / 9000.0) {
            ++capacity;
            for (SpotController* station : stations)
                station->CapasityUpgrade(capacity);
            for (int k = 0; k < 6; ++k)
                s.wagon(k).CapasityReloading(capacity - 1);
        }
        if (junctions < 4 && unit(rng) < 1.0 / 15000.0) {
            ++junctions;
            for (SpotController* station : stations)
                station->OpenNewRails();
        }
        s.world.Tick();

        // Fares follow from the seats that emptied: a seat entry is only ever cleared by a
        // passenger who leaves, and a seat entry that appears is a passenger who boards.
        for (int k = 0; k < kWagons; ++k) {
            const std::vector<int> now = SeatTypes(s.wagon(k));
            std::vector<int>& before = seats[static_cast<std::size_t>(k)];
            before.resize(now.size(), 0);
            for (std::size_t i = 0; i < now.size(); ++i) {
                if (before[i] != 0 && now[i] == 0) {
                    credited += static_cast<float>(10 * before[i] * (s.wagon(k).VipBool ? 2 : 1));
                    ++alightings;
                } else if (before[i] == 0 && now[i] != 0) {
                    ++boardings;
                } else {
                    ASSERT_EQ(before[i], now[i]) << "a passenger changed type in its seat";
                }
            }
            before = now;
        }
        ASSERT_EQ(gc.Money, credited) << "step " << step;
        const auto targets = BoardingTargets(s.world);
        for (PlaceController* place : platforms)
            CheckPlatform(*place, step);
        for (int k = 0; k < kWagons; ++k)
            CheckWagon(s.wagon(k), targets, step);
        if (::testing::Test::HasFatalFailure()) return;
    }
    EXPECT_EQ(s.world.store().GetFloat("Money", -1.0f), credited);
    // The drive really exercised the loop: many boarded and many paid.
    EXPECT_GT(boardings, 100);
    EXPECT_GT(alightings, 30);
    EXPECT_GE(capacity, 2);
    EXPECT_GE(junctions, 1);
    // Nothing spawned lives for ever: only the passengers of the last few seconds are left.
    EXPECT_LT(testing::FlyingPassengers(s.world).size(), 40u);
}

}  // namespace
}  // namespace loopline
