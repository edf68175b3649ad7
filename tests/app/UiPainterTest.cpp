#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include <imgui.h>
#include <glm/glm.hpp>

#include "app/desktop/GameWindow.h"
#include "app/ui/ScreenFont.h"
#include "app/ui/UiPainter.h"
#include "platform/Image.h"
#include "platform/SceneObject.h"
#include "platform/Text.h"
#include "platform/World.h"

namespace loopline {
namespace {

struct CoverCase {
    const char* name;
    std::string picture;
    UiRect rect;
    glm::vec4 color;
    bool active;
    bool hides;
};

class HidesViewTest : public testing::TestWithParam<CoverCase> {};

TEST_P(HidesViewTest, OnlyAnActiveOpaqueFullCanvasPictureHidesTheView) {
    const CoverCase& c = GetParam();
    World world;
    SceneObject& canvas = world.CreateObject("Canvas");
    // A small opaque card is always there, as the money panel is.
    Image& card = canvas.AddChild("Card").AddComponent<Image>();
    card.rect = {90.0f, 400.0f, 900.0f, 300.0f};
    SceneObject& screen = canvas.AddChild("Screen");
    Image& image = screen.AddComponent<Image>();
    image.picture = c.picture;
    image.rect = c.rect;
    image.color = c.color;
    screen.SetActive(c.active);
    EXPECT_EQ(UiPainter::HidesView(world), c.hides);
}

constexpr UiRect kWhole{0.0f, 0.0f, 1080.0f, 1920.0f};
constexpr glm::vec4 kOpaque{0.08f, 0.1f, 0.16f, 1.0f};

INSTANTIATE_TEST_SUITE_P(
    Screens, HidesViewTest,
    testing::Values(
        CoverCase{"LoadingScreen", "Loading", kWhole, kOpaque, true, true},
        CoverCase{
            "LargerPanel", "Loading", {-10.0f, -10.0f, 1100.0f, 1940.0f}, kOpaque, true, true},
        CoverCase{"LiftedLoadingScreen", "Loading", kWhole, kOpaque, false, false},
        CoverCase{"SeeThroughBlocker", "Blocker", kWhole, {0.0f, 0.0f, 0.0f, 0.35f}, true, false},
        CoverCase{"OnePixelShort", "Loading", {0.0f, 0.0f, 1080.0f, 1919.0f}, kOpaque, true, false},
        CoverCase{"RoundedCorners", "Hand", kWhole, kOpaque, true, false}),
    [](const testing::TestParamInfo<CoverCase>& info) { return std::string(info.param.name); });

/// Passengers' numbers from the 3D view, all at one spot of the view, as a crowd shows them.
struct BadgeCase {
    const char* name;
    std::vector<std::string> labels;
    std::vector<std::string> badges;  ///< the badges that show, in order
};

class BadgeTest : public testing::TestWithParam<BadgeCase> {
  protected:
    void SetUp() override {
        atlas_ = BuildScreenFontAtlas(FindScreenFont());
        ImGui::CreateContext(atlas_.get());
        ImGui::GetIO().IniFilename = nullptr;
        ImGui::GetIO().DisplaySize = ImVec2(540.0f, 960.0f);
        ImGui::GetIO().DeltaTime = 1.0f / 60.0f;
    }
    void TearDown() override { ImGui::DestroyContext(); }
    std::unique_ptr<ImFontAtlas> atlas_;
};

TEST_P(BadgeTest, OneBadgePerTypeInItsPlaceAndNoneOnAnother) {
    const BadgeCase& c = GetParam();
    World world;
    std::vector<OverlayItem> overlay;
    for (std::size_t i = 0; i < c.labels.size(); ++i)
        // A little apart, as the figures of a platform stand.
        overlay.push_back(
            {{0.5f + 0.004f * static_cast<float>(i), 0.5f}, 0.02f, &c.labels[i], nullptr});
    UiPainter painter(atlas_->Fonts[0]);
    CanvasPlacement canvas;
    ImGui::NewFrame();
    painter.Paint(world, canvas, overlay);
    ImGui::Render();
    std::vector<std::string> shown;
    const std::vector<PaintedItem>& painted = painter.painted();
    for (std::size_t i = 0; i < painted.size(); ++i) {
        shown.push_back(painted[i].what);
        for (std::size_t j = i + 1; j < painted.size(); ++j) {
            const PaintedItem& a = painted[i];
            const PaintedItem& b = painted[j];
            EXPECT_FALSE(a.p0.x < b.p1.x && b.p0.x < a.p1.x && a.p0.y < b.p1.y && b.p0.y < a.p1.y)
                << "badge " << a.what << " lies on badge " << b.what;
        }
    }
    EXPECT_EQ(shown, c.badges);
    // At 540 x 960 every number stands about 18 pixels tall, so it reads on a phone.
    for (const UiPainter::Badge& badge : painter.badges())
        EXPECT_GE(badge.number_height, 17.5f) << "badge " << badge.type;
}

INSTANTIATE_TEST_SUITE_P(
    Crowds, BadgeTest,
    testing::Values(BadgeCase{"OnePassenger", {"3"}, {"3"}},
                    BadgeCase{"ACrowdOfOneType", {"1", "1", "1", "1"}, {"1"}},
                    BadgeCase{"TwoTypesSideBySide", {"1", "2", "1", "2"}, {"1", "2"}},
                    BadgeCase{"AllFiveTypes", {"1", "2", "3", "4", "5"}, {"1", "2", "3", "4", "5"}},
                    // The fare's burst is a coin, never a badge that reads as a digit.
                    BadgeCase{"MoneyBursts", {"$", "$$"}, {}}),
    [](const testing::TestParamInfo<BadgeCase>& info) { return std::string(info.param.name); });

/// The money counter of the HUD: its panel with the coin, the balance on it; and, as during
/// the guide, a hint card with its sentence under it, across the way up from the view.
struct Counter {
    World world;
    SceneObject& canvas = world.CreateObject("Canvas");
    SceneObject& money = canvas.AddChild("Money");
    SceneObject& hint = canvas.AddChild("Hint");
    Counter() {
        Image& panel = money.AddComponent<Image>();
        panel.picture = "MoneyPanel";
        panel.rect = {340.0f, 50.0f, 400.0f, 120.0f};
        Text& text = money.AddChild("MoneyText").AddComponent<Text>();
        text.text = "40";
        text.rect = {380.0f, 60.0f, 320.0f, 100.0f};
        Image& card = hint.AddComponent<Image>();
        card.picture = "HintPanel";
        card.rect = {60.0f, 220.0f, 960.0f, 160.0f};
        Text& sentence = hint.AddChild("HintText").AddComponent<Text>();
        sentence.text = "Carry them to the stop of their number";
        sentence.rect = {90.0f, 240.0f, 900.0f, 120.0f};
        hint.SetActive(false);
    }
};

/// The window rectangles, at the default 540 x 960 placement, of the counter and the hint.
constexpr glm::vec4 kCounterPanel{170.0f, 25.0f, 370.0f, 85.0f};
constexpr glm::vec4 kHintCard{30.0f, 110.0f, 510.0f, 190.0f};

bool Crosses(const PaintedItem& item, glm::vec4 r) {
    return item.p0.x < r.z && r.x < item.p1.x && item.p0.y < r.w && r.y < item.p1.y;
}

using ScreensTest = BadgeTest;

TEST_F(ScreensTest, BadgesStandClearOfTheScreensAndEveryTypeShowsOnceInAFullCrowd) {
    Counter screens;
    screens.hint.SetActive(true);
    // A dense crowd of types 1 to 4 over the whole view, the counter and the hint included,
    // with one type-5 passenger last, in the middle of the open view.
    std::vector<std::string> labels;
    std::vector<OverlayItem> overlay;
    labels.reserve(400);
    for (int row = 0; row < 30; ++row)
        for (int column = 0; column < 12; ++column)
            labels.push_back(std::to_string(1 + (row + column) % 4));
    labels.push_back("5");
    std::size_t next = 0;
    for (int row = 0; row < 30; ++row)
        for (int column = 0; column < 12; ++column)
            overlay.push_back(
                {{0.05f + 0.08f * column, 0.02f + 0.033f * row}, 0.02f, &labels[next++], nullptr});
    overlay.push_back({{0.5f, 0.6f}, 0.02f, &labels[next], nullptr});
    UiPainter painter(atlas_->Fonts[0]);
    ImGui::NewFrame();
    painter.Paint(screens.world, CanvasPlacement{}, overlay);
    ImGui::Render();
    std::set<int> types;
    for (const UiPainter::Badge& badge : painter.badges()) {
        types.insert(badge.type);
        const PaintedItem disc{PaintedItem::Kind::kIcon, badge.centre - badge.radius,
                               badge.centre + badge.radius, std::to_string(badge.type)};
        EXPECT_FALSE(Crosses(disc, kCounterPanel)) << "a badge under the counter";
        EXPECT_FALSE(Crosses(disc, kHintCard)) << "a badge under the hint";
        for (const UiPainter::Badge& other : painter.badges())
            if (&other != &badge) {
                EXPECT_GE(glm::distance(badge.centre, other.centre), badge.radius + other.radius)
                    << "badge " << badge.type << " lies on badge " << other.type;
            }
    }
    EXPECT_EQ(types, (std::set<int>{1, 2, 3, 4, 5}));
}

const PaintedItem* FindPainted(const std::vector<PaintedItem>& painted, const std::string& what) {
    for (const PaintedItem& item : painted)
        if (item.what == what) return &item;
    return nullptr;
}

using FlightTest = BadgeTest;

/// Paints one frame with a fare that set off `age` seconds ago from the canvas's middle; the
/// badges it placed go to `badges`.
std::vector<PaintedItem> PaintFlight(World& world, ImFont* font, double age,
                                     const std::vector<OverlayItem>& overlay = {},
                                     std::vector<UiPainter::Badge>* badges = nullptr) {
    UiPainter painter(font);
    CanvasPlacement canvas;
    ImGui::NewFrame();
    // The painter follows the world's clock; this frame is at 10 s.
    constexpr double kNow = 10.0;
    const std::vector<CoinFlight> flights = {{{540.0f, 960.0f}, 30, kNow - age}};
    painter.Paint(world, canvas, overlay, flights, kNow);
    ImGui::Render();
    if (badges != nullptr) *badges = painter.badges();
    return painter.painted();
}

TEST_F(FlightTest, AFareShowsItsAmountThenTheCounterBouncesAsItsCoinLands) {
    Counter counter;
    ImFont* font = atlas_->Fonts[0];
    const std::vector<PaintedItem> rest = PaintFlight(counter.world, font, 5.0);
    const PaintedItem* coin_at_rest = FindPainted(rest, "MoneyPanel");
    ASSERT_NE(coin_at_rest, nullptr);
    EXPECT_EQ(FindPainted(rest, "+30"), nullptr) << "a flight long landed shows nothing";

    const std::vector<PaintedItem> flying = PaintFlight(counter.world, font, 0.4);
    const PaintedItem* label = FindPainted(flying, "+30");
    const PaintedItem* coin = FindPainted(flying, "CoinFlight");
    ASSERT_NE(label, nullptr);
    ASSERT_NE(coin, nullptr);
    // Half way, the coin is between the wagon and the counter.
    const float coin_y = (coin->p0.y + coin->p1.y) * 0.5f;
    EXPECT_LT(coin_y, 480.0f);
    EXPECT_GT(coin_y, coin_at_rest->p1.y);

    const double landing = FareFlights::kFlightSeconds + FareFlights::kBounceSeconds * 0.5;
    const std::vector<PaintedItem> landed = PaintFlight(counter.world, font, landing);
    EXPECT_EQ(FindPainted(landed, "CoinFlight"), nullptr);
    const PaintedItem* bounced = FindPainted(landed, "MoneyPanel");
    ASSERT_NE(bounced, nullptr);
    EXPECT_GT(bounced->p1.x - bounced->p0.x, (coin_at_rest->p1.x - coin_at_rest->p0.x) * 1.1f);
    const PaintedItem* balance = FindPainted(landed, "40");
    const PaintedItem* balance_at_rest = FindPainted(rest, "40");
    ASSERT_TRUE(balance != nullptr && balance_at_rest != nullptr);
    EXPECT_GT(balance->p1.x - balance->p0.x,
              (balance_at_rest->p1.x - balance_at_rest->p0.x) * 1.1f);
}

/// The coin's square as painted, or none this frame.
const PaintedItem* CoinOf(const std::vector<PaintedItem>& painted) {
    return FindPainted(painted, "CoinFlight");
}

TEST_F(FlightTest, AFareHidesWholeWhereItWouldCoverTheHintsWordsAndComesOutOntoTheCounter) {
    Counter screens;
    screens.hint.SetActive(true);
    ImFont* font = atlas_->Fonts[0];
    bool hidden = false;
    bool above_the_hint = false;
    // The whole flight, from the wagon in the middle of the view to the counter, frame by frame.
    for (double age = 0.0; age < FareFlights::kFlightSeconds; age += 1.0 / 60.0) {
        const std::vector<PaintedItem> painted = PaintFlight(screens.world, font, age);
        const PaintedItem* sentence =
            FindPainted(painted, "Carry them to the stop of their number");
        ASSERT_NE(sentence, nullptr);
        int coins = 0;
        for (const PaintedItem& item : painted) {
            if (item.what != "CoinFlight" && item.what != "+30") continue;
            coins += item.what == "CoinFlight" ? 1 : 0;
            EXPECT_FALSE(Crosses(item, {sentence->p0, sentence->p1}))
                << item.what << " over the hint's words " << age << " s after the fare";
            if (item.p1.y < kHintCard.y) above_the_hint = true;
        }
        // Whole or not at all: never a coin with a bite out of it.
        EXPECT_LE(coins, 1);
        if (const PaintedItem* coin = CoinOf(painted)) {
            EXPECT_NEAR(coin->p1.x - coin->p0.x, coin->p1.y - coin->p0.y, 0.01f);
        } else {
            hidden = true;
        }
    }
    EXPECT_TRUE(hidden) << "the coin never hid while crossing the hint's words";
    EXPECT_TRUE(above_the_hint) << "the coin never came out above the hint";
}

TEST_F(FlightTest, AFareDrawsWholeOverThePassengersBadgesInASizeThatReads) {
    Counter screens;
    ImFont* font = atlas_->Fonts[0];
    // Passengers standing above the wagon, on the coin's way up to the counter.
    const std::vector<std::string> labels = {"2", "4"};
    const std::vector<OverlayItem> overlay = {{{0.5f, 0.38f}, 0.02f, &labels[0], nullptr},
                                              {{0.52f, 0.3f}, 0.02f, &labels[1], nullptr}};
    bool across_a_badge = false;
    bool label_shown = false;
    const float dp = CanvasPlacement{}.dp();
    for (double age = 0.0; age < FareFlights::kFlightSeconds; age += 1.0 / 60.0) {
        std::vector<UiPainter::Badge> badges;
        const std::vector<PaintedItem> painted =
            PaintFlight(screens.world, font, age, overlay, &badges);
        ASSERT_EQ(badges.size(), 2u);
        const PaintedItem* coin = CoinOf(painted);
        ASSERT_NE(coin, nullptr) << "the coin hid over the view " << age << " s after the fare";
        EXPECT_GE(coin->p1.x - coin->p0.x, 18.0f * dp);
        for (const UiPainter::Badge& badge : badges)
            across_a_badge = across_a_badge || Crosses(*coin, {badge.centre - badge.radius,
                                                               badge.centre + badge.radius});
        if (const PaintedItem* label = FindPainted(painted, "+30")) {
            label_shown = true;
            // The "+" and the digits on a plate at least 16 dp tall.
            EXPECT_GE(label->p1.y - label->p0.y, 16.0f * dp);
        }
    }
    EXPECT_TRUE(across_a_badge) << "the coin's way missed the badges; the test shows nothing";
    EXPECT_TRUE(label_shown);
}

}  // namespace
}  // namespace loopline
