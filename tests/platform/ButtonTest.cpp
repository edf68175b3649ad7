/*
 * Clicks buttons through the world and checks which actions run, in what order, and what is logged
 * when nobody takes one. A click walks the button's on_click list: SetActive is applied to the
 * target object itself, while other operations go to the target's behaviours, where a Recorder
 * writes them to the fixture's log. Click returns whether the button could be clicked, not whether
 * an action found a handler.
 */
#include "platform/Button.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/LogCapture.h"

#include "platform/SceneObject.h"
#include "platform/World.h"
#include "support/Recorder.h"

namespace loopline {
namespace {

using testing::LogCapture;

using test_support::Log;
using test_support::Recorder;

/// A canvas with a panel holding a button, a shop behaviour and a popup the button shows.
struct Fixture {
    World world;
    Log log;
    SceneObject& canvas = world.CreateObject("Canvas");
    SceneObject& panel = canvas.AddChild("Panel");
    SceneObject& button_object = panel.AddChild("SpeedButton");
    Button& button = button_object.AddComponent<Button>();
    SceneObject& shop = world.CreateObject("Shop");
    Recorder& shop_recorder = shop.AddComponent<Recorder>(log, "Shop");
    SceneObject& popup = canvas.AddChild("Popup");

    Fixture() {
        shop_recorder.record_updates = false;
        popup.SetActive(false);
        // The first tick gets the shop's Awake and Start lines out of the way. Clearing the log
        // afterwards leaves each test with only the lines it causes itself.
        world.Tick();
        log.clear();
    }
};

TEST(ButtonTest, ClickRunsItsActionsInOrder) {
    Fixture f;
    // The popup's behaviour notes when it wakes, which shows where the SetActive ran.
    auto& popup_recorder = f.popup.AddComponent<Recorder>(f.log, "Popup");
    popup_recorder.record_updates = false;
    // Each action names a target, an operation and an argument. The one with a null target is
    // skipped without stopping those after it, and the panel goes last because it holds the
    // button.
    f.button.on_click = {
        {&f.shop, "UpgradeVoid", "Speed"}, {&f.popup, "SetActive", "true"},  {&f.shop, "Close", ""},
        {nullptr, "Ignored", ""},          {&f.panel, "SetActive", "false"},
    };
    EXPECT_TRUE(f.world.Click(f.button));
    // "Popup Awake" between the two shop calls shows that SetActive takes effect during the click.
    // No "Popup Call SetActive" line appears, since that operation is not passed on to behaviours.
    EXPECT_EQ(f.log, (Log{"Shop Call UpgradeVoid(Speed)", "Popup Awake", "Shop Call Close"}));
    EXPECT_TRUE(f.popup.active_self());
    EXPECT_FALSE(f.panel.active_self());
    // Its own panel went away with the last action: the button is no longer clickable.
    EXPECT_FALSE(f.world.Click(f.button));
    EXPECT_EQ(f.log.size(), 3u);
}

TEST(ButtonTest, ClickRunsOnlyWhenActiveInHierarchyAndInteractable) {
    struct Case {
        const char* name;
        bool canvas_active;
        bool button_active;
        bool interactable;
        bool runs;
    };
    const Case cases[] = {
        {"all on", true, true, true, true},
        {"not interactable", true, true, false, false},
        {"button inactive", true, false, true, false},
        {"canvas inactive", false, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.button.on_click = {{&f.shop, "Buy", ""}};
        // Switching off the canvas leaves the button's own active flag true, so this case passes
        // only if the parents are looked at too.
        f.canvas.SetActive(c.canvas_active);
        f.button_object.SetActive(c.button_active);
        f.button.interactable = c.interactable;
        EXPECT_EQ(f.world.Click(f.button), c.runs);
        EXPECT_EQ(f.log, c.runs ? Log{"Shop Call Buy"} : Log{});
    }
}

TEST(ButtonTest, ActionGoesToTheFirstBehaviourThatKnowsTheOperation) {
    Fixture f;
    // The shop's first recorder now declines Buy, so the search must go on to Second and stop
    // there, before Third.
    f.shop_recorder.only_operation = "Other";
    f.shop.AddComponent<Recorder>(f.log, "Second").only_operation = "Buy";
    f.shop.AddComponent<Recorder>(f.log, "Third").only_operation = "Buy";
    f.button.on_click = {{&f.shop, "Buy", ""}};
    // The recorders just added write their own lifecycle and update lines on this tick, and these
    // must be gone before the click is compared.
    f.world.Tick();
    f.log.clear();
    f.world.Click(f.button);
    EXPECT_EQ(f.log, Log{"Second Call Buy"});
}

TEST(ButtonTest, AnOperationNobodyHandlesIsLoggedOnce) {
    struct Case {
        const char* name;
        bool target_is_shop;  ///< else the popup, which has no behaviour at all
        std::string operation;
        std::string argument;
        std::vector<std::string> log;
    };
    // The message gives both objects by their full path and adds the argument in quotes only when
    // there is one, as in Sell("Speed") against plain Sell.
    const Case cases[] = {
        {"handled", true, "Buy", "", {}},
        {"set active is the button's own", false, "SetActive", "true", {}},
        {"unknown operation",
         true,
         "Sell",
         "",
         {"button Canvas/Panel/SpeedButton: no behaviour on Shop handles Sell"}},
        {"unknown operation with its argument",
         true,
         "Sell",
         "Speed",
         {"button Canvas/Panel/SpeedButton: no behaviour on Shop handles Sell(\"Speed\")"}},
        {"a target without behaviours",
         false,
         "Buy",
         "",
         {"button Canvas/Panel/SpeedButton: no behaviour on Canvas/Popup handles Buy"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.shop_recorder.only_operation = "Buy";
        f.button.on_click = {{c.target_is_shop ? &f.shop : &f.popup, c.operation, c.argument}};
        // Starts capturing after the fixture is built, so only messages from the click are
        // compared.
        LogCapture messages;
        // True even when no behaviour handles the operation: the button was clickable.
        EXPECT_TRUE(f.world.Click(f.button));
        EXPECT_EQ(messages.lines(), c.log);
        EXPECT_EQ(f.log, c.operation == "Buy" && c.target_is_shop ? Log{"Shop Call Buy"} : Log{});
    }
}

TEST(ButtonTest, SpawnedButtonTargetsTheCopy) {
    Fixture f;
    SceneObject& card = f.world.CreateObject("Card");
    SceneObject& buy = card.AddChild("Buy");
    SceneObject& label = card.AddChild("Label");
    auto& template_button = buy.AddComponent<Button>();
    // One target lies inside the card and one outside it. Spawning must redirect the first to the
    // copy's own label and leave the second on the shared shop.
    template_button.on_click = {{&label, "SetActive", "false"}, {&f.shop, "Buy", ""}};
    SceneObject& copy = f.world.Spawn(card);
    // Children keep the order they were added in, so child 0 is Buy and child 1 is Label.
    auto* button = copy.child(0)->GetComponent<Button>();
    ASSERT_NE(button, nullptr);
    ASSERT_EQ(button->on_click.size(), 2u);
    EXPECT_EQ(button->on_click[0].target, copy.child(1));
    EXPECT_EQ(button->on_click[1].target, &f.shop);
    EXPECT_TRUE(f.world.Click(*button));
    EXPECT_FALSE(copy.child(1)->active_self());
    EXPECT_TRUE(label.active_self());
}

}  // namespace
}  // namespace loopline
