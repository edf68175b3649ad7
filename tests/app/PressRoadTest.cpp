// The one road every press takes, on the main scene without a window: what a press lands on,
// and that a host's mouse or finger has the effect a script's click has.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/Simulator.h"
#include "app/session/PressRoad.h"
#include "game/GameController.h"
#include "platform/Animator.h"
#include "platform/Button.h"
#include "platform/SceneObject.h"
#include "platform/Widget.h"
#include "platform/World.h"
#include "support/MainScene.h"

namespace loopline {
namespace {

/// The middle of a widget's rect, in reference pixels.
glm::vec2 MiddleOf(World& world, const std::string& name) {
    const SceneObject* object = world.Find(name);
    EXPECT_NE(object, nullptr) << name;
    const Widget* widget = object != nullptr ? object->GetComponent<Widget>() : nullptr;
    EXPECT_NE(widget, nullptr) << name;
    if (widget == nullptr) return {};
    return {widget->rect.x + widget->rect.width * 0.5f,
            widget->rect.y + widget->rect.height * 0.5f};
}

/// A 540 x 960 window's canvas, and a landscape one with bars left and right.
constexpr CanvasPlacement kPhone{{0.0f, 0.0f}, 0.5f};
constexpr CanvasPlacement kLandscape{{660.0f, 0.0f}, 0.5f};

TEST(PressRoad, APressLandsOnTheButtonTheBlockingScreenTheCardOrTheWorld) {
    auto sim = MainScene();
    ASSERT_NE(sim, nullptr);
    World& world = sim->world();
    // The consent screen: its button, and the screen's own picture around it.
    const PressLanding accept = WherePressLands(world, MiddleOf(world, "AgreementOn"));
    ASSERT_EQ(accept.kind, PressLanding::Kind::kWidget);
    EXPECT_EQ(accept.widget, world.Find("AgreementOn")->GetComponent<Button>());
    const PressLanding screen = WherePressLands(world, {40.0f, 40.0f});
    ASSERT_EQ(screen.kind, PressLanding::Kind::kWidget);
    EXPECT_EQ(screen.widget->object().name(), "LoadingScreen");

    ASSERT_EQ(sim->Click("AgreementOn"), "");
    sim->Wait(1.5);
    // The open world, and what lies outside the canvas.
    EXPECT_EQ(WherePressLands(world, {540.0f, 1500.0f}).kind, PressLanding::Kind::kWorld);
    EXPECT_EQ(WherePressLands(world, {-1.0f, 900.0f}).kind, PressLanding::Kind::kOffView);
    EXPECT_EQ(WherePressLands(world, {540.0f, 1920.0f}).kind, PressLanding::Kind::kOffView);

    // A card of the upgrade menu takes the press around its button; the button takes its own.
    // (After the guide: its first opening of the menu lays a blocker over the other cards.)
    world.store().SetInt("Obuch", 1);
    GameController& game = *sim->scene().game;
    game.OpenUpgradeMenu();
    sim->Tick();
    const PressLanding card = WherePressLands(world, MiddleOf(world, "SpeedCard"));
    ASSERT_EQ(card.kind, PressLanding::Kind::kWidget);
    EXPECT_EQ(card.widget->object().name(), "SpeedCard");
    const glm::vec2 upgrade = MiddleOf(world, "Upgrade_Speed");
    EXPECT_EQ(WherePressLands(world, upgrade).widget,
              world.Find("Upgrade_Speed")->GetComponent<Button>());
}

TEST(PressRoad, AMouseOrFingerClicksAButtonAsTheScriptsClickDoesAndOnlyTheFirstPointerCounts) {
    struct Case {
        const char* name;
        PointerId first;
        CanvasPlacement canvas;
    };
    for (const Case& c :
         {Case{"mouse, phone", kMousePointer, kPhone}, Case{"finger, phone", 7, kPhone},
          Case{"finger, landscape", 3, kLandscape}}) {
        SCOPED_TRACE(c.name);
        auto sim = MainScene();
        ASSERT_NE(sim, nullptr);
        World& world = sim->world();
        PressRoad road;
        const glm::vec2 accept = c.canvas.ToWindow(MiddleOf(world, "AgreementOn"));
        // A press in the letterbox is no press, and leaves the road free for the next.
        road.Down(world, c.canvas, 9, c.canvas.origin - glm::vec2(10.0f));
        road.Down(world, c.canvas, c.first, accept);
        // Another finger meanwhile is ignored, down and up.
        road.Down(world, c.canvas, 42, c.canvas.ToWindow({540.0f, 1500.0f}));
        sim->Tick();
        road.Up(world, c.canvas, 42, c.canvas.ToWindow({540.0f, 1500.0f}));
        sim->Tick();
        EXPECT_FALSE(sim->scene().game->LoadingMenu->GetBool("Active"))
            << "nothing clicked before the lift";
        EXPECT_EQ(world.pressed_widget(), world.Find("AgreementOn")->GetComponent<Button>());
        road.Up(world, c.canvas, c.first, accept);
        sim->Tick();
        EXPECT_EQ(world.pressed_widget(), nullptr);
        EXPECT_TRUE(sim->scene().game->LoadingMenu->GetBool("Active")) << "consent accepted";
        EXPECT_EQ(world.store().GetInt("ConsentAccept", 0), 1);
    }
}

TEST(PressRoad, BesideTheCanvasAWideViewDrivesUnlessAScreenFillsTheCanvas) {
    auto sim = MainScene();
    ASSERT_NE(sim, nullptr);
    World& world = sim->world();
    // A landscape window: the screens' column in the middle, the view out to both edges.
    const CanvasPlacement wide = PlaceCanvas({1920.0f, 1080.0f});
    ASSERT_GT(wide.origin.x, 600.0f);
    const glm::vec2 beside = wide.ToReference({100.0f, 500.0f});
    ASSERT_LT(beside.x, 0.0f);
    // The consent screen fills the canvas, so it takes the press beside it too, at its edge.
    const PressLanding consent = WherePressLands(world, beside, wide);
    ASSERT_EQ(consent.kind, PressLanding::Kind::kWidget);
    EXPECT_EQ(consent.widget->object().name(), "LoadingScreen");
    EXPECT_EQ(consent.reference, glm::vec2(0.0f, beside.y));

    ASSERT_EQ(sim->Click("AgreementOn"), "");
    sim->Wait(1.5);
    const PressLanding world_press = WherePressLands(world, beside, wide);
    EXPECT_EQ(world_press.kind, PressLanding::Kind::kWorld);
    EXPECT_EQ(world_press.reference, beside);
    EXPECT_EQ(WherePressLands(world, wide.ToReference({1919.0f, 500.0f}), wide).kind,
              PressLanding::Kind::kWorld);
    EXPECT_EQ(WherePressLands(world, wide.ToReference({1921.0f, 500.0f}), wide).kind,
              PressLanding::Kind::kOffView);
    // Without the wide view the same point is in the bars.
    EXPECT_EQ(WherePressLands(world, beside).kind, PressLanding::Kind::kOffView);

    // The guide's blocker stops a press beside the menu as it does over it.
    world.Find("UI_Obuch_Blocker")->SetActive(true);
    sim->Tick();
    const PressLanding blocked = WherePressLands(world, beside, wide);
    ASSERT_EQ(blocked.kind, PressLanding::Kind::kWidget);
    EXPECT_EQ(blocked.widget->object().name(), "UI_Obuch_Blocker");
}

TEST(PressRoad, APressThatSlidesOffAButtonBeforeItLiftsClicksNothing) {
    auto sim = MainScene();
    ASSERT_NE(sim, nullptr);
    World& world = sim->world();
    PressRoad road;
    road.Down(world, kPhone, kMousePointer, kPhone.ToWindow(MiddleOf(world, "AgreementOn")));
    sim->Tick();
    road.Move(world, kPhone, kMousePointer, {20.0f, 20.0f});
    road.Up(world, kPhone, kMousePointer, {20.0f, 20.0f});
    sim->Tick();
    EXPECT_FALSE(world.store().HasKey("ConsentAccept"));
    EXPECT_FALSE(sim->scene().game->LoadingMenu->GetBool("Active"));
}

}  // namespace
}  // namespace loopline
