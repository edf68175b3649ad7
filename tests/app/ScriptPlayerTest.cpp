// One script player for both front ends: the simulator gives it one physics step per frame, the
// window as many as a busy desktop brings. A script means the same either way.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/ScriptPlayer.h"
#include "app/Simulator.h"
#include "app/StateDump.h"
#include "app/session/SessionScript.h"
#include "game/GameController.h"
#include "platform/PreferenceStore.h"
#include "platform/SceneObject.h"
#include "platform/SqlitePreferenceStore.h"
#include "platform/Widget.h"
#include "platform/World.h"
#include "scene/SceneLoader.h"
#include "support/StoreFiles.h"
#include "train/PlayerController.h"

namespace loopline {
namespace {

using nlohmann::json;

std::string MainScene() {
    return std::string(LOOPLINE_SOURCE_DIR) + "/scenes/main.json";
}

/// Steps per frame of a machine that stalls now and then, up to the window's cap of 25; a frame
/// that comes sooner than a step runs none.
const std::vector<int> kBusyFrames{1, 25, 0, 3, 1, 12, 1, 0, 25, 7};
/// The simulator's frames: one step each.
const std::vector<int> kHeadlessFrames{1};

/// A returning player past the guide, rich enough to buy a junction, a station and a level.
void SeedRichPlayer(PreferenceStore& store) {
    store.SetInt("ConsentAccept", 1);
    store.SetInt("Obuch", 1);
    store.SetFloat("Money", 5000.0f);
}

/// Buys a junction, a station point and a speed level, standing in zones on the way.
std::string ShoppingScript(const std::string& dump) {
    return "wait 1.5\n"
           "stop-in BuyNewRailTrigger_1\n"
           "tap BuyNewRailTriggerPanel_1\n"
           "stop-near NewSpotOpen_1\n"
           "tap NewSpotOpen_1\n"
           // The menu waits until the whole train has once left the shop zone.
           "stop-in Shop\n"
           "stop-in Shop\n"
           "wait 0.5\n"
           "click Upgrade_Speed\n"
           "click CloseUpgradeMenu\n"
           "dump " +
           dump + "\n";
}

/// The dump's fields a script's purchases decide, whatever the frames were.
json Purchases(const json& dump) {
    json junctions = json::array();
    for (const json& junction : dump["junctions"])
        junctions.push_back({junction["name"], junction["bought"]});
    return {{"money", dump["money"]},
            {"levels", dump["levels"]},
            {"purchase_points", dump["purchase_points"]},
            {"junctions", junctions}};
}

json ReadDump(const std::string& path) {
    std::ifstream in(path);
    if (!in) return json();
    return json::parse(in, nullptr, false);
}

/// The simulator's own run of the script on a data folder seeded as the rich player.
json PlayHeadless(const std::string& script, const std::string& dump) {
    const auto dir = FreshFolder("script-player-headless");
    {
        auto store = SqlitePreferenceStore::Open((dir / "prefs.sqlite3").string());
        SeedRichPlayer(*store);
        store->Save();
    }
    SimulatorOptions options;
    options.scene_path = MainScene();
    options.data_dir = dir.string();
    std::string error;
    auto sim = Simulator::Create(options, error);
    EXPECT_EQ(error, "");
    if (!sim) return json();
    const ParsedScript parsed = ParseScript(script);
    EXPECT_EQ(parsed.error, "");
    EXPECT_EQ(sim->RunScript(parsed.commands), "");
    return ReadDump(dump);
}

/// A world on the main scene without a window, for the window's frame-driven path.
class HeadlessWorld {
  public:
    HeadlessWorld() {
        auto store = std::make_unique<MemoryPreferenceStore>();
        SeedRichPlayer(*store);
        WorldOptions options;
        options.store = std::move(store);
        world_ = std::make_unique<World>(std::move(options));
        std::string error;
        auto scene = LoadScene(*world_, MainScene(), error);
        if (!scene) ADD_FAILURE() << error;
        scene_ = std::move(*scene);
    }

