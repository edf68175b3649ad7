// The buttons' dump lists what a press can reach now, where the layout puts it, for a browser
// test's finger: the consent screen's on a first start, the settings' once the gear is clicked.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "app/StateDump.h"
#include "platform/Button.h"
#include "platform/PreferenceStore.h"
#include "platform/SceneObject.h"
#include "platform/World.h"
#include "scene/SceneLoader.h"

namespace loopline {
namespace {

using nlohmann::json;

// Loads the main scene into a new world for each test. The in-memory store begins with no saved
// preferences, which makes each test a first start. scene_ is declared after world_ and is
// therefore destroyed first, while the world it was loaded into still exists.
class ButtonDump : public ::testing::Test {
  protected:
    void SetUp() override {
        WorldOptions options;
        options.store = std::make_unique<MemoryPreferenceStore>();
        world_ = std::make_unique<World>(std::move(options));
        std::string error;
        auto scene =
            LoadScene(*world_, std::string(LOOPLINE_SOURCE_DIR) + "/scenes/main.json", error);
        // A fatal failure in SetUp() makes the test framework skip the test body, so no test goes
        // on without a loaded scene.
        ASSERT_TRUE(scene) << error;
        scene_ = std::move(*scene);
        for (int i = 0; i < 5; ++i)
            world_->Tick();
    }

    Button& ButtonNamed(const std::string& name) {
        SceneObject* object = world_->Find(name);
        EXPECT_NE(object, nullptr) << name;
        return *object->GetComponent<Button>();
    }

    std::unique_ptr<World> world_;
    LoadedScene scene_;
};

TEST_F(ButtonDump, AFirstStartOffersTheConsentButtonsAtTheirRects) {
    const json buttons = DumpButtons(*world_);
    // The numbers are x, y, width and height: this button ends at 1300 + 160 = 1460, above the
    // next one's top at 1490.
    EXPECT_EQ(buttons["AgreementOn"], json::array({240.0, 1300.0, 600.0, 160.0}));
    EXPECT_EQ(buttons["PrivacyPolicy"], json::array({240.0, 1490.0, 600.0, 144.0}));
    for (const char* hidden : {"SettingsClose", "Upgrade_Speed", "BuyButton_Obuch"})
        EXPECT_FALSE(buttons.contains(hidden)) << hidden;
}

TEST_F(ButtonDump, AnOpenedScreenAddsItsButtonsAndAnUninteractableOneIsLeftOut) {
    // No tick runs between the click and the dump, so the settings must open within Click() and
    // the dump must read the state as it stands.
    ASSERT_TRUE(world_->Click(ButtonNamed("SettingsOpen")));
    ButtonNamed("AgreementOff").interactable = false;
    const json buttons = DumpButtons(*world_);
    EXPECT_EQ(buttons["SettingsClose"], json::array({786.0, 570.0, 144.0, 144.0}));
    EXPECT_EQ(buttons["VibrationOff"], json::array({240.0, 895.0, 600.0, 144.0}));
    EXPECT_FALSE(buttons.contains("AgreementOff"));
}

}  // namespace
}  // namespace loopline
