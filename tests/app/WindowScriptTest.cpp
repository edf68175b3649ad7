// The window's script player, driven without a window: the frames come as a busy desktop gives
// them, a few physics steps one time and many the next.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "app/desktop/WindowScript.h"
#include "game/GameController.h"
#include "platform/PreferenceStore.h"
#include "platform/SceneObject.h"
#include "platform/World.h"
#include "scene/SceneLoader.h"
#include "support/StoreFiles.h"
#include "train/PathMoover.h"
#include "train/PlayerController.h"

namespace loopline {
namespace {

/// Steps per frame of a machine that stalls now and then, up to the window's cap of 25.
constexpr std::array<int, 8> kBusyFrames{1, 25, 3, 1, 12, 1, 25, 7};

class WindowScriptTest : public testing::Test {
  protected:
    WindowScriptTest() {
        // A returning player past the guide, so the shop's menu is the plain one.
        auto store = std::make_unique<MemoryPreferenceStore>();
        store->SetInt("ConsentAccept", 1);
        store->SetInt("Obuch", 1);
        store->SetFloat("Money", 500.0f);
        WorldOptions options;
        options.store = std::move(store);
        world_ = std::make_unique<World>(std::move(options));
        std::string error;
        auto scene =
            LoadScene(*world_, std::string(LOOPLINE_SOURCE_DIR) + "/scenes/main.json", error);
        if (!scene) ADD_FAILURE() << error;
        scene_ = std::move(*scene);
    }

    /// Plays the script to its end, or for `most_frames`; the script's exit code, -1 if it
    /// had not ended.
    int Play(const std::string& text, int most_frames = 40000) {
        const std::string path = FreshFolder("window-script") / "script.txt";
        std::ofstream(path) << text;
        std::string error;
        auto script = WindowScript::Load(path, error);
        if (!script) {
            ADD_FAILURE() << error;
            return -1;
        }
        for (int frame = 0; frame < most_frames; ++frame) {
            const int coming = kBusyFrames[frame % kBusyFrames.size()];
            if (!script->Update(*world_, scene_, coming)) return script->exit_code();
            const int limit = script->TakeStepLimit();
            const int steps = limit > 0 ? std::min(limit, coming) : coming;
            for (int i = 0; i < steps; ++i)
                world_->Step();
            world_->Frame();
        }
        return -1;
    }

    const PlayerController& player() const { return *scene_.train.player; }

    std::unique_ptr<World> world_;
    LoadedScene scene_;
};

TEST_F(WindowScriptTest, BusyFramesStillDriveALapToTheShopAndTheMenuOpens) {
    // The train starts standing in the shop, the depot, so the stop drives a whole lap, across
    // the loop's end where the distance starts again from 0.
    ASSERT_EQ(Play("wait 1.5\nstop-in Shop\nwait 0.5\n"), 0);
    // The lap takes about 50 s; a stop that stayed in the depot would end at once.
    EXPECT_GT(world_->clock().seconds(), 40.0);
    EXPECT_EQ(player().RealSpeed, -player().MinSpeed);
    ASSERT_NE(scene_.game->UpgradeMenu, nullptr);
    EXPECT_TRUE(scene_.game->UpgradeMenu->active_self());
}

TEST_F(WindowScriptTest, BusyFramesStandTheWholeTrainInAStation) {
    const std::string dump = FreshFolder("window-script-dump") / "state.json";
    ASSERT_EQ(Play("wait 1.5\nstop-in Zagruzka_1\nwait 3\ndump " + dump + "\n"), 0);
    // Every wagon boards only while it stands in the zone itself.
    const auto state = nlohmann::json::parse(std::ifstream(dump));
    int shown = 0;
    for (const auto& wagon : state["train"]["wagons"]) {
        if (!wagon["active"].get<bool>()) continue;
        ++shown;
        EXPECT_NE(wagon["seats"][0].get<int>(), 0) << wagon.dump();
    }
    EXPECT_GE(shown, 2);
}

TEST_F(WindowScriptTest, ADriveUnderAScreenThatTakesEveryPressFailsInsteadOfWaitingForever) {
    ASSERT_EQ(Play("wait 1.5\n"), 0);
    // The loading screen back over the view would take every press: the drive finds no point
    // to press and says so with the file and line.
    SceneObject* screen = world_->Find("LoadingScreen");
    ASSERT_NE(screen, nullptr);
    screen->SetActive(true);
    testing::internal::CaptureStderr();
    const int code = Play("stop-in Zagruzka_1\n", 2000);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(code, 1);
    EXPECT_NE(
        said.find("script.txt: line 1: stop-in Zagruzka_1: no point of the view drives the train"),
        std::string::npos)
        << said;
    EXPECT_EQ(player().RealSpeed, -player().MinSpeed);
}

}  // namespace
}  // namespace loopline
