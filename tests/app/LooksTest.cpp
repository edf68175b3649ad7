// What the game tells the renderer to draw, read headless from the looks and the dump: a sign
// answering a press it cannot take, a junction marking its route, a badge going with its
// figure, closed stops and a new type's card, a bought station rising in.
#include <gtest/gtest.h>

#include "app/Script.h"
#include "app/Simulator.h"
#include "app/StateDump.h"
#include "junctions/PriceSignLook.h"
#include "passengers/PasajirController_SC.h"
#include "platform/Look.h"
#include "platform/SceneObject.h"
#include "platform/World.h"
#include "support/StoreFiles.h"

namespace loopline {
namespace {

using nlohmann::json;

SimulatorOptions Options(const std::string& dir) {
    SimulatorOptions options;
    options.scene_path = std::string(LOOPLINE_SOURCE_DIR) + "/scenes/main.json";
    options.data_dir = dir;
    options.seed = 3;
    return options;
}

/// A game on a fresh data folder `dir` past consent and guide, with `money` to spend.
std::unique_ptr<Simulator> StartWith(const std::string& dir, float money) {
    std::string error;
    {
        auto seeding = Simulator::Create(Options(dir), error);
        EXPECT_EQ(error, "");
        seeding->world().store().SetFloat("Money", money);
        seeding->world().store().SetInt("ConsentAccept", 1);
        seeding->world().store().SetInt("Obuch", 1);
    }
    auto sim = Simulator::Create(Options(dir), error);
    EXPECT_EQ(error, "");
    return sim;
}

std::string Fresh(const std::string& name) {
    return FreshFolder("looks-" + name).string();
}

json Play(Simulator& sim, const std::string& text) {
    const ParsedScript script = ParseScript(text);
    EXPECT_EQ(script.error, "");
    EXPECT_EQ(sim.RunScript(script.commands), "");
    return DumpState(sim.world(), sim.scene());
}

const json& PointNamed(const json& dump, const std::string& name) {
    for (const json& point : dump["purchase_points"])
        if (point["name"] == name) return point;
    static const json kNone;
    ADD_FAILURE() << "no purchase point " << name;
    return kNone;
}

TEST(Looks, APressTheMoneyCannotCoverShakesTheSignRedAndSaysWhatIsMissingForASecond) {
    auto sim = StartWith(Fresh("short"), 150.0f);
    const json before = Play(*sim, "wait 1.5\nstop-in BuyNewRailTrigger_1\n");
    EXPECT_FALSE(PointNamed(before, "BuyNewRailTrigger_1")["sign"]["short"]);

    const json pressed = Play(*sim, "tap BuyNewRailTriggerPanel_1\n");
    const json& sign = PointNamed(pressed, "BuyNewRailTrigger_1")["sign"];
    EXPECT_TRUE(sign["short"]);
    EXPECT_EQ(sign["note"], "need 450 more");
    EXPECT_EQ(pressed["money"], 150.0) << "a look changes no money";
    const PriceSignLook& look = *sim->scene().junction_purchases[0].sign;
    const PartLook* plate = look.MyLook->FindPart("PricePlate");
    ASSERT_NE(plate, nullptr);
    EXPECT_GT(plate->flash, 0.5f) << "the plate flashes red at once";

    const json later = Play(*sim, "wait 0.3\n");
    EXPECT_TRUE(PointNamed(later, "BuyNewRailTrigger_1")["sign"]["short"]) << "still says it";
    EXPECT_LT(look.MyLook->FindPart("PricePlate")->flash, 0.5f + 1e-6f);
    const json gone = Play(*sim, "wait 0.8\n");
    EXPECT_FALSE(PointNamed(gone, "BuyNewRailTrigger_1")["sign"]["short"]);
    EXPECT_EQ(look.MyLook->FindPart("PricePlate")->flash, 0.0f) << "the flash is over";
}

TEST(Looks, ABoughtJunctionLightsTheRouteItIsSetToAndATapMovesTheLightAtOnce) {
    auto sim = StartWith(Fresh("junction"), 5000.0f);
    const json closed = Play(*sim, "wait 1.5\nstop-in BuyNewRailTrigger_1\n");
    EXPECT_EQ(closed["junctions"][0]["marked"], "none") << "not bought: nothing lit";

    const json bought = Play(*sim, "tap BuyNewRailTriggerPanel_1\nwait 0.1\n");
    ASSERT_TRUE(bought["junctions"][0]["bought"]);
    const std::string marked = bought["junctions"][0]["marked"];
    ASSERT_NE(marked, "none");
    // The purchase flips the switch; its lit rails are the route the flipped switch sends to.
    const SceneObject& junction = *sim->scene().junctions[0].root;
    EXPECT_FALSE(junction.GetComponent<Look>()->marks.empty());

    // The fork lies 95 units ahead of the purchase zone, out of the view that shows the sign: a
    // short drive brings it into sight, the train standing short of the junction's entry. On the
    // way the switch's own timer may move it, so the tap is measured from where it stands.
    const json near = Play(*sim, "hold 1.3\nwait 3\n");
    const bool polozjenie = near["junctions"][0]["Polozjenie"];
    const std::string marked_near = near["junctions"][0]["marked"];
    EXPECT_EQ(marked_near == marked, polozjenie == bought["junctions"][0]["Polozjenie"])
        << "the light follows the switch";
    const json tapped = Play(*sim, "tap Povorot_1\n");
    EXPECT_NE(tapped["junctions"][0]["Polozjenie"], polozjenie) << "the tap switched";
    EXPECT_NE(tapped["junctions"][0]["marked"], marked_near) << "and the light moved with it";
    EXPECT_NE(tapped["junctions"][0]["marked"], "none");
}

TEST(Looks, AWorldWhoseLooksNobodyReadsLeavesThemAloneUntilSomeoneDoes) {
    // As the autoplay's balancing run: the junction is bought, and its route is not lit.
    auto sim = StartWith(Fresh("unread"), 5000.0f);
    sim->world().set_looks_read(false);
    const json bought = Play(
        *sim, "wait 1.5\nstop-in BuyNewRailTrigger_1\ntap BuyNewRailTriggerPanel_1\nwait 0.1\n");
    ASSERT_TRUE(bought["junctions"][0]["bought"]);
    const Look& look = *sim->scene().junctions[0].root->GetComponent<Look>();
    EXPECT_TRUE(look.marks.empty());
    // A view or a dump that reads them again sees them from the next step.
    sim->world().set_looks_read(true);
    Play(*sim, "wait 0.1\n");
    EXPECT_FALSE(look.marks.empty());
}

/// The flights under way: boarding or alighting passengers that the game spawned.
std::vector<const PasajirController_SC*> Flights(World& world) {
    std::vector<const PasajirController_SC*> flights;
    std::function<void(const SceneObject&)> visit = [&](const SceneObject& object) {
        if (!object.active_in_hierarchy() || object.destroyed()) return;
        if (const auto* flight = object.GetComponent<PasajirController_SC>())
            flights.push_back(flight);
        for (std::size_t i = 0; i < object.child_count(); ++i)
            visit(*object.child(i));
    };
    for (const auto& root : world.roots())
        visit(*root);
    return flights;
}

TEST(Looks, APassengersBadgeGoesTheMomentItsFigureTurnsToLeave) {
    auto sim = StartWith(Fresh("badge"), 0.0f);
    Play(*sim, "wait 1.5\nstop-in Zagruzka_1\nwait 3\nstop-in Vigruzka_Trigger_Type_1\n");
    int flying = 0;
    int leaving = 0;
    // Alighting lets one passenger off per 0.2 s; look at every step of a few of them.
    for (int step = 0; step < 100; ++step) {
        sim->Tick();
        for (const PasajirController_SC* flight : Flights(sim->world())) {
            const Look* look = flight->object().GetComponent<Look>();
            ASSERT_NE(look, nullptr);
            if (flight->Moove) {
                ++flying;
                EXPECT_TRUE(look->badges) << "in the air it still carries its number";
            } else if (flight->MooveForward) {
                ++leaving;
                EXPECT_FALSE(look->badges) << "walking off or sinking, it shows none";
            }
        }
    }
    EXPECT_GT(flying, 0);
    EXPECT_GT(leaving, 0);
}

TEST(Looks, StopsOfTypesNotYetOpenAreClosedUntilTheirJunctionAndTheNewTypeIsAnnouncedOnce) {
    const std::string dir = Fresh("closed");
    auto sim = StartWith(dir, 5000.0f);
    const json fresh = Play(*sim, "wait 1.5\n");
    for (const json& stop : fresh["stops"])
        EXPECT_EQ(stop["closed"], stop["name"] != "Vigruzka_Trigger_Type_1") << stop["name"];
    EXPECT_EQ(fresh["ui"]["new_type_notice"], "");

    const json bought = Play(*sim, "stop-in BuyNewRailTrigger_1\ntap BuyNewRailTriggerPanel_1\n");
    for (const json& stop : bought["stops"])
        EXPECT_EQ(stop["closed"], stop["name"] != "Vigruzka_Trigger_Type_1" &&
                                      stop["name"] != "Vigruzka_Trigger_Type_2")
            << stop["name"];
    EXPECT_EQ(bought["ui"]["new_type_notice"], "New passengers: blue, stop 2");
    EXPECT_EQ(bought["money"], 5000.0 - 600) << "the card is only words";
    EXPECT_EQ(Play(*sim, "wait 3\n")["ui"]["new_type_notice"], "New passengers: blue, stop 2");
    EXPECT_EQ(Play(*sim, "wait 1.5\n")["ui"]["new_type_notice"], "") << "gone after a while";
    sim.reset();

    // A restart restores the junction: type 2 is open and no news.
    std::string error;
    auto restarted = Simulator::Create(Options(dir), error);
    ASSERT_EQ(error, "");
    const json restored = Play(*restarted, "wait 1.5\n");
    EXPECT_FALSE(restored["stops"][1]["closed"]) << restored["stops"][1]["name"];
    EXPECT_EQ(restored["ui"]["new_type_notice"], "");
}

TEST(Looks, ABoughtStationRisesInOverHalfASecond) {
    auto sim = StartWith(Fresh("rise"), 5000.0f);
    const json before = Play(*sim, "wait 1.5\nstop-near NewSpotOpen_1\n");
    EXPECT_FALSE(before["stations"][1]["open"]);
    const json bought = Play(*sim, "tap NewSpotOpen_1\n");
    ASSERT_TRUE(bought["stations"][1]["open"]);
    EXPECT_LT(bought["stations"][1]["risen"], 0.5) << "it has only begun to rise";
    EXPECT_EQ(Play(*sim, "wait 0.6\n")["stations"][1]["risen"], 1.0);
    EXPECT_EQ(bought["stations"][0]["risen"], 1.0) << "a station there from the start stands";
}

}  // namespace
}  // namespace loopline
