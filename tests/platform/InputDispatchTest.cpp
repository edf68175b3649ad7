/*
 * Feeds pointer presses, releases and keys into a world's input and checks which objects hear
 * them. A press goes to a button under it, is held back by an active widget that blocks the
 * pointer, or else reaches the game view's behaviours, while releases get through in each case
 * here. The recorders write to one shared log, so a test ticks the world after its input and then
 * reads that log.
 */
#include "platform/Input.h"

#include <gtest/gtest.h>

#include "platform/Button.h"
#include "platform/Image.h"
#include "platform/SceneObject.h"
#include "platform/World.h"
#include "support/Recorder.h"

namespace loopline {
namespace {

using test_support::LinesOf;
using test_support::Log;
using test_support::Recorder;

constexpr glm::vec2 kInsidePanel{200, 300};
constexpr glm::vec2 kElsewhere{700, 1500};

/// A game-view behaviour (the throttle) and a panel picture over the top left of the screen.
struct Fixture {
    // Members are initialised in this order, and those below take references into the world and
    // the log, so both must stay ahead of them.
    World world;
    Log log;
    SceneObject& player = world.CreateObject("Player");
    Recorder& recorder = player.AddComponent<Recorder>(log, "Player");
    SceneObject& canvas = world.CreateObject("Canvas");
    SceneObject& panel = canvas.AddChild("Panel");
    Image& image = panel.AddComponent<Image>();

    Fixture() {
        recorder.record_updates = false;
        image.rect = {0, 0, 540, 600};
        image.blocks_pointer = true;
        // Lines recorded during this first tick are dropped, so a test starts from an empty log.
        world.Tick();
        log.clear();
    }
    // Keeps just the player's pointer lines, in order, so other recorded calls cannot upset an
    // exact comparison.
    Log Pointer() const {
        Log lines;
        for (const std::string& line : LinesOf(log, "Player"))
            if (line.find("Pointer") != std::string::npos) lines.push_back(line);
        return lines;
    }
};

TEST(InputDispatchTest, PressReachesTheGameViewOnlyOutsideActiveBlockingWidgets) {
    struct Case {
        const char* name;
        glm::vec2 press;
        bool panel_active;
        bool blocks;
        bool reaches;
    };
    // The rect counts its near edge but not its far one: it starts at 0 and is 540 wide, so x =
    // 539 is on the panel and x = 540 is already past it.
    const Case cases[] = {
        {"over the panel", kInsidePanel, true, true, false},
        {"elsewhere", kElsewhere, true, true, true},
        {"over a hidden panel", kInsidePanel, false, true, true},
        {"over a see-through panel", kInsidePanel, true, false, true},
        {"on the panel's edge", {539.0f, 599.0f}, true, true, false},
        {"just past the panel's edge", {540.0f, 300.0f}, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.panel.SetActive(c.panel_active);
        f.image.blocks_pointer = c.blocks;
        f.world.input().PointerPress(c.press);
        f.world.Tick();
        // The release always reaches the game view, so a hold never sticks.
        f.world.input().PointerRelease(c.press);
        f.world.Tick();
        EXPECT_EQ(f.Pointer(), c.reaches ? (Log{"Player PointerDown", "Player PointerUp"})
                                         : Log{"Player PointerUp"});
    }
}

TEST(InputDispatchTest, PressOnAButtonClicksItAndStopsThere) {
    Fixture f;
    SceneObject& button_object = f.canvas.AddChild("Button");
    auto& button = button_object.AddComponent<Button>();
    button.rect = {600, 1700, 300, 150};
    SceneObject& shop = f.world.CreateObject("Shop");
    shop.AddComponent<Recorder>(f.log, "Shop").record_updates = false;
    button.on_click = {{&shop, "Open", ""}};
    f.world.Tick();
    f.log.clear();

    // Press and release fall in the same frame here, and the click must still come before the
    // PointerUp.
    f.world.input().PointerPress({700, 1750});
    f.world.input().PointerRelease({700, 1750});
    f.world.Tick();
    EXPECT_EQ(LinesOf(f.log, "Shop"), (Log{"Shop Call Open", "Shop PointerUp"}));
    EXPECT_EQ(f.Pointer(), Log{"Player PointerUp"});

    // A button that cannot be clicked still keeps the press from the game view.
    f.log.clear();
    button.interactable = false;
    // There is no release this time, so even a PointerUp would be wrong.
    f.world.input().PointerPress({700, 1750});
    f.world.Tick();
    EXPECT_EQ(LinesOf(f.log, "Shop"), Log{});
    EXPECT_TRUE(f.Pointer().empty());
}

TEST(InputDispatchTest, TheTopmostWidgetBlocks) {
    Fixture f;
    // Added to the canvas after the panel, so it lies on top where the two rects overlap.
    SceneObject& over = f.canvas.AddChild("Over");
    auto& top = over.AddComponent<Image>();
    top.rect = {100, 100, 100, 100};
    top.blocks_pointer = true;
    EXPECT_EQ(f.world.BlockingWidgetAt({150, 150}), &top);
    EXPECT_EQ(f.world.BlockingWidgetAt({300, 300}), &f.image);
    EXPECT_EQ(f.world.BlockingWidgetAt(kElsewhere), nullptr);
    over.SetActive(false);
    EXPECT_EQ(f.world.BlockingWidgetAt({150, 150}), &f.image);
}

TEST(InputDispatchTest, HeldPointerAndKeysAreSeenForOneFrame) {
    Fixture f;
    Input& input = f.world.input();
    input.PointerPress(kElsewhere);
    EXPECT_TRUE(input.pointer_held());
    input.KeyDown("space");
    EXPECT_TRUE(input.GetKeyDown("space"));
    // The tick ends the key's one frame, but the pointer stays held until its release.
    f.world.Tick();
    EXPECT_FALSE(input.GetKeyDown("space"));
    EXPECT_TRUE(input.pointer_held());
    input.PointerRelease(kInsidePanel);
    EXPECT_FALSE(input.pointer_held());
    EXPECT_EQ(input.pointer_position(), kInsidePanel);
}

}  // namespace
}  // namespace loopline
