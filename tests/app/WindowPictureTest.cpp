// The game in a real window at phone sizes: what a player sees of the world's signs, the next
// goal and the bars around the view, and a press after the window has moved.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/WindowPicture.h"
#include "app/WindowRun.h"

namespace loopline {
namespace {

namespace fs = std::filesystem;

/// Rows [y0, y1) of the picture as a region: the half row keeps the fractions' rounding from
/// taking a row off either edge when CountPixels turns them back into whole rows.
Region Rows(const Picture& picture, int y0, int y1) {
    const float height = static_cast<float>(picture.height);
    return {0.0f, (y0 + 0.5f) / height, 1.0f, (y1 + 0.5f) / height};
}

/// The bars' near-black around the view.
bool BarColour(int r, int g, int b) {
    return r < 30 && g < 30 && b < 36;
}

/// The next goal's arrowhead, a warm yellow no model of the scene wears.
bool GoalYellow(int r, int g, int b) {
    return r > 235 && g > 195 && g < 232 && b > 60 && b < 125;
}

/// The purchase signs' green plate of an offer the money covers.
bool OfferGreen(int r, int g, int b) {
    return r > 35 && r < 75 && g > 165 && g < 200 && b > 60 && b < 95;
}

/// A window of that size on a screen large enough for the tallest phone and a moved window.
WindowRunOptions WindowOf(int width, int height) {
    WindowRunOptions options;
    options.width = width;
    options.height = height;
    options.screen_width = 1600;
    options.screen_height = 2600;
    return options;
}

class WindowPictureTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (const std::string missing = WindowRun::Unavailable(); !missing.empty())
            GTEST_SKIP() << missing;
        dir_ = FreshRunFolder("pictures");
        ASSERT_FALSE(dir_.empty());
    }
    void TearDown() override {
        std::error_code error;
        if (!dir_.empty() && !HasFailure()) fs::remove_all(dir_, error);
    }

    /// A player past the guide, with money for the shop and the first station.
    void SeedPastTheGuide(float money) {
        SeedStore(dir_, {{"ConsentAccept", 1}, {"Obuch", 1}, {"Money", money}});
    }

    std::string Path(const std::string& name) const { return (dir_ / name).string(); }
    nlohmann::json Dump(const std::string& name) const {
        std::ifstream in(dir_ / name);
        return nlohmann::json::parse(in, nullptr, false);
    }

    fs::path dir_;
};

struct PhoneCase {
    const char* name;
    int width, height;
    int bar;  ///< the height of each bar above and below the view, in pixels
};

class PhonePictureTest : public WindowPictureTest,
                         public ::testing::WithParamInterface<PhoneCase> {};

TEST_P(PhonePictureTest, SignsSayWhatTheySellTheGoalIsPointedAtAndNothingStandsInTheBars) {
    const PhoneCase& c = GetParam();
    SeedPastTheGuide(450.0f);
    // From the depot, where the shop stands beside the train, on along the track: the shop
    // (the cheapest offer) falls behind, and the arrow at the view's edge points back at it.
    WindowRun run(dir_);
    ASSERT_TRUE(run.Play("wait 1.5\ncapture " + Path("depot.png") +
                             "\npress\nwait 4\nrelease\nwait 2\ncapture " + Path("on.png") +
                             "\ndump " + Path("on.json") + "\n",
                         WindowOf(c.width, c.height)));
    const nlohmann::json dump = Dump("on.json");
    ASSERT_TRUE(dump.is_object());
    ASSERT_TRUE(dump["next_goal"].is_object());
    EXPECT_EQ(dump["next_goal"]["kind"], "shop");
    const Picture on = LoadPicture(dir_ / "on.png");
    ASSERT_EQ(on.width, c.width);
    ASSERT_EQ(on.height, c.height);
    EXPECT_GT(CountPixels(on, Rows(on, c.bar, c.height - c.bar), GoalYellow), 60 * c.width / 540)
        << "no arrow towards the shop behind the train";
    if (c.bar > 0) {
        // Nothing of the world (a sign, a badge, a price) stands in the bars.
        const auto not_bar = [](int r, int g, int b) { return !BarColour(r, g, b); };
        EXPECT_EQ(CountPixels(on, Rows(on, 0, c.bar - 1), not_bar), 0)
            << "something in the top bar";
        EXPECT_EQ(CountPixels(on, Rows(on, c.height - c.bar + 1, c.height), not_bar), 0)
            << "something in the bottom bar";
    }
}

