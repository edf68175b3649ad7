#include <gtest/gtest.h>

#include <string>

#include "support/GameFixture.h"

namespace loopline::testing {
namespace {

/// A returning player's game past the loading screen, so every haptic signal is counted.
struct PressWorld : GameWorld {
    PressWorld() {
        SeedReturningPlayer(world.store());
        StartUp();
        ticks_before = world.haptics().ticks();
        pulses_before = world.haptics().pulses();
    }
    int Ticks() { return world.haptics().ticks() - ticks_before; }
    int Pulses() { return world.haptics().pulses() - pulses_before; }
    glm::vec3 JunctionTapPoint() const {
        return junctions[0].root->position() + glm::vec3(0, 4, 0);
    }
    /// Turns the camera on the junction, which stands away from the purchase points.
    void LookAtJunction() {
        train.locomotive_mover->PovtorCycle(path->ClosestDistance({300, 0, 300}));
        world.RunFor(3.0);
    }
    int ticks_before = 0;
    int pulses_before = 0;
};

struct PurchaseCase {
    std::string name;
    bool station;  ///< the station point, else the junction panel
    int money;
    bool bought;
};

void PrintTo(const PurchaseCase& c, std::ostream* os) {
    *os << c.name;
}

class PressPurchase : public ::testing::TestWithParam<PurchaseCase> {};

TEST_P(PressPurchase, PriceDecidesAndThePressNeverDrives) {
    const PurchaseCase& c = GetParam();
    PressWorld w;
    w.SetMoney(c.money);
    const int price = c.station ? kStationPrice : kPanelPrice;

    w.TapAt(c.station ? w.StationTapPoint() : w.PanelTapPoint());

    ASSERT_EQ(w.LastHit(), c.station ? w.station_purchase.root : w.panels[0].tap_target);
    EXPECT_EQ(c.station ? w.StationBought() : w.JunctionBought(), c.bought);
    EXPECT_EQ(w.ui.game->Money, static_cast<float>(c.bought ? c.money - price : c.money));
    EXPECT_EQ(w.world.store().GetFloat("Money", -1.0f),
              c.bought ? static_cast<float>(c.money - price) : -1.0f);
    EXPECT_EQ(w.Pulses(), c.bought ? 1 : 0);
    EXPECT_EQ(w.Ticks(), c.bought ? 0 : 1);
    EXPECT_FALSE(w.throttle_after_press);
    EXPECT_EQ(w.player().RealSpeed, -w.player().MinSpeed);
    // Only the point that is short of money shakes its sign.
    EXPECT_EQ(w.station_purchase.shortfall->GetBool("Active"), c.station && !c.bought);
    EXPECT_EQ(w.panels[0].shortfall->GetBool("Active"), !c.station && !c.bought);
    EXPECT_EQ(w.world.store().HasKey(c.station ? "OpenSpot1" : "Povorot1"), c.bought);
    if (!c.station) {
        EXPECT_EQ(w.ui.ads->eventName, c.bought ? "Open_Rails" : "");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, PressPurchase,
    ::testing::Values(PurchaseCase{"StationExactMoney", true, kStationPrice, true},
                      PurchaseCase{"StationOneShort", true, kStationPrice - 1, false},
                      PurchaseCase{"StationMore", true, 1000, true},
                      PurchaseCase{"JunctionExactMoney", false, kPanelPrice, true},
                      PurchaseCase{"JunctionOneShort", false, kPanelPrice - 1, false}),
    [](const auto& info) { return info.param.name; });

TEST(PressDispatch, FailedStationPurchaseRaisesTheSignAtEveryPress) {
    PressWorld w;
    w.SetMoney(0);
    w.TapAt(w.StationTapPoint());
    ASSERT_TRUE(w.station_purchase.shortfall->GetBool("Active"));
    // The sign's own clip lowers it again; the dispatch never does.
    w.world.RunFor(1.0);
    ASSERT_FALSE(w.station_purchase.shortfall->GetBool("Active"));

    w.TapAt(w.StationTapPoint());
    EXPECT_TRUE(w.station_purchase.shortfall->GetBool("Active"));
    EXPECT_EQ(w.Ticks(), 2);
    EXPECT_FALSE(w.StationBought());
}

TEST(PressDispatch, PressOnABoughtJunctionSwitchesItAndTicks) {
    PressWorld w;
    w.junctions[0].junction->Loading();
    w.LookAtJunction();
    const bool green = w.junctions[0].green_light->active_self();

    w.TapAt(w.JunctionTapPoint());

    ASSERT_EQ(w.LastHit(), w.junctions[0].root);
    EXPECT_NE(w.junctions[0].green_light->active_self(), green);
    EXPECT_EQ(w.Ticks(), 1);
    EXPECT_FALSE(w.throttle_after_press);
}

TEST(PressDispatch, PressOnAHeldJunctionOnlyTicks) {
    PressWorld w;
    w.junctions[0].junction->Loading();
    w.LookAtJunction();
    // Every target is where the locomotive stands, so the entry only holds the switch.
    PovorotController& junction = *w.junctions[0].junction;
    for (float* target : {&junction.Pos_1, &junction.Pos_2, &junction.Pos_3, &junction.Pos_4,
                          &junction.Pos_5, &junction.Pos_6, &junction.Pos_7, &junction.Pos_8})
        *target = w.train.locomotive_mover->DistanceTravelled;
    junction.EnterVoid(w.train.locomotive);
    const bool green = w.junctions[0].green_light->active_self();

    w.TapAt(w.JunctionTapPoint());

    ASSERT_EQ(w.LastHit(), w.junctions[0].root);
    EXPECT_EQ(w.junctions[0].green_light->active_self(), green);
    EXPECT_EQ(w.Ticks(), 1);
    EXPECT_FALSE(w.throttle_after_press);
}

TEST(PressDispatch, JunctionNotYetBoughtIsNoTargetSoThePressDrives) {
    PressWorld w;
    w.LookAtJunction();
    w.TapAt(w.JunctionTapPoint());
    ASSERT_NE(w.LastHit(), nullptr);
    EXPECT_NE(w.LastHit()->tag(), "Povorot");
    EXPECT_TRUE(w.throttle_after_press);
}

/// What a press on the ground needs: a returning player's game past the loading screen (so
/// every haptic signal would be counted), the train with its seats and its view. No station,
/// no junction, no purchase point.
struct GroundWorld : GameFixture {
    GroundWorld() {
        AddTrack(BypassLoop());
        TrainSettings at_the_start;
        at_the_start.start_distance = 0.0f;
        AddTrain(at_the_start);
        AddSeats();  // the game's start-up prepares every wagon's seats
        AddView({200, 0, 170}, {600, 600});
        GameUiSettings ui_settings;
        ui_settings.tables = TenLevelTables();
        AddGameUi(ui_settings);
        SeedReturningPlayer(world.store());
        StartUp();
        ticks_before = world.haptics().ticks();
        pulses_before = world.haptics().pulses();
    }
    int ticks_before = 0;
    int pulses_before = 0;
};

TEST(PressDispatch, PressOnTheGroundDrivesAndHidesTheHand) {
    GroundWorld w;
    SceneObject& hand = w.world.CreateObject("Hand");
    w.player().Hand = &hand;
    w.TapAt({100, 0, 160});
    ASSERT_NE(w.LastHit(), nullptr);
    EXPECT_EQ(w.LastHit()->name(), "Ground");
    EXPECT_TRUE(w.throttle_after_press);
    EXPECT_FALSE(hand.active_self());
}

TEST(PressDispatch, PressHittingNothingDoesNothingButHideTheHand) {
    GroundWorld w;
    SceneObject& hand = w.world.CreateObject("Hand");
    w.player().Hand = &hand;
    // Without the ground the top of the view looks into the empty sky.
    w.world.Find("Ground")->SetActive(false);
    w.TapScreen({540, 2});
    EXPECT_EQ(w.LastHit(), nullptr);
    EXPECT_FALSE(hand.active_self());
    EXPECT_FALSE(w.throttle_after_press);
    EXPECT_EQ(w.player().RealSpeed, -w.player().MinSpeed);
    EXPECT_EQ(w.world.haptics().ticks(), w.ticks_before);
    EXPECT_EQ(w.world.haptics().pulses(), w.pulses_before);
}

}  // namespace
}  // namespace loopline::testing