    /// Runs a frame as the window does: at most the step limit of its steps, then the frame.
    void RunFrame(int coming, std::optional<int> limit) {
        const int steps = limit ? std::min(*limit, coming) : coming;
        for (int i = 0; i < steps; ++i)
            world_->Step();
        world_->Frame();
    }

    /// Plays the script as the window and the page do, frame by frame; its failure, "" when it
    /// ran to its end, or "did not end" after `most_frames`.
    std::string PlayInWindowFrames(const std::string& text, int most_frames = 40000) {
        std::string error;
        auto script = SessionScript::Parse(text, {}, {}, error);
        if (!script) return error;
        for (int frame = 0; frame < most_frames; ++frame) {
            const int coming = kBusyFrames[frame % kBusyFrames.size()];
            if (!script->Update(*world_, scene_, coming)) return script->failure();
            RunFrame(coming, script->TakeStepLimit());
        }
        return "did not end";
    }

    /// Plays the script on the player with these frames; the failure, "" when it ran to its end,
    /// or "did not end" after `most_frames`: a drive that never gives up fails, not hangs.
    std::string Play(const std::string& text, const std::vector<int>& frames,
                     int most_frames = 40000,
                     const std::function<void(int frame)>& before_frame = {}) {
        const ParsedScript parsed = ParseScript(text);
        if (!parsed.error.empty()) return parsed.error;
        ScriptPlayer player(*world_, scene_);
        player.Play(parsed.commands);
        for (int frame = 0; frame < most_frames; ++frame) {
            if (before_frame) before_frame(frame);
            const int coming = frames[frame % frames.size()];
            if (!player.Update(coming)) return player.failure();
            RunFrame(coming, player.TakeStepLimit());
        }
        return "did not end";
    }

    World& world() { return *world_; }
    LoadedScene& scene() { return scene_; }
    PlayerController& player() { return *scene_.train.player; }
    bool Standing() { return player().RealSpeed == -player().MinSpeed; }

