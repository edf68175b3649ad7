#include <gtest/gtest.h>

#include "app/FareFlights.h"
#include "game/GameController.h"
#include "passengers/VagonController.h"
#include "platform/Camera.h"
#include "platform/SceneObject.h"
#include "platform/World.h"
#include "train/PlayerController.h"

namespace loopline {
namespace {

/// A camera looking at one wagon with two seated passengers, stopped at a type-3 stop.
struct FareScene {
    World world;
    Camera& camera = world.CreateObject("Camera").AddComponent<Camera>();
    GameController& game = world.CreateObject("GameController").AddComponent<GameController>();
    PlayerController& player = world.CreateObject("Train_Golova").AddComponent<PlayerController>();
    SceneObject& wagon_object = world.CreateObject("Train_Vagon_1");
    VagonController& wagon = wagon_object.AddComponent<VagonController>();
    SceneObject& figure = world.CreateObject("Stickman_Type_3_Vagon");
    FareFlights flights;

    FareScene() {
        camera.object().SetPosition({0.0f, 0.0f, -20.0f});
        wagon_object.SetPosition({0.0f, 0.0f, 0.0f});
        player.VagonBox = {&wagon};
        wagon.PassajireBox = {&figure, &figure};
        wagon.VirguzkaSpotName = "Vigruzka_Trigger_Type_3";
        wagon.UnLoadingBool = true;
        flights.Update(player, game, camera, 0.0);
    }
};

struct FareCase {
    const char* name;
    bool vip;
    bool unloading;
    int seats_after;      ///< seated passengers in the next frame
    float money_added;    ///< what the balance gained in it
    int expected_amount;  ///< the flight's "+N", or 0 for no flight
};

class FareFlightsTest : public testing::TestWithParam<FareCase> {};

TEST_P(FareFlightsTest, APaidFareFliesFromItsWagonWithItsAmount) {
    const FareCase& c = GetParam();
    FareScene s;
    s.wagon.VipBool = c.vip;
    s.wagon.UnLoadingBool = c.unloading;
    s.wagon.PassajireBox.resize(3, nullptr);
    for (std::size_t i = 0; i < s.wagon.PassajireBox.size(); ++i)
        s.wagon.PassajireBox[i] = static_cast<int>(i) < c.seats_after ? &s.figure : nullptr;
    s.game.Money += c.money_added;
    s.flights.Update(s.player, s.game, s.camera, 0.1);
    if (c.expected_amount == 0) {
        EXPECT_TRUE(s.flights.flights().empty());
        return;
    }
    ASSERT_EQ(s.flights.flights().size(), 1u);
    const CoinFlight& flight = s.flights.flights()[0];
    EXPECT_EQ(flight.amount, c.expected_amount);
    EXPECT_DOUBLE_EQ(flight.start, 0.1);
    // The wagon is straight ahead of the camera: the coin sets off from the canvas's middle.
    EXPECT_NEAR(flight.from.x, 540.0f, 1.0f);
    EXPECT_NEAR(flight.from.y, 960.0f, 1.0f);
}

INSTANTIATE_TEST_SUITE_P(
    Fares, FareFlightsTest,
    testing::Values(FareCase{"OnePassengerOff", false, true, 1, 30.0f, 30},
                    FareCase{"FromAVipWagon", true, true, 1, 60.0f, 60},
                    FareCase{"TwoInOneFrame", false, true, 0, 60.0f, 60},
                    FareCase{"SeatsRebuiltWithoutAFare", false, true, 1, 0.0f, 0},
                    FareCase{"BoardingIsNoFare", false, true, 3, 30.0f, 0},
                    FareCase{"NotAtAStop", false, false, 1, 30.0f, 0}),
    [](const testing::TestParamInfo<FareCase>& info) { return std::string(info.param.name); });

TEST(FareFlightLifetime, AFlightEndsOnceItHasLandedAndTheCounterHasBounced) {
    FareScene s;
    s.wagon.PassajireBox = {&s.figure};
    s.game.Money += 30.0f;
    s.flights.Update(s.player, s.game, s.camera, 1.0);
    ASSERT_EQ(s.flights.flights().size(), 1u);
    const double landed = 1.0 + FareFlights::kFlightSeconds + FareFlights::kBounceSeconds;
    s.flights.Update(s.player, s.game, s.camera, landed - 0.01);
    EXPECT_EQ(s.flights.flights().size(), 1u);
    s.flights.Update(s.player, s.game, s.camera, landed + 0.01);
    EXPECT_TRUE(s.flights.flights().empty());
}

TEST(FareFlightGift, MoneyGivenWithoutAFareFliesInAsAGiftAndTheCounterWaitsForIt) {
    FareScene s;
    // The guide's top-up: the balance rises while every passenger keeps their seat.
    s.game.Money += 100.0f;
    s.flights.Update(s.player, s.game, s.camera, 2.0);
    ASSERT_EQ(s.flights.flights().size(), 1u);
    const CoinFlight& gift = s.flights.flights()[0];
    EXPECT_TRUE(gift.gift);
    EXPECT_EQ(gift.amount, 100);
    EXPECT_EQ(gift.from, kGiftLineCentre);
    // Until the coin lands the counter leaves it out; then it counts.
    EXPECT_EQ(s.flights.InFlight(2.0 + FareFlights::kFlightSeconds * 0.5), 100);
    EXPECT_EQ(s.flights.InFlight(2.0 + FareFlights::kFlightSeconds + 0.01), 0);
    // The line that tells of it outlasts the flight, then goes.
    s.flights.Update(s.player, s.game, s.camera, 2.0 + FareFlights::kGiftLineSeconds - 0.05);
    EXPECT_EQ(s.flights.flights().size(), 1u);
    s.flights.Update(s.player, s.game, s.camera, 2.0 + FareFlights::kGiftLineSeconds + 0.05);
    EXPECT_TRUE(s.flights.flights().empty());
}

}  // namespace
}  // namespace loopline
