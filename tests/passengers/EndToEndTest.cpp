#include <gtest/gtest.h>

#include "passengers/PassengerFixture.h"
#include "passengers/PlaceController.h"
#include "support/GameFixture.h"

namespace loopline {
namespace {

using testing::Counts;
using testing::LoopScene;
using testing::SeatTypes;
using testing::TickFor;
using testing::WagonDistance;

constexpr float kStation = 300.0f;  // the loading zone spans 280 to 320
constexpr float kStop = 600.0f;     // the type-1 unloading zone spans 580 to 620
constexpr int kTickSteps = 10;

int Taken(const VagonController& wagon) {
    int taken = 0;
    for (SceneObject* seat : wagon.PassajireBox)
        taken += seat != nullptr ? 1 : 0;
    return taken;
}

int ActiveSeatedFigures(const VagonController& wagon) {
    int shown = 0;
    for (std::size_t i = 0; i < wagon.NewPlaser->child_count(); ++i)
        shown += testing::ActiveFigures(*wagon.NewPlaser->child(i));
    return shown;
}

// The whole road of the passengers, through presses, releases and world steps only.
TEST(EndToEndTest, BoardAtAStationAndEarnAtAnUnloadingStop) {
    LoopScene s(2, SeatSettings{.seats = Counts({4})}, testing::Seeded(4));
    GameController& gc = s.AddBareGame();
    // Platform 0 lies behind the rear wagon's stand, platform 1 beside the front wagon's.
    StationParts station = s.AddStationAt(
        kStation,
        {PlatformSettings{
             .position = {-6, 0, -10}, .measuring_point = {-6, 0, -10}, .slots = Counts({3})},
         PlatformSettings{
             .position = {-6, 0, 14}, .measuring_point = {-6, 0, 14}, .slots = Counts({2})}});
    PlaceController& behind = *station.platforms[0];
    PlaceController& beside = *station.platforms[1];
    // One junction open: types 1 and 2 wait, so some passengers stay on at a type-1 stop.
    station.station->OpenNewRails();
    s.AddStopAt(kStop, 1);
    VagonController& front = s.wagon(0);
    VagonController& rear = s.wagon(1);
    rear.VipVoid();

    // Drive in and stand with both wagons in the zone, the locomotive past it.
    s.StopAt(kStation + 28.0f);
    ASSERT_TRUE(s.Standing());
    ASSERT_GT(WagonDistance(s.Distance(), 1) - 6.0f, kStation - 20.0f);
    ASSERT_LT(WagonDistance(s.Distance(), 0) + 6.0f, kStation + 20.0f);
    EXPECT_TRUE(front.LoadingBool);
    EXPECT_TRUE(rear.LoadingBool);
    EXPECT_FALSE(behind.SpawnStart);
    EXPECT_EQ(front.SpotSC, station.station);
    const int ticks_at_stop = s.world.haptics().ticks();

    // Every 0.2 s each wagon takes one passenger from the platform nearest to it.
    TickFor(s.world, kTickSteps);
    EXPECT_EQ(Taken(front), 1);
    EXPECT_EQ(Taken(rear), 1);
    EXPECT_EQ(beside.MobCounter, 1);
    EXPECT_EQ(behind.MobCounter, 2);
    EXPECT_EQ(ActiveSeatedFigures(front), 0) << "still flying";
    TickFor(s.world, kTickSteps);
    EXPECT_EQ(ActiveSeatedFigures(front), 1) << "the first flight has landed on seat 0";
    EXPECT_EQ(beside.MobCounter, 0);
    EXPECT_EQ(behind.MobCounter, 1);
    // The front wagon's nearest platform is empty now: the next nearest gives the last one.
    TickFor(s.world, kTickSteps);
    EXPECT_EQ(Taken(front) + Taken(rear), 5);
    EXPECT_EQ(behind.MobCounter + beside.MobCounter, 0);
    TickFor(s.world, 3 * kTickSteps);
    EXPECT_EQ(Taken(front) + Taken(rear), 5);
    EXPECT_EQ(ActiveSeatedFigures(front) + ActiveSeatedFigures(rear), 5);
    EXPECT_EQ(s.world.haptics().ticks() - ticks_at_stop, 5) << "a selection tick per launch";

    // A press stops boarding on every wagon; the last wagon leaving restarts spawning.
    s.Press();
    EXPECT_FALSE(front.LoadingBool);
    EXPECT_FALSE(rear.LoadingBool);
    while (WagonDistance(s.Distance(), 1) - 6.0f < kStation + 20.0f + 1.0f)
        s.world.Tick();
    s.world.Tick();
    EXPECT_TRUE(behind.SpawnStart);
    EXPECT_TRUE(beside.SpawnStart);

    // Stand at the type-1 stop: type-1 passengers leave, last seat first, each paid at once.
    const std::vector<int> front_before = SeatTypes(front);
    const std::vector<int> rear_before = SeatTypes(rear);
    s.StopAt(kStop + 30.0f);
    EXPECT_EQ(front.VirguzkaSpotName, "Vigruzka_Trigger_Type_1");
    EXPECT_EQ(rear.VirguzkaSpotName, "Vigruzka_Trigger_Type_1");
    EXPECT_TRUE(front.UnLoadingBool);

    auto expected_order = [](const std::vector<int>& types) {
        std::vector<std::size_t> order;
        for (std::size_t i = types.size(); i-- > 0;)
            if (types[i] == 1) order.push_back(i);
        return order;
    };
    const auto front_order = expected_order(front_before);
    const auto rear_order = expected_order(rear_before);
    // The fixed seed seats both types, so the test sees passengers leave and stay.
    ASSERT_FALSE(front_order.empty());
    ASSERT_FALSE(rear_order.empty());
    ASSERT_LT(front_order.size() + rear_order.size(), 5u);
    float paid = 0.0f;
    const std::size_t rounds = std::max(front_order.size(), rear_order.size());
    std::vector<int> front_now = front_before;
    std::vector<int> rear_now = rear_before;
    for (std::size_t round = 0; round < rounds; ++round) {
        TickFor(s.world, kTickSteps);
        if (round < front_order.size()) {
            front_now[front_order[round]] = 0;
            paid += 10.0f;
        }
        if (round < rear_order.size()) {
            rear_now[rear_order[round]] = 0;
            paid += 20.0f;  // the VIP wagon earns double
        }
        EXPECT_EQ(SeatTypes(front), front_now) << "round " << round;
        EXPECT_EQ(SeatTypes(rear), rear_now) << "round " << round;
        EXPECT_EQ(gc.Money, paid);
        EXPECT_EQ(s.world.store().GetFloat("Money", -1.0f), paid) << "saved at once";
        EXPECT_EQ(s.player().Money, paid);
    }
    TickFor(s.world, 5 * kTickSteps);
    EXPECT_EQ(gc.Money, paid);
    s.Press();
    EXPECT_FALSE(front.UnLoadingBool);
    EXPECT_FALSE(rear.UnLoadingBool);
    for (int type : SeatTypes(front))
        EXPECT_NE(type, 1);
    for (int type : SeatTypes(rear))
        EXPECT_NE(type, 1);
    // Everything spawned removes itself: the flights and their money effects are gone.
    s.world.RunFor(20.0);
    EXPECT_TRUE(testing::FlyingPassengers(s.world).empty());
    EXPECT_EQ(testing::CountRoots(s.world, "Money_Effect"), 0);
    EXPECT_EQ(testing::CountRoots(s.world, "Money_Effect_Vip"), 0);
}

TEST(EndToEndTest, OnlyTheWagonsInsideTheZoneBoard) {
    LoopScene s(3, SeatSettings{.seats = Counts({4})});
    StationParts station =
        s.AddStationAt(kStation, {PlatformSettings{.slots = Counts({6})}}, 10.0f);
    // Stand with only the first wagon over the 10-unit zone; the cars are 3 units apart.
    s.StopAt(kStation + 16.49f);
    ASSERT_TRUE(s.Standing());
    TickFor(s.world, 3 * kTickSteps);
    EXPECT_EQ(Taken(s.wagon(0)), 3);
    EXPECT_EQ(Taken(s.wagon(1)), 0);
    EXPECT_EQ(Taken(s.wagon(2)), 0);
    EXPECT_FALSE(s.wagon(1).LoadingBool);
    EXPECT_EQ(station.platforms[0]->MobCounter, 3);
}

TEST(EndToEndTest, RollingThroughPausesSpawningWhileTheLocomotiveIsInside) {
    LoopScene s(2);
    StationParts station = s.AddStationAt(kStation, {PlatformSettings{.slots = Counts({6})}});
    PlaceController& place = *station.platforms[0];
    station.station->StartSpawn();
    ASSERT_TRUE(place.SpawnStart);
    s.DriveTo(kStation - 20.0f - 6.0f - 1.0f);  // just short of the zone
    bool paused_inside = false;
    while (s.Distance() < kStation + 20.0f + 6.0f) {
        s.world.Tick();
        paused_inside = paused_inside || !place.SpawnStart;
        EXPECT_FALSE(s.wagon(0).LoadingBool) << "never boards while moving";
    }
    EXPECT_TRUE(paused_inside);
    EXPECT_FALSE(place.SpawnStart) << "stays paused until the last wagon has left";
    while (WagonDistance(s.Distance(), 1) - 6.0f < kStation + 21.0f)
        s.world.Tick();
    s.world.Tick();
    EXPECT_TRUE(place.SpawnStart);
    EXPECT_EQ(place.MobCounter, 6) << "nobody boarded";
}

TEST(EndToEndTest, PassingThroughAStopStillHandsOverItsPlaces) {
    LoopScene s(2);
    StopParts stop = s.AddStopAt(kStop, 3);
    s.DriveTo(kStop + 40.0f);
    EXPECT_EQ(s.wagon(0).VirguzkaSpotName, "Vigruzka_Trigger_Type_3");
    EXPECT_EQ(s.wagon(1).VigruzkaPlase_1, stop.place_1);
    EXPECT_EQ(s.wagon(1).VigruzkaPlase_2, stop.place_2);
    EXPECT_FALSE(s.wagon(0).UnLoadingBool);
}

}  // namespace
}  // namespace loopline