  private:
    std::unique_ptr<World> world_;
    LoadedScene scene_;
};

TEST(ScriptPlayer, OneScriptBuysTheSameHeadlessAndInBusyWindowFrames) {
    const std::string headless_dump = FreshFolder("script-player-dumps") / "headless.json";
    const std::string window_dump = FreshFolder("script-player-window-dump") / "window.json";
    const json headless = PlayHeadless(ShoppingScript(headless_dump), headless_dump);
    HeadlessWorld window;
    ASSERT_EQ(window.PlayInWindowFrames(ShoppingScript(window_dump)), "");
    const json in_window = ReadDump(window_dump);
    ASSERT_TRUE(headless.is_object() && in_window.is_object());

    // Both bought the junction, the station point and a speed level.
    EXPECT_TRUE(headless["junctions"][0]["bought"]);
    EXPECT_EQ(headless["levels"]["speed"], 2);
    int bought_points = 0;
    for (const json& point : headless["purchase_points"])
        bought_points += point["bought"].get<bool>();
    EXPECT_EQ(bought_points, 2);
    EXPECT_LT(headless["money"].get<double>(), 5000.0 - 600 - 400);
    EXPECT_EQ(Purchases(in_window), Purchases(headless));
}

struct Refusal {
    const char* what;
    const char* script;
    const char* failure;
};

// A tap the player refuses is refused as the window's frames come too, and buys nothing.
TEST(ScriptPlayer, ATapOnACoveredOrHiddenObjectIsRefusedBothWays) {
    const Refusal cases[] = {
        {"the settings panel covers the junction's panel",
         "wait 1.5\nstop-in BuyNewRailTrigger_1\nclick SettingsOpen\nwait 0.5\n"
         "tap BuyNewRailTriggerPanel_1\n",
         "tap BuyNewRailTriggerPanel_1: a screen widget covers it"},
        // A press there hits the ground, which drives the train.
        {"the ground hides the zone the train stands in",
         "wait 1.5\nstop-in BuyNewRailTrigger_1\nwait 1\ntap BuyNewRailTrigger_1\n",
         "tap BuyNewRailTrigger_1: hidden behind Ground"},
    };
    for (const Refusal& c : cases)
        for (const std::vector<int>* frames : {&kHeadlessFrames, &kBusyFrames}) {
            SCOPED_TRACE(std::string(c.what) + (frames == &kBusyFrames ? ", busy" : ", headless"));
            HeadlessWorld world;
            // The settings panel is stretched over the whole view, so that it covers the
            // junction's panel wherever the camera shows it.
            world.world().Find("SettingsMenu")->GetComponent<Widget>()->rect = {
                0.0f, 0.0f, kReferenceCanvas.x, kReferenceCanvas.y};
            EXPECT_EQ(world.Play(c.script, *frames), c.failure);
            // Nothing was bought, and the train was not driven off by the press.
            world.world().Frame();
            const json dump = DumpState(world.world(), world.scene());
            EXPECT_EQ(dump["money"], 5000.0);
            EXPECT_FALSE(dump["junctions"][0]["bought"]);
            EXPECT_TRUE(world.Standing());
        }
}

// A press that never moves the train (here one with no acceleration) gives up after the
// start timeout, whatever the frames; without it the drive would go on for ever.
TEST(ScriptPlayer, ADriveWhoseTrainNeverStartsGivesUpBothWays) {
    for (const std::vector<int>* frames : {&kHeadlessFrames, &kBusyFrames}) {
        SCOPED_TRACE(frames == &kBusyFrames ? "busy" : "headless");
        HeadlessWorld world;
        ASSERT_EQ(world.Play("wait 1.5\n", *frames), "");
        world.player().Uskorenie_Koef = 0.0f;
        const double start = world.world().clock().seconds();
        EXPECT_EQ(world.Play("stop-in Zagruzka_1\n", *frames, 5000),
                  "stop-in Zagruzka_1: " + std::string(kDriveDoesNotStart));
        const double waited = world.world().clock().seconds() - start;
        EXPECT_GE(waited, kDriveStartTimeout);
        EXPECT_LT(waited, kDriveStartTimeout + 1.0);
        EXPECT_FALSE(world.world().input().pointer_held());
    }
}

// Something else let go of the throttle under a running drive (an advert's start does): the
// drive presses again rather than waiting out its start timeout beside a standing train.
TEST(ScriptPlayer, ADriveWhoseThrottleIsTakenPressesAgainBothWays) {
    for (const std::vector<int>* frames : {&kHeadlessFrames, &kBusyFrames}) {
        SCOPED_TRACE(frames == &kBusyFrames ? "busy" : "headless");
        HeadlessWorld world;
        ASSERT_EQ(world.Play("wait 1.5\n", *frames), "");
        int let_go = 0;
        EXPECT_EQ(world.Play("stop-in BuyNewRailTrigger_1\n", *frames, 40000,
                             [&](int) {
                                 if (let_go < 3 && world.player().moove_bool() &&
                                     world.player().RealSpeed < -0.5f) {
                                     world.player().MoveStop();
                                     ++let_go;
                                 }
                             }),
                  "");
        EXPECT_EQ(let_go, 3);
        EXPECT_TRUE(world.Standing());
    }
}

// hold presses the centre of the view, as a press without a point does.
TEST(ScriptPlayer, HoldPressesTheCentreBothWays) {
    for (const std::vector<int>* frames : {&kHeadlessFrames, &kBusyFrames}) {
        SCOPED_TRACE(frames == &kBusyFrames ? "busy" : "headless");
        HeadlessWorld world;
        ASSERT_EQ(world.Play("wait 1.5\npress 100 1800\nrelease\nhold 1\n", *frames), "");
        EXPECT_EQ(world.world().input().pointer_position(), glm::vec2(540.0f, 960.0f));
        EXPECT_FALSE(world.Standing());
    }
}

// A capture after a wait shows the world at the time the script named, however busy the frames:
// the frame that would run past the wait's end stops on its step.
TEST(ScriptPlayer, WaitsAndHoldsEndOnTheirStepInBusyFrames) {
    HeadlessWorld world;
    std::vector<Micros> noted;
    const std::string_view note[] = {"note"};
    ScriptPlayer player(world.world(), world.scene(), [&](const ScriptCommand&) {
        noted.push_back(world.world().clock().now());
        return std::string();
    });
    const ParsedScript parsed = ParseScript(
        "wait 0.3\nnote a\nwait 0.08\nnote b\nhold 0.5\nnote c\nwait 0.01\nnote d\n", note);
    ASSERT_EQ(parsed.error, "");
    player.Play(parsed.commands);
    for (int frame = 0; frame < 200 && player.Update(25); ++frame)
        world.RunFrame(25, player.TakeStepLimit());
    EXPECT_EQ(player.failure(), "");
    EXPECT_EQ(noted, (std::vector<Micros>{300000, 380000, 880000, 900000}));
    EXPECT_FALSE(world.world().input().pointer_held());
}

// A tap's press and release take a step each in the window's frames too, as headless: what the
// script does next (a capture of the flash it set off) sees the same moment on any machine.
TEST(ScriptPlayer, ATapTakesTwoStepsInBusyFrames) {
    HeadlessWorld world;
    std::vector<Micros> noted;
    const std::string_view note[] = {"note"};
    ScriptPlayer player(world.world(), world.scene(), [&](const ScriptCommand&) {
        noted.push_back(world.world().clock().now());
        return std::string();
    });
    const ParsedScript parsed = ParseScript(
        "wait 1.5\nstop-in BuyNewRailTrigger_1\nnote a\ntap BuyNewRailTriggerPanel_1\nnote b\n",
        note);
    ASSERT_EQ(parsed.error, "");
    player.Play(parsed.commands);
    for (int frame = 0; frame < 40000 && player.Update(25); ++frame)
        world.RunFrame(25, player.TakeStepLimit());
    EXPECT_EQ(player.failure(), "");
    ASSERT_EQ(noted.size(), 2u);
    EXPECT_EQ(noted[1] - noted[0], 2 * kFixedStep);
}

// The hosts' script (`SessionScript`) under busy frames: a whole lap to the shop, across
// the loop's end where the distance starts again from 0, still stops there and opens the menu.
TEST(ScriptPlayer, BusyWindowFramesStillDriveALapToTheShopAndTheMenuOpens) {
    HeadlessWorld world;
    ASSERT_EQ(world.PlayInWindowFrames("wait 1.5\nstop-in Shop\nwait 0.5\n"), "");
    // The lap takes about 50 s; a stop that stayed in the depot would end at once.
    EXPECT_GT(world.world().clock().seconds(), 40.0);
    EXPECT_TRUE(world.Standing());
    ASSERT_NE(world.scene().game->UpgradeMenu, nullptr);
    EXPECT_TRUE(world.scene().game->UpgradeMenu->active_self());
}

TEST(ScriptPlayer, BusyWindowFramesStandTheWholeTrainInAStation) {
    HeadlessWorld world;
    const std::string dump = FreshFolder("window-script-dump") / "state.json";
    ASSERT_EQ(world.PlayInWindowFrames("wait 1.5\nstop-in Zagruzka_1\nwait 3\ndump " + dump + "\n"),
              "");
    // Every wagon boards only while it stands in the zone itself.
    const json state = ReadDump(dump);
    int shown = 0;
    for (const json& wagon : state["train"]["wagons"]) {
        if (!wagon["active"].get<bool>()) continue;
        ++shown;
        EXPECT_NE(wagon["seats"][0].get<int>(), 0) << wagon.dump();
    }
    EXPECT_GE(shown, 2);
}

TEST(ScriptPlayer, AWindowDriveUnderAScreenThatTakesEveryPressFailsWithItsLine) {
    HeadlessWorld world;
    ASSERT_EQ(world.PlayInWindowFrames("wait 1.5\n"), "");
    // The loading screen back over the view would take every press: the drive finds no point
    // to press and says so with the line.
    SceneObject* screen = world.world().Find("LoadingScreen");
    ASSERT_NE(screen, nullptr);
    screen->SetActive(true);
    EXPECT_EQ(world.PlayInWindowFrames("stop-in Zagruzka_1\n", 2000),
              "line 1: stop-in Zagruzka_1: no point of the view drives the train");
    EXPECT_TRUE(world.Standing());
}

}  // namespace
}  // namespace loopline
