#include <map>

#include <gtest/gtest.h>

#include "app/Autoplay.h"
#include "app/Script.h"
#include "app/Simulator.h"
#include "app/StateDump.h"
#include "game/GameController.h"
#include "passengers/PasajirController_SC.h"
#include "platform/Camera.h"
#include "platform/Collider.h"
#include "platform/MeshShape.h"
#include "platform/SceneObject.h"
#include "platform/TrackPath.h"
#include "platform/Widget.h"
#include "platform/World.h"
#include "scene/StationBuilder.h"
#include "support/StoreFiles.h"
#include "train/PathMoover.h"

namespace loopline {
namespace {

using nlohmann::json;

std::string MainScene() {
    return std::string(LOOPLINE_SOURCE_DIR) + "/scenes/main.json";
}

/// A fresh data folder per test.
std::string DataDir(const std::string& name) {
    return FreshFolder("sim-" + name).string();
}

std::unique_ptr<Simulator> Start(const std::string& data_dir, std::uint64_t seed = 7) {
    SimulatorOptions options;
    options.scene_path = MainScene();
    options.data_dir = data_dir;
    options.seed = seed;
    std::string error;
    auto sim = Simulator::Create(options, error);
    EXPECT_EQ(error, "");
    return sim;
}

/// Runs the script and returns the dump at its end.
json Play(Simulator& sim, const std::string& text) {
    const ParsedScript script = ParseScript(text);
    EXPECT_EQ(script.error, "");
    EXPECT_EQ(sim.RunScript(script.commands), "");
    return DumpState(sim.world(), sim.scene());
}

int SeatedOfType(const json& dump, int type) {
    int count = 0;
    for (const json& wagon : dump["train"]["wagons"])
        for (const json& seat : wagon["seats"])
            count += seat == type;
    return count;
}

TEST(Simulator, AFirstRunBoardsCarriesAndEarnsTheFares) {
    auto sim = Start(DataDir("first"));
    json start = DumpState(sim->world(), sim->scene());
    EXPECT_TRUE(start["ui"]["consent"]);
    EXPECT_EQ(start["money"], 0.0);

    json boarded = Play(*sim,
                        "click AgreementOn\n"
                        "wait 1.5\n"
                        "stop-in Zagruzka_1\n"
                        "wait 3\n");
    EXPECT_FALSE(boarded["ui"]["loading_screen"]);
    EXPECT_TRUE(boarded["train"]["standing"]);
    const int seated = SeatedOfType(boarded, 1);
    EXPECT_EQ(seated, 4);  // two wagons of two seats, all type 1 before any junction

    json alighted = Play(*sim, "stop-in Vigruzka_Trigger_Type_1\nwait 3\n");
    EXPECT_EQ(SeatedOfType(alighted, 1), 0);
    EXPECT_EQ(alighted["money"], 10.0 * seated);
    EXPECT_EQ(alighted["money_text"], std::to_string(10 * seated));
    EXPECT_EQ(alighted["prefs"]["Money"], 10.0 * seated);
    EXPECT_EQ(alighted["prefs"]["ConsentAccept"], 1);
    EXPECT_EQ(alighted["ui"]["hint_stages"], json::array({false, false, true, false}));
}

TEST(Simulator, TheTutorialRunsToItsEnd) {
    auto sim = Start(DataDir("tutorial"));
    json dump = Play(*sim,
                     "click AgreementOn\nwait 1.5\n"
                     "stop-in Zagruzka_1\nwait 3\n"
                     "stop-in Vigruzka_Trigger_Type_1\nwait 3\n"
                     "stop-in Shop\nwait 0.5\n");
    EXPECT_TRUE(dump["ui"]["upgrade_menu"]);
    EXPECT_TRUE(dump["ui"]["blocker"]);
    EXPECT_TRUE(dump["ui"]["hint_stages"][3]);
    EXPECT_TRUE(dump["prefs"].contains("Obuch"));
    EXPECT_GE(dump["money"], 100.0);
    json bought = Play(*sim, "click BuyButton_Obuch\nclick CloseUpgradeMenu\n");
    EXPECT_EQ(bought["interstitial_requests"], dump["interstitial_requests"].get<int>() + 1)
        << "closing the menu, past the guide's menu step";
    EXPECT_EQ(bought["levels"]["capacity"], 2);
    EXPECT_FALSE(bought["ui"]["blocker"]);
    EXPECT_FALSE(bought["ui"]["upgrade_menu"]);
    EXPECT_EQ(bought["prefs"]["capacity_lvl"], 2);
}

/// A data folder whose player has accepted the consent and finished the guide, with these keys.
std::string ReturningPlayer(const std::string& name,
                            const std::vector<std::pair<std::string, int>>& keys = {}) {
    const std::string dir = DataDir(name);
    auto first = Start(dir);
    first->world().store().SetInt("ConsentAccept", 1);
    first->world().store().SetInt("Obuch", 1);
    for (const auto& [key, value] : keys)
        first->world().store().SetInt(key, value);
    return dir;
}

// The train starts in the depot, the shop, so the guide's way from there (board, carry, shop)
// is the loop's order: no step has the train pass the place of a later one.
TEST(Simulator, FromTheDepotTheGuidesStepsComeInTheLoopsOrderAndTheFirstShopStopOpensTheMenu) {
    auto direct = Start(DataDir("depot_direct"));
    const json at_depot = Play(*direct, "click AgreementOn\nwait 1.5\n");
    const json shop_direct = Play(*direct, "stop-in Shop\nwait 0.5\n");
    EXPECT_TRUE(shop_direct["ui"]["upgrade_menu"]) << "the first stop in the shop";

    auto guided = Start(DataDir("depot_guided"));
    Play(*guided, "click AgreementOn\nwait 1.5\n");
    const struct {
        const char* script;
        json stages;
    } steps[] = {
        {"stop-in Zagruzka_1\nwait 3\n", json::array({false, true, false, false})},
        {"stop-in Vigruzka_Trigger_Type_1\nwait 3\n", json::array({false, false, true, false})},
        {"stop-in Shop\nwait 0.5\n", json::array({false, false, false, true})},
    };
    json dump;
    for (const auto& step : steps) {
        dump = Play(*guided, step.script);
        EXPECT_EQ(dump["ui"]["hint_stages"], step.stages) << step.script;
    }
    EXPECT_TRUE(dump["ui"]["upgrade_menu"]);
    EXPECT_GT(dump["money"], 100.0) << "the fares and the top-up";
    // Both reached the shop on the same pass: station and stop lie between depot and shop.
    const double start = at_depot["train"]["distance"];
    EXPECT_NEAR(dump["train"]["distance"].get<double>() - start,
                shop_direct["train"]["distance"].get<double>() - start, 60.0);
}

// The depot holds the longest train, so its last wagon leaves the shop zone on the way out and
// the first arrival opens the menu for every train length.
TEST(Simulator, TheFirstArrivalAtTheShopOpensTheMenuForEveryTrainLength) {
    for (const int wagon_level : {1, 3, 5, 10}) {
        auto sim = Start(
            ReturningPlayer("shop_" + std::to_string(wagon_level), {{"wagon_lvl", wagon_level}}));
        const json start = Play(*sim, "wait 1.5\n");
        EXPECT_TRUE(start["train"]["standing"]);
        EXPECT_FALSE(start["ui"]["upgrade_menu"]) << "standing in the depot at start-up";
        const json shop = Play(*sim, "stop-in Shop\nwait 0.5\n");
        EXPECT_TRUE(shop["ui"]["upgrade_menu"]) << "wagon level " << wagon_level;
    }
}

/// The drop-off place of every passenger let off so far, by the flying copy's object id.
void CollectDropOffs(const SceneObject& object, std::map<std::uint64_t, std::string>& places) {
    if (const auto* flight = object.GetComponent<PasajirController_SC>())
        if (!flight->Pogruzka && flight->EndPosition != nullptr && object.active_in_hierarchy())
            places[object.id()] = flight->EndPosition->parent()->name();
    for (std::size_t i = 0; i < object.child_count(); ++i)
        CollectDropOffs(*object.child(i), places);
}

// A stop's two drop-off places lie one towards each end of its zone, so a standing train lets
// its front wagons off at one and its rear wagons at the other.
TEST(Simulator, AStandingTrainLetsItsPassengersOffAtBothDropOffPlaces) {
    auto sim = Start(ReturningPlayer("drop_off", {{"wagon_lvl", 5}}));
    const json boarded = Play(*sim, "wait 1.5\nstop-in Zagruzka_1\nwait 3\n");
    int wagons = 0;
    for (const json& wagon : boarded["train"]["wagons"]) {
        if (!wagon["active"]) continue;
        ++wagons;
        EXPECT_NE(wagon["seats"][0], 0) << "every wagon carries someone to let off";
    }
    ASSERT_EQ(wagons, 6);
    ASSERT_EQ(Play(*sim, "stop-in Vigruzka_Trigger_Type_1\n")["train"]["standing"], true);
    std::map<std::uint64_t, std::string> places;
    for (int step = 0; step < 30; ++step) {
        sim->Wait(0.1);
        for (const auto& root : sim->world().roots())
            CollectDropOffs(*root, places);
    }
    std::map<std::string, int> per_place;
    for (const auto& [id, place] : places)
        ++per_place[place];
    EXPECT_EQ(static_cast<int>(places.size()), SeatedOfType(boarded, 1));
    EXPECT_GT(per_place["Place_1"], 0);
    EXPECT_GT(per_place["Place_2"], 0);
}

// At every stop some stretch of the track in the zone lies nearer each drop-off place, so where
// the wagons stand decides the place; no stop sends every passenger to one of them.
TEST(Simulator, EveryStopHasTrackInItsZoneNearerEachDropOffPlace) {
    auto sim = Start("");
    const TrackPath& track = *sim->scene().track;
    ASSERT_EQ(sim->scene().stops.size(), 5u);
    for (const StopParts& stop : sim->scene().stops) {
        const SceneObject& zone = *stop.zone;
        const glm::vec3 half = zone.GetComponent<BoxCollider>()->size * 0.5f;
        int nearer_1 = 0;
        int nearer_2 = 0;
        for (float d = 0.0f; d < track.length(); d += 0.5f) {
            const glm::vec3 point = track.PointAtDistance(d);
            const glm::vec3 local = glm::inverse(zone.rotation()) * (point - zone.position());
            if (std::abs(local.x) > half.x || std::abs(local.z) > half.z) continue;
            const float d1 = glm::distance(point, stop.place_1->position());
            const float d2 = glm::distance(point, stop.place_2->position());
            nearer_1 += d1 < d2 - 1.0f;
            nearer_2 += d2 < d1 - 1.0f;
        }
        EXPECT_GT(nearer_1, 20) << zone.name();
        EXPECT_GT(nearer_2, 20) << zone.name();
    }
}

// A closed junction's fence stands on the branch it closes: a lap and a half on the main line,
// driven before anything is bought, never takes the locomotive through one.
TEST(Simulator, NoClosedJunctionsFenceStandsOnTheLineTheTrainDrives) {
    auto sim = Start("");
    sim->Click("AgreementOn");
    sim->Wait(1.5);
    const auto drive = sim->DrivePoint();
    ASSERT_TRUE(drive);
    sim->Press(*drive);
    const SceneObject& locomotive = *sim->scene().train.locomotive;
    const float start = sim->scene().train.locomotive_mover->DistanceTravelled;
    int samples = 0;
    while (sim->scene().train.locomotive_mover->DistanceTravelled - start < 4500.0f &&
           samples < 200000) {
        sim->Wait(0.02);  // one physics step
        ++samples;
        const glm::vec3 at = locomotive.position();
        for (const JunctionParts& junction : sim->scene().junctions) {
            const SceneObject& fence = *junction.disable_env;
            if (!fence.active_in_hierarchy()) continue;
            const glm::vec3 half = fence.GetComponent<MeshShape>()->size * 0.5f;
            const glm::vec3 local = glm::inverse(fence.rotation()) * (at - fence.position());
            // The locomotive is about 2 units wide.
            EXPECT_FALSE(std::abs(local.x) < half.x + 1.0f && std::abs(local.z) < half.z + 1.0f)
                << junction.root->name() << "'s fence, the locomotive at " << at.x << ", " << at.z;
        }
    }
    EXPECT_LT(samples, 200000) << "the train did not go round";
}

TEST(Simulator, ARestartRestoresEveryPurchase) {
    const std::string dir = DataDir("restart");
    {
        auto sim = Start(dir);
        // Seed a rich player, so one run can buy a station and a junction.
        sim->world().store().SetFloat("Money", 5000.0f);
        sim->world().store().SetInt("ConsentAccept", 1);
        sim->world().store().SetInt("Obuch", 1);
    }
    auto sim = Start(dir);
    const json for_sale = DumpState(sim->world(), sim->scene());
    for (const json& point : for_sale["purchase_points"])
        EXPECT_TRUE(point.at("marker")) << point["name"] << ": for sale, its marker shows";
    json bought = Play(*sim,
                       "wait 1.5\n"
                       "stop-in BuyNewRailTrigger_1\ntap BuyNewRailTriggerPanel_1\n"
                       "stop-near NewSpotOpen_1\ntap NewSpotOpen_1\n"
                       "pause\n");
    EXPECT_TRUE(bought["junctions"][0]["bought"]);
    EXPECT_EQ(bought["prefs"]["Povorot1"], 1);
    EXPECT_EQ(bought["prefs"]["OpenSpot1"], 1);
    EXPECT_EQ(bought["money"], 5000.0 - 600 - 400);
    // A bought point takes its marker with it.
    for (const json& point : bought["purchase_points"])
        EXPECT_EQ(point.at("marker"), !point["bought"]) << point["name"];
    sim.reset();

    auto restarted = Start(dir, 99);
    json restored = Play(*restarted, "wait 1.5\n");
    EXPECT_TRUE(restored["junctions"][0]["bought"]);
    EXPECT_FALSE(restored["junctions"][1]["bought"]);
    EXPECT_EQ(restored["money"], 4000.0);
    for (const json& point : restored["purchase_points"]) {
        EXPECT_EQ(point["bought"],
                  point["name"] == "NewSpotOpen_1" || point["name"] == "BuyNewRailTrigger_1")
            << point["name"];
        EXPECT_EQ(point.at("marker"), !point["bought"]) << point["name"] << ": restored, no marker";
    }
    EXPECT_TRUE(restored["stations"][1]["open"]);
    // One junction open: every platform draws from types 1 and 2.
    EXPECT_EQ(restored["stations"][0]["platforms"][0]["PlatformCount"], 2);
}

// Money effects and flights end themselves: an hour of play leaves as many live objects as ten
// minutes did, give or take the passengers in the air at that moment.
TEST(Simulator, AnHourOfAutoplayKeepsTheObjectCountSteady) {
    auto sim = Start("");
    Autoplay autoplay(*sim);
    ASSERT_EQ(autoplay.Play(600.0), "");
    const double at_ten_minutes = static_cast<double>(sim->world().CountObjects());
    for (int minute = 20; minute <= 60; minute += 10) {
        ASSERT_EQ(autoplay.Play(600.0), "");
        const double now = static_cast<double>(sim->world().CountObjects());
        EXPECT_NEAR(now, at_ten_minutes, 0.1 * at_ten_minutes) << "after " << minute << " min";
    }
    // The hour was played, not idled: something was bought and passengers were carried.
    EXPECT_GT(sim->scene().game->wagon_lvl, 1);
    EXPECT_GT(sim->world().store().GetInt("Povorot1", 0), 0);
}

bool OnScreen(Simulator& sim, const SceneObject& object) {
    const auto point = sim.scene().camera->WorldToScreenPoint(object.position());
    return point && point->x >= 0.0f && point->x <= kReferenceCanvas.x && point->y >= 0.0f &&
           point->y <= kReferenceCanvas.y;
}

// A player can reach every purchase: each station's point is on screen while the train stands
// nearest to it, each junction's panel while the locomotive stands in its purchase zone.
TEST(Simulator, EveryPurchasePointIsOnScreenWhereTheTrainStopsForIt) {
    const std::string dir = DataDir("on_screen");
    {
        auto first = Start(dir);
        first->world().store().SetInt("ConsentAccept", 1);
        first->world().store().SetInt("Obuch", 1);
    }
    auto sim = Start(dir);
    ASSERT_EQ(sim->RunScript(ParseScript("wait 1.5").commands), "");
    ASSERT_FALSE(sim->scene().station_purchases.empty());
    ASSERT_EQ(sim->scene().junction_purchases.size(), 4u);
    // Far from the start, the second station's point is off screen: the check can fail.
    EXPECT_FALSE(OnScreen(*sim, *sim->world().Find("NewSpotOpen_2")));
    for (const StationPurchaseParts& point : sim->scene().station_purchases) {
        const std::string& name = point.root->name();
        ASSERT_EQ(sim->StopNear(name), "") << name;
        sim->Wait(3.0);  // the camera catches up
        EXPECT_TRUE(OnScreen(*sim, *point.root)) << name;
    }
    for (const JunctionPurchaseParts& point : sim->scene().junction_purchases) {
        const std::string& zone = point.zone->name();
        ASSERT_EQ(sim->StopIn(zone), "") << zone;
        sim->Wait(3.0);
        EXPECT_TRUE(OnScreen(*sim, *point.tap_target)) << point.tap_target->name();
    }
}

TEST(Simulator, CommandsThatCannotBeDoneFailClearly) {
    auto sim = Start("");
    const struct {
        const char* script;
        const char* error;
    } cases[] = {
        {"tap Nowhere", "line 1: tap Nowhere: no object of that name in the scene"},
        {"click Shop", "line 1: click Shop: the object is not a button"},
        {"tap NewSpotOpen_2", "line 1: tap NewSpotOpen_2: not on screen"},
        {"stop-in Canvas", "line 1: stop-in Canvas: the object is not a zone"},
        // The consent screen covers the view, so no press reaches the train.
        {"\nstop-in Zagruzka_1",
         "line 2: stop-in Zagruzka_1: no point of the view drives the train"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sim->RunScript(ParseScript(c.script).commands), c.error) << c.script;
}

TEST(Simulator, ABadSceneFileIsRefusedWithItsMessage) {
    SimulatorOptions options;
    options.scene_path = "/nonexistent/main.json";
    std::string error;
    EXPECT_EQ(Simulator::Create(options, error), nullptr);
    EXPECT_EQ(error, "/nonexistent/main.json: cannot be opened");
}

}  // namespace
}  // namespace loopline
