/*
 * Checks how a wagon takes passengers from a platform, seats them and keeps them when its seat set
 * changes. StartLoading runs a routine that asks the station for one passenger every 0.2 s;
 * PeopleLoading then fills a seat entry at once and launches a flying copy, and the seated figure
 * appears when that copy lands. Some tests run this whole path, while others call PeopleLoading
 * directly to choose the types and skip the platform. Seat entries therefore change before the
 * visible figures do, which decides how long each test has to tick.
 */
#include "passengers/VagonController.h"

#include <gtest/gtest.h>

#include "passengers/PasajirController_SC.h"
#include "passengers/PassengerFixture.h"
#include "passengers/SpotController.h"

namespace loopline {
namespace {

using testing::ActiveFigures;
using testing::Counts;
using testing::FlyingPassengers;
using testing::SeatTypes;
using testing::TickFor;

constexpr int kTickSteps = 10;    // 0.2 s of 20 ms steps
constexpr int kFlightSteps = 10;  // the template numbers land on the tenth step

/// A station with one platform beside a wagon, both built as the scene builds them.
struct BoardingScene {
    // The wagon comes last because AddWagon hands it the templates, the hint and the station,
    // which must exist by then. Of the four hint stages only stage 0 starts active.
    BoardingScene(int waiting, int seats) {
        StationSettings settings;
        settings.platforms[0] = PlatformSettings{
            .position = {5, 0, 0}, .measuring_point = {5, 0, 0}, .slots = Counts({waiting})};
        station = BuildStation(world, settings);
        station.station->Loadging();
        templates = BuildPassengerTemplates(world);
        hint = &world.CreateObject("Hint");
        for (int k = 0; k < 4; ++k)
            hint->AddChild("Stage_" + std::to_string(k)).SetActive(k == 0);
        wagon = &AddWagon("Wagon", seats);
    }
    VagonController& AddWagon(const std::string& name, int seats) {
        // Set 0 has the given number of seats and each later set has two more, so a switch to set
        // 1 is visible in the seat count.
        VagonController& w = testing::MakeWagon(world, name, glm::vec3(0.0f),
                                                SeatSettings{.seats = Counts({seats, seats + 2})});
        WireWagonPassengers(w, templates, hint);
        // The station is assigned directly, so loading can start without driving the wagon into a
        // stop.
        w.SpotSC = station.station;
        return w;
    }
    World world;
    StationParts station;
    PassengerTemplates templates;
    SceneObject* hint = nullptr;
    VagonController* wagon = nullptr;
};

// The first passenger comes after a full interval: nothing at step 9, one at step 10, the second
// at step 20. An empty platform does not end the routine, so passengers who turn up later can
// still board.
TEST(VagonBoardingTest, OnePassengerPerTickUntilThePlatformIsEmpty) {
    BoardingScene s(2, 4);
    PlaceController& place = *s.station.platforms[0];
    s.wagon->StartLoading();
    EXPECT_TRUE(s.wagon->LoadingBool);
    TickFor(s.world, kTickSteps - 1);
    EXPECT_EQ(SeatTypes(*s.wagon), (std::vector<int>{0, 0, 0, 0}));
    s.world.Tick();
    EXPECT_EQ(SeatTypes(*s.wagon), (std::vector<int>{1, 0, 0, 0}));
    EXPECT_EQ(place.MobCounter, 1);
    TickFor(s.world, kTickSteps);
    EXPECT_EQ(SeatTypes(*s.wagon), (std::vector<int>{1, 1, 0, 0}));
    EXPECT_EQ(place.MobCounter, 0);
    TickFor(s.world, 5 * kTickSteps);
    EXPECT_EQ(SeatTypes(*s.wagon), (std::vector<int>{1, 1, 0, 0}));
    EXPECT_TRUE(s.wagon->IsRoutineRunning("PogruzkaIE"));
}

TEST(VagonBoardingTest, FlightLeavesFromTheWaitingFigureAndShowsTheSeatOnLanding) {
    BoardingScene s(1, 2);
    PlaceController& place = *s.station.platforms[0];
    // Boarding clears the platform's entry and hides the figure, so the pointer and its position
    // are taken beforehand.
    SceneObject* waiting = place.Mob_Box_Stickman[0];
    const glm::vec3 start = waiting->position();
    s.wagon->StartLoading();
    TickFor(s.world, kTickSteps);

    auto flying = FlyingPassengers(s.world);
    ASSERT_EQ(flying.size(), 1u);
    SceneObject* seated = s.wagon->PassajireBox[0];
    ASSERT_NE(seated, nullptr);
    EXPECT_EQ(seated->name(), "Stickman_Type_1_Vagon");
    EXPECT_EQ(seated->parent(), s.wagon->NewPlaser->child(0));
    EXPECT_FALSE(seated->active_self()) << "shown only when the flight lands";
    EXPECT_FALSE(waiting->active_self());
    auto* flight = flying[0]->GetComponent<PasajirController_SC>();
    ASSERT_NE(flight, nullptr);
    EXPECT_TRUE(flight->Pogruzka);
    // The flight aims at the figure inside the seat, so landing can show exactly the one that the
    // seat entry holds.
    EXPECT_EQ(flight->EndPosition, seated);
    EXPECT_EQ(flight->MyTransform, flying[0]) << "points into the copy, not the template";
    EXPECT_EQ(flying[0]->position(), start);

    // The body lands on the tenth physics step: the seat shows and the copy goes in that step.
    for (int step = 1; step < kFlightSteps; ++step) {
        s.world.Step();
        EXPECT_FALSE(seated->active_self()) << "step " << step;
        EXPECT_EQ(FlyingPassengers(s.world).size(), 1u);
    }
    s.world.Step();
    EXPECT_TRUE(seated->active_self());
    EXPECT_TRUE(FlyingPassengers(s.world).empty());
    EXPECT_EQ(ActiveFigures(*s.wagon->NewPlaser->child(0)), 1);
}

// With 3 waiting and 4 free seats, a second routine would have seated two passengers by step 10.
// After the stop, ten more intervals pass with seats and passengers still available, so only the
// stop can explain the unchanged counts.
TEST(VagonBoardingTest, StopLoadingEndsTheTicks) {
    BoardingScene s(3, 4);
    s.wagon->StartLoading();
    s.wagon->StartLoading();
    TickFor(s.world, kTickSteps);
    EXPECT_EQ(SeatTypes(*s.wagon), (std::vector<int>{1, 0, 0, 0})) << "one routine only";
    s.wagon->StopLoading();
    EXPECT_FALSE(s.wagon->LoadingBool);
    TickFor(s.world, 10 * kTickSteps);
    EXPECT_EQ(SeatTypes(*s.wagon), (std::vector<int>{1, 0, 0, 0}));
    EXPECT_EQ(s.station.platforms[0]->MobCounter, 2);
}

// Four passengers wait for two wagons of 2 seats, so both can fill. The flag ObuchStady_1 belongs
// to each wagon, while the hint stages are shared.
TEST(VagonBoardingTest, EachWagonShowsTheWagonFullHintOnceOnItsOwn) {
    BoardingScene s(4, 2);
    VagonController& second = s.AddWagon("Second", 2);
    SceneObject& stage0 = *s.hint->child(0);
    SceneObject& stage1 = *s.hint->child(1);
    s.wagon->StartLoading();
    TickFor(s.world, 2 * kTickSteps);
    EXPECT_EQ(SeatTypes(*s.wagon), (std::vector<int>{1, 1}));
    EXPECT_TRUE(stage0.active_self()) << "full only counts at the next tick";
    // The seats fill at steps 10 and 20; the interval that ends at step 30 finds no free seat and
    // moves the hint from stage 0 to stage 1.
    s.world.RunFor(0.2);
    EXPECT_FALSE(stage0.active_self());
    EXPECT_TRUE(stage1.active_self());
    EXPECT_TRUE(s.wagon->ObuchStady_1);

    // Put the stages back: the same wagon never runs the step again.
    stage0.SetActive(true);
    stage1.SetActive(false);
    TickFor(s.world, 5 * kTickSteps);
    EXPECT_TRUE(stage0.active_self());
    EXPECT_FALSE(stage1.active_self());

    second.StartLoading();
    // Two intervals seat the last two passengers and the third finds the second wagon full.
    TickFor(s.world, 3 * kTickSteps);
    EXPECT_TRUE(second.ObuchStady_1);
    EXPECT_FALSE(stage0.active_self());
    EXPECT_TRUE(stage1.active_self());
}

// The gap at seat 1 shows that passengers keep their seat index in the new set: types 3 and 1 stay
// at 0 and 2 and are not moved together.
TEST(VagonBoardingTest, SeatSetChangeKeepsEverySeatedPassenger) {
    BoardingScene s(1, 4);
    s.wagon->PeopleLoading("Stickman_Type_3_Spot", glm::vec3(1.0f));
    s.wagon->PeopleLoading("Stickman_Type_2_Spot", glm::vec3(1.0f));
    s.wagon->PeopleLoading("Stickman_Type_1_Spot", glm::vec3(1.0f));
    // All three flights land within these steps, so the change starts with every seated figure
    // shown.
    TickFor(s.world, kFlightSteps);
    // Seat 1 leaves again, as at an unloading stop, so the taken seats are 0 and 2.
    s.wagon->PassajireBox[1]->SetActive(false);
    s.wagon->PassajireBox[1] = nullptr;
    // CapasityReloading points NewPlaser at another set, so the old one has to be remembered to
    // check that it was hidden.
    SceneObject* old_set = s.wagon->NewPlaser;

    // The argument is a zero-based set index, unlike the level given to a station's
    // CapasityUpgrade, which starts at 1.
    s.wagon->CapasityReloading(1);
    EXPECT_FALSE(old_set->active_self());
    EXPECT_EQ(s.wagon->NewPlaser, s.wagon->SpotsTransform->child(1));
    EXPECT_TRUE(s.wagon->NewPlaser->active_self());
    EXPECT_EQ(SeatTypes(*s.wagon), (std::vector<int>{3, 0, 1, 0, 0, 0}));
    for (std::size_t i = 0; i < s.wagon->PassajireBox.size(); ++i) {
        SceneObject* seat = s.wagon->NewPlaser->child(i);
        EXPECT_EQ(ActiveFigures(*seat), s.wagon->PassajireBox[i] == nullptr ? 0 : 1);
        if (s.wagon->PassajireBox[i] != nullptr) {
            EXPECT_EQ(s.wagon->PassajireBox[i]->parent(), seat);
        }
    }
}

// The flight still aims at the figure in the old set, so its landing cannot reveal the new one;
// the change itself has to show it. The late landing must also leave the new seat entries alone.
TEST(VagonBoardingTest, SeatSetChangeDuringAFlightShowsTheNewFigureAtOnce) {
    BoardingScene s(1, 2);
    s.wagon->PeopleLoading("Stickman_Type_4_Spot", glm::vec3(1.0f));
    s.wagon->CapasityReloading(1);
    EXPECT_TRUE(s.wagon->PassajireBox[0]->active_self());
    EXPECT_EQ(s.wagon->PassajireBox[0]->parent(), s.wagon->NewPlaser->child(0));
    TickFor(s.world, kFlightSteps);  // the flight lands on the old, hidden set
    EXPECT_EQ(SeatTypes(*s.wagon), (std::vector<int>{4, 0, 0, 0}));
}

// Index 0 selects the first set, with 3 seats, and the larger second set must be hidden.
TEST(VagonBoardingTest, NewGameSeatSetZeroKeepsAllSeatsFree) {
    BoardingScene s(1, 3);
    s.wagon->CapasityReloading(0);
    EXPECT_EQ(s.wagon->NewPlaser, s.wagon->SpotsTransform->child(0));
    EXPECT_TRUE(s.wagon->NewPlaser->active_self());
    EXPECT_FALSE(s.wagon->SpotsTransform->child(1)->active_self());
    EXPECT_EQ(SeatTypes(*s.wagon), (std::vector<int>{0, 0, 0}));
}

// The flag is fixed when a flight starts, so the one launched before VipVoid stays ordinary. No
// ticks run in between, so both copies are still in the air when they are read.
TEST(VagonBoardingTest, VipWagonFlightsCarryTheVipFlag) {
    BoardingScene s(2, 2);
    s.wagon->PeopleLoading("Stickman_Type_1_Spot", glm::vec3(1.0f));
    s.wagon->VipVoid();
    s.wagon->PeopleLoading("Stickman_Type_1_Spot", glm::vec3(1.0f));
    auto flying = FlyingPassengers(s.world);
    ASSERT_EQ(flying.size(), 2u);
    EXPECT_FALSE(flying[0]->GetComponent<PasajirController_SC>()->Vip);
    EXPECT_TRUE(flying[1]->GetComponent<PasajirController_SC>()->Vip);
}

// The second hand-over must leave the seated type 1 in place and must not launch a flight, since
// no seat could receive it.
TEST(VagonBoardingTest, FullWagonIgnoresAnotherHandOver) {
    BoardingScene s(1, 1);
    s.wagon->PeopleLoading("Stickman_Type_1_Spot", glm::vec3(1.0f));
    s.wagon->PeopleLoading("Stickman_Type_2_Spot", glm::vec3(1.0f));
    EXPECT_EQ(SeatTypes(*s.wagon), (std::vector<int>{1}));
    EXPECT_EQ(FlyingPassengers(s.world).size(), 1u);
}

}  // namespace
}  // namespace loopline
