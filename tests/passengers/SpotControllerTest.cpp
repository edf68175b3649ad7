/*
 * Checks which platform a station picks when a wagon asks for a passenger, and what that platform
 * then gives up. The parameterised test builds one platform per table row entry, drains each to
 * its waiting count and sends a single request through the station. The last test skips the choice
 * and asks a platform directly, to pin down which slot is served first.
 */
#include "passengers/SpotController.h"

#include <gtest/gtest.h>

#include "passengers/PassengerFixture.h"

namespace loopline {
namespace {

using testing::Counts;
using testing::SeatTypes;
using testing::SlotTypes;

// Each platform is built with 2 slots, so waiting has to lie between 0 and 2.
struct PlatformCase {
    glm::vec3 point;  ///< measuring point, the wagon stands at the origin
    int waiting;      ///< passengers left after load
    bool active;
};

// The name becomes the suffix of the test name, so GoogleTest needs it to be unique and free of
// spaces and punctuation other than underscores.
struct ChoiceCase {
    const char* name;
    std::vector<PlatformCase> platforms;
    int expected;  ///< the platform that gives, or -1 for none
};

class NearestPlatformTest : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(NearestPlatformTest, TheNearestAvailablePlatformGives) {
    const ChoiceCase& c = GetParam();
    World world;
    StationSettings settings;
    settings.platforms.clear();
    for (const PlatformCase& p : c.platforms)
        settings.platforms.push_back(PlatformSettings{.position = p.point,
                                                      .measuring_point = p.point,
                                                      .slots = Counts({2}),
                                                      .active = p.active});
    StationParts station = BuildStation(world, settings);
    station.station->Loadging();
    // Loading fills both slots, so the taker removes 2 - waiting passengers: none for 2, one for
    // 1, both for 0. It asks the platforms directly, so inactive ones can be drained as well.
    VagonController& taker =
        testing::MakeWagon(world, "Taker", glm::vec3(0.0f), SeatSettings{.seats = Counts({20})});
    for (std::size_t i = 0; i < c.platforms.size(); ++i)
        for (int k = c.platforms[i].waiting; k < 2; ++k)
            station.platforms[i]->ZaprosNaPogruzku(&taker);
    std::vector<int> before;
    for (PlaceController* p : station.platforms)
        before.push_back(p->MobCounter);

    VagonController& wagon = testing::MakeWagon(world, "Wagon", glm::vec3(0.0f));
    station.station->ZaprosNaPogruzku(&wagon, &wagon.object());

    // Checking every platform, not just the expected one, catches a request that takes from two
    // platforms or from the wrong one. With expected at -1 no index matches and all counts must
    // stay.
    for (std::size_t i = 0; i < station.platforms.size(); ++i) {
        const int gave = static_cast<int>(i) == c.expected ? 1 : 0;
        EXPECT_EQ(station.platforms[i]->MobCounter, before[i] - gave) << "platform " << i;
    }
    // The wagon starts empty and no junction is open, so a passenger handed over is type 1 in seat
    // 0.
    EXPECT_EQ(SeatTypes(wagon)[0], c.expected < 0 ? 0 : 1);
}

// In the tie, both points lie 5 units from the origin along different axes, so the index alone
// decides.
INSTANTIATE_TEST_SUITE_P(
    Cases, NearestPlatformTest,
    ::testing::Values(
        ChoiceCase{"NearestWins", {{{10, 0, 0}, 2, true}, {{4, 0, 0}, 2, true}}, 1},
        ChoiceCase{"TieGoesToLowerIndex", {{{0, 0, 5}, 2, true}, {{5, 0, 0}, 2, true}}, 0},
        ChoiceCase{"EmptyNearestIsSkipped", {{{2, 0, 0}, 0, true}, {{9, 0, 0}, 1, true}}, 1},
        ChoiceCase{"InactiveNearestIsSkipped", {{{2, 0, 0}, 2, false}, {{9, 0, 0}, 2, true}}, 1},
        ChoiceCase{"AllUnavailable", {{{2, 0, 0}, 0, true}, {{9, 0, 0}, 2, false}}, -1},
        // Farther than the non-candidate distance: still the only platform that can give.
        ChoiceCase{"FarAvailableBeatsNearUnavailable",
                   {{{2, 0, 0}, 2, false}, {{150, 0, 0}, 2, true}},
                   1}),
    [](const auto& info) { return std::string(info.param.name); });

// SetSlots puts types 3 and 2 in slots 2 and 4, so MobCounter starts at 2. Distinct types show
// that the request took slot 2 and passed its type on to the seat.
TEST(SpotControllerTest, PlatformGivesItsFirstWaitingPassengerAndCountsDown) {
    World world;
    StationSettings settings;
    settings.platforms[0].slots = Counts({5});
    StationParts station = BuildStation(world, settings);
    station.station->Loadging();
    PlaceController& place = *station.platforms[0];
    testing::SetSlots(place, {0, 0, 3, 0, 2});
    // The hand-over clears the slot entry, so the figure is kept here to check afterwards that it
    // was hidden.
    const SceneObject* slot_two_figure = place.Mob_Box_Stickman[2];

    VagonController& wagon = testing::MakeWagon(world, "Wagon", glm::vec3(0.0f));
    place.ZaprosNaPogruzku(&wagon);
    EXPECT_EQ(SlotTypes(place), (std::vector<int>{0, 0, 0, 0, 2}));
    EXPECT_FALSE(slot_two_figure->active_self());
    EXPECT_EQ(place.MobCounter, 1);
    EXPECT_EQ(SeatTypes(wagon)[0], 3);
}

}  // namespace
}  // namespace loopline
