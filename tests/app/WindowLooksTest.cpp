// The looks in a real window under Xvfb, at the phone's 540 x 960 and a tall 1080 x 2400: a
// bought junction lights the route it is set to and opens its grey stop in its type's colour, a
// bought station rises in and leaves nothing of its sign, and a press the money cannot cover
// says what is missing.
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <string>

#include <gtest/gtest.h>

#include "app/WindowPicture.h"
#include "app/WindowRun.h"

namespace loopline {
namespace {

namespace fs = std::filesystem;

/// The share of the picture's pixels between the heights `from` and `to` (fractions of the
/// picture; the top bar ends at 0.15) that pass the test, in thousandths, so one threshold
/// serves both window sizes.
double PerMille(const Picture& picture, const std::function<bool(int, int, int)>& test,
                double from = 0.15, double to = 1.0) {
    int count = 0;
    const int top = static_cast<int>(picture.height * from);
    const int bottom = static_cast<int>(picture.height * to);
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < picture.width; ++x) {
            const unsigned char* p =
                picture.rgb.data() + (static_cast<std::size_t>(y) * picture.width + x) * 3;
            if (test(p[0], p[1], p[2])) ++count;
        }
    const double all = static_cast<double>(picture.width) * (bottom - top);
    return all > 0.0 ? 1000.0 * count / all : 0.0;
}

// The lit route's rails and arrow, about (255, 235, 75): a pale glowing yellow, paler than the
// counter's coin (255, 195, 45) and brighter than the sign's frame.
bool LitRoute(int r, int g, int b) {
    return r > 235 && g > 215 && b >= 60 && b < 140;
}
// The station's red roof, lit or shaded.
bool RoofRed(int r, int g, int b) {
    return r > 150 && g > 55 && g < 130 && b < 100 && r > g + 60;
}
// Stop 2's sky blue paint on its track, about (102, 195, 242).
bool StopBlue(int r, int g, int b) {
    return b > 200 && b > r + 90 && g > r + 50;
}
// A closed stop's grey paint, about (166, 175, 178): light, and nearly without hue.
bool StopGrey(int r, int g, int b) {
    return r > 140 && b < 210 && std::abs(r - g) < 16 && std::abs(g - b) < 12;
}
// The sky blue that the station's old placeholder pad left on the grass.
bool PadBlue(int r, int g, int b) {
    return b > 170 && b > r + 80 && g > r + 40;
}

struct Shape {
    const char* name;
    int width, height;
};

class WindowLooksTest : public ::testing::TestWithParam<Shape> {
  protected:
    void SetUp() override {
        if (const std::string missing = WindowRun::Unavailable(); !missing.empty())
            GTEST_SKIP() << missing;
        dir_ = FreshRunFolder("looks");
        ASSERT_FALSE(dir_.empty());
    }
    void TearDown() override {
        std::error_code error;
        if (!dir_.empty() && !HasFailure()) fs::remove_all(dir_, error);
    }

    void SeedPastTheGuide(float money) {
        SeedStore(dir_, {{"Money", money}, {"ConsentAccept", 1}, {"Obuch", 1}});
    }

    /// Plays the script in a window of the test's shape.
    ::testing::AssertionResult Play(const std::string& script) {
        WindowRunOptions options;
        options.width = GetParam().width;
        options.height = GetParam().height;
        options.screen_width = 2000;
        options.screen_height = 2600;
        WindowRun run(dir_);
        return run.Play(script, options);
    }

    Picture Shot(const std::string& name) const {
        const Picture picture = LoadPicture(dir_ / name);
        EXPECT_EQ(picture.width, GetParam().width) << name;
        EXPECT_EQ(picture.height, GetParam().height) << name;
        return picture;
    }
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }

    fs::path dir_;
};