INSTANTIATE_TEST_SUITE_P(Phones, PhonePictureTest,
                         ::testing::Values(PhoneCase{"w540x960", 540, 960, 0},
                                           PhoneCase{"w1080x2400", 1080, 2400, 240}),
                         [](const ::testing::TestParamInfo<PhoneCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(WindowPictureTest, AStationSignTheMoneyCoversIsAGreenOffer) {
    SeedPastTheGuide(2000.0f);
    // Driven from the depot to where the first station for sale comes into sight.
    WindowRun run(dir_);
    ASSERT_TRUE(run.Play("wait 1.5\nstop-near NewSpotOpen_1\nwait 1\ncapture " + Path("sign.png") +
                             "\ndump " + Path("sign.json") + "\n",
                         WindowOf(540, 960)));
    const Picture sign = LoadPicture(dir_ / "sign.png");
    ASSERT_EQ(sign.width, 540);
    EXPECT_GT(CountPixels(sign, Rows(sign, 0, 960), OfferGreen), 150)
        << "no green offer on the station's sign";
}

TEST_F(WindowPictureTest, InTheGuidesMenuStepOnlyTheGuidedCardIsLit) {
    // A first run, played as the guide leads, into the shop.
    WindowRun run(dir_);
    ASSERT_TRUE(
        run.Play("click AgreementOn\nwait 1.5\nstop-in Zagruzka_1\nwait 3\n"
                 "stop-in Vigruzka_Trigger_Type_1\nwait 3\nstop-in Shop\nwait 2\n"
                 "capture " +
                     Path("menu.png") + "\n",
                 WindowOf(540, 960)));
    const Picture menu = LoadPicture(dir_ / "menu.png");
    ASSERT_EQ(menu.width, 540);
    // The buttons' own bright green; the guide's dim turns it to a dark one. Measured 9130
    // lit pixels on the capacity card's button, none on the speed card's, which the gift makes
    // affordable too.
    const auto lit = [](int r, int g, int b) { return g > 170 && r < 110 && b < 120; };
    EXPECT_GT(CountPixels(menu, {0.6f, 0.49f, 0.88f, 0.56f}, lit), 5000)
        << "the guided button is not lit";
    EXPECT_LT(CountPixels(menu, {0.6f, 0.32f, 0.88f, 0.39f}, lit), 100)
        << "the speed card is not held back";
}

TEST_F(WindowPictureTest, AfterTheWindowMovesAClickOnTheGearStillOpensTheSettings) {
    if (!HasProgram("xdotool")) GTEST_SKIP() << "xdotool is not installed";
    SeedPastTheGuide(0.0f);
    WindowRun run(dir_);
    ASSERT_TRUE(run.Start("wait 6\ndump " + Path("after.json") + "\n", WindowOf(540, 960)));
    // Without a window manager: while the game plays, the window is moved, and the real pointer
    // clicks where the gear now is (its middle at 489, 55 in a 540 x 960 window).
    const std::string xdotool = "DISPLAY=" + run.display() + " xdotool ";
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    const std::string move = xdotool + "search --sync --name '^Loopline$' windowmove 300 200 2>&1";
    ASSERT_TRUE(CommandOutput(move)) << move << " failed";
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const std::string click = xdotool + "mousemove 789 255 click 1 2>&1";
    ASSERT_TRUE(CommandOutput(click)) << click << " failed";
    ASSERT_TRUE(run.Finish());
    const nlohmann::json dump = Dump("after.json");
    ASSERT_TRUE(dump.is_object());
    EXPECT_TRUE(dump["ui"]["settings"]) << "the click on the moved window missed the gear";
}

}  // namespace
}  // namespace loopline
