/*
 * Plays a headless game into each state listed by States(), then paints that one world in each
 * window of kWindows and checks the boxes the painter reports. The test parameter is an index into
 * States(); its `reach` function drives the simulator, one tick follows, and PaintOnce lays the
 * screens out anew for each size. Texts and icons must stay inside the window and off each other,
 * while touch targets are checked for size alone. All cases share one font atlas and ImGui
 * context, set up once for the suite.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <imgui.h>

#include "app/Simulator.h"
#include "app/desktop/GameWindow.h"
#include "app/ui/ScreenFont.h"
#include "app/ui/ScreenPlacement.h"
#include "app/ui/UiPainter.h"
#include "game/GameController.h"
#include "platform/SceneObject.h"
#include "platform/World.h"
#include "support/MainScene.h"

namespace loopline {
namespace {

/// One state of the screens, reached from a fresh start by playing the headless game.
struct ScreenState {
    const char* name;
    // Runs on a new simulator for each test, so it must do all the steps from the consent screen
    // on and cannot build on another state.
    std::function<void(Simulator&, GameController&)> reach;
};

/// A window of this size, in points.
struct WindowCase {
    const char* name;
    glm::vec2 size;
};

// The first size has the 1080 to 1920 shape of the canvas, the second is taller, the third is
// limited by its height, and the last is the one expected to fold.
constexpr WindowCase kWindows[] = {
    {"phone 540x960", {540.0f, 960.0f}},
    {"phone 1080x2400", {1080.0f, 2400.0f}},
    {"wide 1920x1080", {1920.0f, 1080.0f}},
    {"phone on its side 844x390", {844.0f, 390.0f}},
};

// Takes the error text of a simulator call, where "" means success. A failed ASSERT returns from
// this function only, so the caller carries on with its next step.
void Must(const std::string& error) {
    ASSERT_EQ(error, "");
}

// The wait carries the game past loading; the "loading" state makes the same click without it.
void Accept(Simulator& sim) {
    Must(sim.Click("AgreementOn"));
    sim.Wait(1.5);
}

// Sets the hint directly instead of playing up to it. Exactly one of the first four children stays
// on: stage 2 turns child 2 on and children 0, 1 and 3 off.
void ShowStage(Simulator& sim, int stage) {
    SceneObject* hint = sim.world().Find("ObuchObject");
    ASSERT_NE(hint, nullptr);
    for (int k = 0; k < 4; ++k)
        hint->child(static_cast<std::size_t>(k))->SetActive(k == stage);
}

// A missing object counts as not shown, and so does one that is active itself under an inactive
// parent.
bool Shown(Simulator& sim, const char* name) {
    const SceneObject* object = sim.world().Find(name);
    return object != nullptr && object->active_in_hierarchy();
}

void ReachShop(Simulator& sim) {
    Accept(sim);
    Must(sim.StopIn("Shop"));
    sim.Wait(0.5);
    ASSERT_TRUE(Shown(sim, "UpgradeMenu"));
}

/// Past the guide, rich, and in the shop with the menu open.
void Shop(Simulator& sim, GameController& game) {
    ReachShop(sim);
    // This click comes before the money and already raises the capacity to level 2, as the state
    // "menu at level 2 after the guide" asserts. Callers that buy capacity start from there.
    Must(sim.Click("BuyButton_Obuch"));
    game.MoneyPlus(50000000);
}

void Buy(Simulator& sim, const std::string& ladder, int times) {
    for (int i = 0; i < times; ++i)
        Must(sim.Click("Upgrade_" + ladder));
}

void OpenSettings(Simulator& sim) {
    Must(sim.Click("SettingsOpen"));
    ASSERT_TRUE(Shown(sim, "SettingsMenu"));
}

const std::vector<ScreenState>& States() {
    // The number of entries must agree with the range given to INSTANTIATE_TEST_SUITE_P at the
    // end: an entry past that range is never run, and a range past the list would index outside
    // it.
    static const std::vector<ScreenState> states = {
        {"consent", [](Simulator&, GameController&) {}},
        {"loading", [](Simulator& sim, GameController&) { Must(sim.Click("AgreementOn")); }},
        {"HUD with the hand and hint stage 0",
         [](Simulator& sim, GameController&) { Accept(sim); }},
        {"hint stage 1",
         [](Simulator& sim, GameController&) {
             Accept(sim);
             ShowStage(sim, 1);
         }},
        {"hint stage 2 and a long balance",
         [](Simulator& sim, GameController& game) {
             Accept(sim);
             ShowStage(sim, 2);
             game.MoneyPlus(999999);
         }},
        {"guide's menu step, reached before any boarding (stages 0 and 3 both on)",
         [](Simulator& sim, GameController&) {
             ReachShop(sim);
             ASSERT_TRUE(Shown(sim, "BuyButton_Obuch"));
             ASSERT_TRUE(Shown(sim, "ObuchStage_0"));
             ASSERT_TRUE(Shown(sim, "ObuchStage_3"));
         }},
        {"guide's menu step after the first fare",
         [](Simulator& sim, GameController&) {
             Accept(sim);
             // Turns stage 0 off before the drive, which sets this state apart from the one above,
             // where stage 0 is still on beside stage 3.
             ShowStage(sim, 2);
             ReachShop(sim);
         }},
        {"menu at level 2 after the guide",
         [](Simulator& sim, GameController& game) {
             ReachShop(sim);
             Must(sim.Click("BuyButton_Obuch"));
             ASSERT_EQ(game.capacity_lvl, 2);
         }},
        {"menu with thousands prices and the VIP face",
         [](Simulator& sim, GameController& game) {
             Shop(sim, game);
             Buy(sim, "Speed", 6);
             Buy(sim, "Capacity", 7);
             Buy(sim, "Wagons", 6);
             ASSERT_EQ(game.wagon_lvl, 7);
             ASSERT_TRUE(Shown(sim, "VipCard"));
         }},
        {"menu with full cards",
         [](Simulator& sim, GameController& game) {
             Shop(sim, game);
             Buy(sim, "Speed", 9);
             // One purchase fewer than the other two ladders, because Shop has already brought
             // capacity to level 2: 2 + 8 and 1 + 9 both come to 10.
             Buy(sim, "Capacity", 8);
             Buy(sim, "Wagons", 9);
             ASSERT_TRUE(Shown(sim, "SpeedFullCard"));
             ASSERT_TRUE(Shown(sim, "CapacityFullCard"));
             ASSERT_TRUE(Shown(sim, "WagonsFullCard"));
         }},
        {"menu with one full card",
         [](Simulator& sim, GameController& game) {
             Shop(sim, game);
             Buy(sim, "Capacity", 8);
             ASSERT_TRUE(Shown(sim, "CapacityFullCard"));
         }},
        {"settings, all on",
         [](Simulator& sim, GameController&) {
             Accept(sim);
             OpenSettings(sim);
         }},
        {"settings, all off",
         [](Simulator& sim, GameController& game) {
             Accept(sim);
             OpenSettings(sim);
             Must(sim.Click("SoundOff"));
             Must(sim.Click("VibrationOff"));
             ASSERT_EQ(game.Sound, 0);
             ASSERT_EQ(game.Vibration, 0);
         }},
        {"settings over the menu",
         [](Simulator& sim, GameController& game) {
             Shop(sim, game);
             OpenSettings(sim);
         }},
        {"consent again after a withdrawal",
         [](Simulator& sim, GameController&) {
             Accept(sim);
             OpenSettings(sim);
             Must(sim.Click("AgreementOff"));
             ASSERT_TRUE(Shown(sim, "LoadingScreen"));
         }},
    };
    return states;
}

// Boxes overlap when, on both axes, each starts more than the slack before the other ends. With a
// spanning 0 to 10 in x, a box starting at 9.5 does not overlap it (9.5 + 0.5 is not below 10),
// but one starting at 9 does, if y agrees.
bool Overlap(const PaintedItem& a, const PaintedItem& b) {
    // Half a point of slack for rounding; touching edges are no overlap.
    constexpr float kSlack = 0.5f;
    return a.p0.x + kSlack < b.p1.x && b.p0.x + kSlack < a.p1.x && a.p0.y + kSlack < b.p1.y &&
           b.p0.y + kSlack < a.p1.y;
}

std::string Describe(const PaintedItem& item) {
    std::ostringstream out;
    out << (item.kind == PaintedItem::Kind::kText ? "text" : "icon") << " \"" << item.what << "\" ("
        << item.p0.x << "," << item.p0.y << ")-(" << item.p1.x << "," << item.p1.y << ")";
    return out.str();
}

/// Passengers of every type all over the view, as a busy station and a full train show them:
/// their badges must keep off the screens and off each other.
const std::vector<OverlayItem>& Crowd() {
    // Static because the overlay items keep pointers to these strings and must not outlive them.
    static const std::vector<std::string> labels = {"1", "2", "3", "4", "5"};
    static const std::vector<OverlayItem> crowd = [] {
        std::vector<OverlayItem> items;
        // Gives 240 items, from (0.2, 0.2) to (0.74, 0.775). The label index shifts by 3 with each
        // row, so neighbours differ across and down: row 1, column 0 takes index 3, the label "4".
        for (int row = 0; row < 24; ++row)
            for (int column = 0; column < 10; ++column)
                items.push_back({{0.2f + 0.06f * column, 0.2f + 0.025f * row},
                                 0.02f,
                                 &labels[static_cast<std::size_t>(row * 3 + column) % 5],
                                 nullptr});
        return items;
    }();
    return crowd;
}

/// Paints the screens of the world once in a window of `size`, as the game does.
std::vector<PaintedItem> PaintOnce(World& world, ImFont* font, glm::vec2 size) {
    ImGuiIO& io = ImGui::GetIO();
    // No platform backend runs here, so the display size and frame time have to be set by hand
    // before NewFrame.
    io.DisplaySize = ImVec2(size.x, size.y);
    io.DeltaTime = 1.0f / 60.0f;
    // As the session places it: in the wide window the view reaches past the canvas, and on
    // the phone on its side the screens fold.
    const CanvasPlacement canvas = PlaceCanvas(size);
    PlaceScreens(world, canvas);
    UiPainter painter(font);
    ImGui::NewFrame();
    painter.Paint(world, canvas, Crowd());
    // Ends the frame begun above, so that the next window can begin its own.
    ImGui::Render();
    return painter.painted();
}

class ScreenLayoutTest : public testing::TestWithParam<std::size_t> {
  protected:
    static void SetUpTestSuite() {
        // The suite takes ownership through the raw pointer and deletes the atlas in
        // TearDownTestSuite. A context created with a shared atlas does not free it.
        atlas_ = BuildScreenFontAtlas(FindScreenFont()).release();
        ImGui::CreateContext(atlas_);
        // Keeps ImGui from reading or writing a settings file, which could carry window state
        // between runs.
        ImGui::GetIO().IniFilename = nullptr;
    }
    static void TearDownTestSuite() {
        // The context goes first, since it still refers to the atlas.
        ImGui::DestroyContext();
        delete atlas_;
        atlas_ = nullptr;
    }
    static ImFontAtlas* atlas_;
};

ImFontAtlas* ScreenLayoutTest::atlas_ = nullptr;

// A finger needs 48 dp of the canvas; on a phone on its side, where the screens fold, 44 points
// for each touch target and 12 for each line of text.
TEST_P(ScreenLayoutTest, NoTextOrIconOverlapsAnotherAndEveryTouchTargetIsFingerSized) {
    const ScreenState& state = States()[GetParam()];
    SimulatorOptions options;
    options.seed = 3;
    auto sim = MainScene(options);
    ASSERT_NE(sim, nullptr);
    SceneObject* root = sim->world().Find("GameController");
    ASSERT_NE(root, nullptr);
    GameController* game = root->GetComponent<GameController>();
    ASSERT_NE(game, nullptr);
    state.reach(*sim, *game);
    // Several states end on a click or a direct change with no wait of their own; this tick comes
    // between that and the painting.
    sim->Tick();
    ImFont* font = atlas_->Fonts.empty() ? nullptr : atlas_->Fonts[0];
    for (const WindowCase& window : kWindows) {
        SCOPED_TRACE(std::string(state.name) + " in a " + window.name + " window");
        const std::vector<PaintedItem> painted = PaintOnce(sim->world(), font, window.size);
        const bool folded = PlaceCanvas(window.size).folded;
        // The width is copied unchanged from kWindows, so exact comparison holds. Another folding
        // window in that table would need this condition widened.
        EXPECT_EQ(folded, window.size.x == 844.0f);
        // The tighter side decides. A 540x960 window gives 0.5, so a dp is 1.5 points and a target
        // needs 72 points; 1920x1080 gives 0.5625 from its height, so 81 points.
        const float scale = std::min(window.size.x / 1080.0f, window.size.y / 1920.0f);
        // In points when folded.
        const float dp = folded ? 1.0f : scale * 3.0f;
        const float smallest_target = folded ? 44.0f : 48.0f;
        int shown = 0;
        int targets = 0;
        for (std::size_t i = 0; i < painted.size(); ++i) {
            const PaintedItem& a = painted[i];
            if (a.kind == PaintedItem::Kind::kTouchTarget) {
                ++targets;
                const glm::vec2 extent = (a.p1 - a.p0) / dp;
                // The shorter side must reach the minimum; the 0.01 absorbs float rounding.
                EXPECT_GE(std::min(extent.x, extent.y), smallest_target - 0.01f)
                    << "touch target " << a.what << " is " << extent.x << " x " << extent.y
                    << (folded ? " points" : " dp");
                continue;
            }
            ++shown;
            if (folded && a.kind == PaintedItem::Kind::kText) {
                EXPECT_GE(a.size, 12.0f) << Describe(a) << " is too small to read";
            }
            EXPECT_TRUE(a.p0.x >= -0.5f && a.p0.y >= -0.5f && a.p1.x <= window.size.x + 0.5f &&
                        a.p1.y <= window.size.y + 0.5f)
                << Describe(a) << " leaves the window";
            // Starting at i + 1 tests each pair once, which is enough because Overlap is
            // symmetric.
            for (std::size_t j = i + 1; j < painted.size(); ++j) {
                const PaintedItem& b = painted[j];
                if (b.kind == PaintedItem::Kind::kTouchTarget) continue;
                EXPECT_FALSE(Overlap(a, b)) << Describe(a) << " overlaps " << Describe(b);
            }
        }
        // Every state shows something to read and, but for the loading animation, to press.
        EXPECT_GT(shown, 0);
        // Matched by name, so renaming that state would make it subject to the target check.
        if (std::string(state.name) != "loading") {
            EXPECT_GT(targets, 0);
        }
    }
}

// Range leaves out its end, so the indices run from 0 to 14.
INSTANTIATE_TEST_SUITE_P(Screens, ScreenLayoutTest, testing::Range<std::size_t>(0, 15),
                         [](const testing::TestParamInfo<std::size_t>& info) {
                             std::string name = States()[info.param].name;
                             std::string id;
                             // GoogleTest wants names of plain letters and digits, so "hint stage
                             // 1" becomes "hintstage1". State names must still differ once spaces
                             // and punctuation are dropped, as test names have to be unique.
                             for (char c : name)
                                 if (std::isalnum(static_cast<unsigned char>(c))) id += c;
                             return id;
                         });

}  // namespace
}  // namespace loopline