/// To the junction's purchase point, buying it or not, then on past the switch.
std::string JunctionRun(bool buy, const std::string& shot) {
    return std::string("wait 1.5\nstop-in BuyNewRailTrigger_1\n") +
           (buy ? "tap BuyNewRailTriggerPanel_1\n" : "") + "hold 2.6\nwait 0.5\ncapture " + shot +
           "\n";
}

TEST_P(WindowLooksTest, ABoughtJunctionLightsTheRouteItIsSetToAndGivesItsGreyStopItsColour) {
    SeedPastTheGuide(0.0f);
    ASSERT_TRUE(Play(JunctionRun(false, Path("closed.png"))));
    // Ahead of the train, where the fork is; the sign for sale, as yellow, stands behind it.
    const Picture before = Shot("closed.png");
    const double closed = PerMille(before, LitRoute, 0.15, 0.5);
    SeedPastTheGuide(5000.0f);
    ASSERT_TRUE(Play(JunctionRun(true, Path("bought.png"))));
    const Picture after = Shot("bought.png");
    const double bought = PerMille(after, LitRoute, 0.15, 0.5);
    EXPECT_LT(closed, 0.1) << "nothing is lit before the purchase";
    EXPECT_GT(bought, 1.0) << "closed " << closed;
    std::cout << "lit route, per mille of the view ahead: closed " << closed << ", bought "
              << bought << "\n";
    // Stop 2 lies on the branch beyond the fork, at the top of the view: grey while its
    // junction is for sale, in its type's blue once the junction is bought.
    const double blue_before = PerMille(before, StopBlue, 0.0, 0.5);
    const double blue_after = PerMille(after, StopBlue, 0.0, 0.5);
    const double grey_before = PerMille(before, StopGrey, 0.0, 0.5);
    const double grey_after = PerMille(after, StopGrey, 0.0, 0.5);
    EXPECT_LT(blue_before, 0.05) << "no stop of type 2 shows its colour while it is closed";
    EXPECT_GT(blue_after, 1.0) << "the opened stop is painted in its type's blue";
    EXPECT_GT(grey_before, grey_after + 1.0) << "the closed stop is grey";
    std::cout << "stop 2, per mille of the view's upper half: blue " << blue_before << " -> "
              << blue_after << ", grey " << grey_before << " -> " << grey_after << "\n";
}

TEST_P(WindowLooksTest,
       ABoughtStationRisesInAndLeavesNothingOfItsSignWhileAShortPressSaysWhatIsMissing) {
    SeedPastTheGuide(1000.0f);
    ASSERT_TRUE(
        Play("wait 1.5\n"
             "stop-near NewSpotOpen_2\ncapture " +
             Path("for-sale.png") + "\ntap NewSpotOpen_2\nwait 0.05\ncapture " + Path("short.png") +
             "\n"
             "stop-near NewSpotOpen_1\ntap NewSpotOpen_1\nwait 0.05\ncapture " +
             Path("rising.png") + "\nwait 1.5\ncapture " + Path("risen.png") + "\n"));
    // The note is dark and lettered in white where the grass was, under the sign beside the
    // train in the middle of the view (the band leaves out a tall window's bars).
    const auto dark = [](int r, int g, int b) { return r < 45 && g < 45 && b < 55; };
    EXPECT_GT(PerMille(Shot("short.png"), dark, 0.45, 0.7),
              PerMille(Shot("for-sale.png"), dark, 0.45, 0.7) + 1.0);
    const double rising = PerMille(Shot("rising.png"), RoofRed);
    const double risen = PerMille(Shot("risen.png"), RoofRed);
    EXPECT_LT(rising, risen * 0.8) << "the station is still coming up out of the ground";
    EXPECT_GT(risen, 10.0);
    EXPECT_LT(PerMille(Shot("risen.png"), PadBlue), 2.0) << "no pad of the sign left";
}

INSTANTIATE_TEST_SUITE_P(Shapes, WindowLooksTest,
                         ::testing::Values(Shape{"Phone", 540, 960}, Shape{"Tall", 1080, 2400}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace loopline
