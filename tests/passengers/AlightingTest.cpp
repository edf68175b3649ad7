/*
 * Checks how a wagon lets passengers off at a stop: who leaves, in what order, toward which spot,
 * and how the first fare changes the hint. AlightingScene seats the passengers, tells the stop
 * about the wagon by a direct call and leaves StartUnLoading to the test. From then on the wagon
 * acts once in ten world steps, so the tests advance by kTickSteps and compare the seats, the
 * flights in the scene or the wagon's own fields. Seat lets boarding flights land first, because a
 * passenger still in the air is passed over.
 */
#include "passengers/VigruzkaController.h"

#include <gtest/gtest.h>

#include "passengers/PasajirController_SC.h"
#include "passengers/PassengerFixture.h"
#include "passengers/VagonController.h"

namespace loopline {
namespace {

using testing::Counts;
using testing::FlyingPassengers;
using testing::SeatTypes;
using testing::TickFor;

// World steps from one alighting to the next. The first one comes on step 10 after StartUnLoading,
// not at the call itself.
constexpr int kTickSteps = 10;

/// A wagon standing between the two drop-off places of a stop, its seats filled by type.
struct AlightingScene {
    AlightingScene(int stop_type, const std::vector<int>& seated, StopSettings stop_settings = {}) {
        // The stop_type argument overwrites whatever type the caller left in stop_settings.
        stop_settings.type = stop_type;
        stop = BuildUnloadingStop(world, stop_settings);
        templates = BuildPassengerTemplates(world);
        hint = &world.CreateObject("Hint");
        // Only Stage_1 starts active, so the move to Stage_2 at the first fare shows up on both
        // children.
        for (int k = 0; k < 4; ++k)
            hint->AddChild("Stage_" + std::to_string(k)).SetActive(k == 1);
        // All seats go into one group of exactly seated.size(), so index i in the list is also
        // seat i in the wagon.
        wagon =
            &testing::MakeWagon(world, "Wagon", glm::vec3(0.0f),
                                SeatSettings{.seats = Counts({static_cast<int>(seated.size())})});
        // The wagon needs its templates before Seat can board anyone.
        WireWagonPassengers(*wagon, templates, hint);
        Seat(seated);
        // A driven train gets the spot name and the two places from the stop's trigger zone; here
        // both steps are done by hand, so no train has to move.
        wagon->VirguzkaSpotName = stop.zone->name();
        stop.stop->PoezdPrvibil(wagon);
    }
    /// Boards these types in seat order, as a platform would, and lets every flight land.
    void Seat(const std::vector<int>& seated) {
        // Type 0 stands for a free seat: {0, 0} leaves both seats empty, and the next real
        // passenger takes seat 0.
        for (int type : seated)
            wagon->PeopleLoading("Stickman_Type_" + std::to_string(type) + "_Spot",
                                 glm::vec3(0.0f));
        TickFor(world, 20);
    }
    /// The drop-off spot of every alighting passenger still in the scene, oldest first.
    std::vector<SceneObject*> Targets() const {
        std::vector<SceneObject*> targets;
        for (SceneObject* p : FlyingPassengers(world)) {
            auto* flight = p->GetComponent<PasajirController_SC>();
            // Boarding flights carry the same component, so Pogruzka tells the two directions
            // apart. Passengers that have landed and are walking away still count.
            if (!flight->Pogruzka) targets.push_back(flight->EndPosition);
        }
        return targets;
    }
    // Holds the objects the pointers below refer to, so those pointers are good only as long as
    // this scene lives.
    World world;
    StopParts stop;
    PassengerTemplates templates;
    SceneObject* hint = nullptr;
    VagonController* wagon = nullptr;
};

// Seats are searched from the back and other types are skipped: with type 1 leaving {1, 2, 1, 3,
// 1}, the order is seat 4, seat 2, seat 0.
TEST(AlightingTest, MatchingPassengersLeaveLastSeatFirstOnePerTick) {
    AlightingScene s(1, {1, 2, 1, 3, 1});
    ASSERT_EQ(SeatTypes(*s.wagon), (std::vector<int>{1, 2, 1, 3, 1}));
    // Fetched while the seat is taken, since a free seat has null in this box.
    SceneObject* seat4 = s.wagon->PassajireBox[4];
    s.wagon->StartUnLoading();
    EXPECT_TRUE(s.wagon->UnLoadingBool);
    // Nine steps must change nothing; the tenth frees seat 4.
    TickFor(s.world, kTickSteps - 1);
    EXPECT_EQ(SeatTypes(*s.wagon), (std::vector<int>{1, 2, 1, 3, 1}));
    s.world.Tick();
    EXPECT_EQ(SeatTypes(*s.wagon), (std::vector<int>{1, 2, 1, 3, 0}));
    EXPECT_FALSE(seat4->active_self());
    TickFor(s.world, kTickSteps);
    EXPECT_EQ(SeatTypes(*s.wagon), (std::vector<int>{1, 2, 0, 3, 0}));
    TickFor(s.world, kTickSteps);
    EXPECT_EQ(SeatTypes(*s.wagon), (std::vector<int>{0, 2, 0, 3, 0}));
    // No type-1 passenger is left, so five further ticks must not touch types 2 and 3.
    TickFor(s.world, 5 * kTickSteps);
    EXPECT_EQ(SeatTypes(*s.wagon), (std::vector<int>{0, 2, 0, 3, 0}));
    EXPECT_EQ(
        s.world.Find("Wagon")->child(0)->child(0)->child(0)->child(1)->child(1)->active_self(),
        true)
        << "the type-2 passenger in seat 1 still shows";
}

// A seat is reserved at launch but its figure shows only on landing. The seat therefore already
// reads type 2 while its object is inactive, and alighting has to wait for the landing.
TEST(AlightingTest, APassengerStillFlyingInStaysUntilItHasLanded) {
    AlightingScene s(2, {0, 0});  // two free seats
    // A slow hop: the body lands only on the 41st step, after two alighting ticks.
    for (SceneObject* passenger : s.templates.passengers) {
        // The templates are changed, so this must happen before PeopleLoading launches a
        // passenger.
        auto* flight = passenger->GetComponent<PasajirController_SC>();
        // The height after k steps is k - 0.05 k (k - 1) / 2. It is still 1 at step 40 and falls
        // below zero before step 50, so the tick at step 50 is the first to find the passenger
        // seated.
        flight->Start_Speed_Y_Down = 1.0f;
        flight->Gravity = 0.05f;
    }
    s.wagon->PeopleLoading("Stickman_Type_2_Spot", glm::vec3(0.0f));
    SceneObject* seated = s.wagon->PassajireBox[0];
    s.wagon->StartUnLoading();
    TickFor(s.world, 2 * kTickSteps);
    EXPECT_EQ(SeatTypes(*s.wagon), (std::vector<int>{2, 0}));
    EXPECT_FALSE(seated->active_self());
    // Reaches step 50 in total: the ticks at 30 and 40 still pass the passenger over.
    TickFor(s.world, 3 * kTickSteps);
    EXPECT_EQ(SeatTypes(*s.wagon), (std::vector<int>{0, 0})) << "let off once seated";
    EXPECT_FALSE(seated->active_self()) << "no passenger left showing in a free seat";
}

TEST(AlightingTest, NoPassengerOfTheStopsTypeMeansNoFlight) {
    AlightingScene s(4, {1, 2, 3});
    s.wagon->StartUnLoading();
    TickFor(s.world, 5 * kTickSteps);
    EXPECT_EQ(SeatTypes(*s.wagon), (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(FlyingPassengers(s.world).empty());
}

TEST(AlightingTest, FlightStartsAtTheSeatAndIsAnAlightingFlight) {
    AlightingScene s(2, {2, 2});
    // Seat 1 is the last one and so empties first. Its position is read now, while the box still
    // holds the seat.
    const glm::vec3 seat_position = s.wagon->PassajireBox[1]->position();
    // The flag is handed to the flight at launch, so the wagon must become VIP before the first
    // tick.
    s.wagon->VipVoid();
    s.wagon->StartUnLoading();
    TickFor(s.world, kTickSteps);
    auto flying = FlyingPassengers(s.world);
    ASSERT_EQ(flying.size(), 1u);
    auto* flight = flying[0]->GetComponent<PasajirController_SC>();
    EXPECT_FALSE(flight->Pogruzka);
    EXPECT_TRUE(flight->Vip);
    EXPECT_EQ(flying[0]->name(), "Passajir_Type_2_Object");
    EXPECT_EQ(flight->EndPosition->parent()->name().substr(0, 6), "Place_");
    // The root started on the seat and has made one step toward the spot since.
    const glm::vec3 start = seat_position;
    // RealSpeed is the length of one step, so the tolerance allows that single step plus rounding.
    EXPECT_NEAR(glm::distance(flying[0]->position(), start), 0.0f, flight->RealSpeed + 1e-4f);
}

// A draw may not repeat the last index, which starts at 0. With two spots that leaves one choice
// each time, so the random draw gives 1, 0, 1, 0, 1 whatever the seed.
TEST(AlightingTest, TwoSpotsAlternateStartingWithSpotOne) {
    StopSettings stop;
    stop.place_1_spots = 2;
    stop.place_2_spots = 2;
    AlightingScene s(1, {1, 1, 1, 1, 1}, stop);
    s.wagon->StartUnLoading();
    std::vector<std::string> spots;
    for (int k = 0; k < 5; ++k) {
        TickFor(s.world, kTickSteps);
        auto targets = s.Targets();
        ASSERT_FALSE(targets.empty());
        // Targets lists the oldest first, so the back is the passenger launched by this tick.
        spots.push_back(targets.back()->name());
        EXPECT_EQ(s.wagon->OldRandomVugruzkaPos, spots.back() == "Spot_1" ? 1 : 0);
    }
    EXPECT_EQ(spots, (std::vector<std::string>{"Spot_1", "Spot_0", "Spot_1", "Spot_0", "Spot_1"}));
}

// With one spot, index 0 is both the last one used and the only one there is. Redrawing until the
// index differs would never end, so the rule against repeats has to give way here.
TEST(AlightingTest, AStopWithOneSpotReusesItInsteadOfDrawingForEver) {
    StopSettings stop;
    stop.place_1_spots = 1;
    stop.place_2_spots = 1;
    AlightingScene s(1, {1, 1}, stop);
    s.wagon->StartUnLoading();
    TickFor(s.world, 2 * kTickSteps);
    EXPECT_EQ(SeatTypes(*s.wagon), (std::vector<int>{0, 0}));
    for (SceneObject* target : s.Targets())
        EXPECT_EQ(target->name(), "Spot_0");
}

TEST(AlightingTest, SpotNeverRepeatsTheLastIndexAcrossStops) {
    StopSettings stop;
    stop.place_1_spots = 4;
    stop.place_2_spots = 4;
    AlightingScene s(3, std::vector<int>(12, 3), stop);
    s.wagon->StartUnLoading();
    // Matches the wagon's starting index, so even the first passenger may not go to Spot_0.
    int previous = 0;
    for (int k = 0; k < 12; ++k) {
        TickFor(s.world, kTickSteps);
        // This also proves a launch on each tick: without one the index would stay the same and
        // the check would fail.
        EXPECT_NE(s.wagon->OldRandomVugruzkaPos, previous) << "passenger " << k;
        previous = s.wagon->OldRandomVugruzkaPos;
    }
}

struct PlaceCase {
    const char* name;
    glm::vec3 place_1;
    glm::vec3 place_2;
    const char* expected;
};

class NearerPlaceTest : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(NearerPlaceTest, PassengersGoToTheNearerPlace) {
    const PlaceCase& c = GetParam();
    StopSettings stop;
    stop.place_1 = c.place_1;
    stop.place_2 = c.place_2;
    AlightingScene s(1, {1, 1}, stop);
    s.wagon->StartUnLoading();
    TickFor(s.world, 2 * kTickSteps);
    for (SceneObject* target : s.Targets())
        EXPECT_EQ(target->parent()->name(), c.expected);
    // Guards the loop above, which would pass without checking anything if no passenger had left.
    EXPECT_EQ(s.Targets().size(), 2u);
}

// The wagon stands at the origin, so the distances are 3 against 8, 9 against 8, and 8 against 8.
// Place 1 must be strictly nearer to win; a tie goes to place 2.
INSTANTIATE_TEST_SUITE_P(
    Places, NearerPlaceTest,
    ::testing::Values(PlaceCase{"PlaceOneNearer", {-3, 0, 0}, {8, 0, 0}, "Place_1"},
                      PlaceCase{"PlaceTwoNearer", {-9, 0, 0}, {8, 0, 0}, "Place_2"},
                      PlaceCase{"EqualDistancesGoToPlaceTwo", {-8, 0, 0}, {8, 0, 0}, "Place_2"}),
    [](const auto& info) { return std::string(info.param.name); });

struct HintCase {
    const char* name;
    int stop_type;
    std::vector<int> seated;
    bool expected;
};

class FirstFareHintTest : public ::testing::TestWithParam<HintCase> {};

// Seat 0 is the last to be reached, so the test runs up to the tick before its turn, checks that
// the hint is unchanged, then gives one more tick.
TEST_P(FirstFareHintTest, OnlyATypeOnePassengerFromSeatZeroShowsTheFirstFareHint) {
    const HintCase& c = GetParam();
    AlightingScene s(c.stop_type, c.seated);
    s.wagon->StartUnLoading();
    // Every passenger of the type but the one in seat 0 leaves first.
    int others = 0;
    // Starts at seat 1 to leave seat 0 out. For {1, 1, 2} at a type-1 stop this gives 1: seat 1
    // leaves at step 10 and seat 0 at step 20.
    for (std::size_t i = 1; i < c.seated.size(); ++i)
        others += c.seated[i] == c.stop_type ? 1 : 0;
    TickFor(s.world, others * kTickSteps);
    EXPECT_TRUE(s.hint->child(1)->active_self());
    EXPECT_FALSE(s.hint->child(2)->active_self());
    TickFor(s.world, kTickSteps);
    EXPECT_EQ(s.hint->child(2)->active_self(), c.expected);
    EXPECT_EQ(s.hint->child(1)->active_self(), !c.expected);
    EXPECT_EQ(s.wagon->ObuchStady_2, c.expected);
}

// In the second case seat 0 does empty, but with type 2. In the third, seats 2 and 1 pay type-1
// fares while seat 0 keeps its type-2 passenger, so the hint stays put.
INSTANTIATE_TEST_SUITE_P(Seats, FirstFareHintTest,
                         ::testing::Values(HintCase{"TypeOneFromSeatZero", 1, {1, 1, 2}, true},
                                           HintCase{"TypeTwoFromSeatZero", 2, {2, 1}, false},
                                           HintCase{
                                               "TypeOneFromAnotherSeatOnly", 1, {2, 1, 1}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AlightingTest, TheFirstFareHintRunsOncePerWagon) {
    AlightingScene s(1, {1});
    s.wagon->StartUnLoading();
    TickFor(s.world, kTickSteps);
    ASSERT_TRUE(s.wagon->ObuchStady_2);
    // Puts the stages back as they were before the first fare, so a second switch would be
    // visible. ObuchStady_2 stays set and must prevent it.
    s.hint->child(1)->SetActive(true);
    s.hint->child(2)->SetActive(false);
    // Seat runs 20 steps, so with unloading still on, the new passenger could land and leave
    // before the second part begins.
    s.wagon->StopUnLoading();
    s.Seat({1});
    s.wagon->StartUnLoading();
    TickFor(s.world, kTickSteps);
    EXPECT_EQ(SeatTypes(*s.wagon), (std::vector<int>{0}));
    EXPECT_TRUE(s.hint->child(1)->active_self());
    EXPECT_FALSE(s.hint->child(2)->active_self());
}

TEST(AlightingTest, StopUnLoadingEndsTheTicks) {
    AlightingScene s(1, {1, 1, 1});
    s.wagon->StartUnLoading();
    // A second start while the first is running must not add another routine; two of them would
    // free two seats in the first ten steps.
    s.wagon->StartUnLoading();
    TickFor(s.world, kTickSteps);
    EXPECT_EQ(SeatTypes(*s.wagon), (std::vector<int>{1, 1, 0})) << "one routine only";
    s.wagon->StopUnLoading();
    EXPECT_FALSE(s.wagon->UnLoadingBool);
    // Two type-1 passengers remain, so unchanged seats show that the ticks stopped rather than ran
    // out of passengers.
    TickFor(s.world, 5 * kTickSteps);
    EXPECT_EQ(SeatTypes(*s.wagon), (std::vector<int>{1, 1, 0}));
}

}  // namespace
}  // namespace loopline
