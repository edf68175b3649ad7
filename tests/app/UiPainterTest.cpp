#include <gtest/gtest.h>

#include <string>

#include <glm/glm.hpp>

#include "app/desktop/UiPainter.h"
#include "platform/Image.h"
#include "platform/SceneObject.h"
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

}  // namespace
}  // namespace loopline
