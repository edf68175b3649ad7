// The looks in a real window under Xvfb, at the phone's 540 x 960 and a tall 1080 x 2400: a
// bought junction lights the route it is set to, a bought station rises in and leaves nothing
// of its sign, and a press the money cannot cover says what is missing.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
// The decoder itself is compiled once, with WindowTest.cpp.
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

#include "platform/SqlitePreferenceStore.h"

namespace loopline {
namespace {

namespace fs = std::filesystem;

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;
};

Picture LoadPicture(const fs::path& path) {
    Picture picture;
    int channels = 0;
    unsigned char* data = stbi_load(path.c_str(), &picture.width, &picture.height, &channels, 3);
    if (data == nullptr) return {};
    picture.rgb.assign(data, data + static_cast<std::size_t>(picture.width) * picture.height * 3);
    stbi_image_free(data);
    return picture;
}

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
// The sky blue that the station's old placeholder pad left on the grass.
bool PadBlue(int r, int g, int b) {
    return b > 170 && b > r + 80 && g > r + 40;
}

struct Shape {
    const char* name;
    const char* size;  ///< --window-size, or empty for the default 540 x 960
    int width, height;
};

class WindowLooksTest : public ::testing::TestWithParam<Shape> {
  protected:
    void SetUp() override {
        if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "xvfb-run is not installed";
        if (!fs::exists(LOOPLINE_BINARY)) GTEST_SKIP() << "no game binary " << LOOPLINE_BINARY;
        char pattern[] = "/tmp/loopline-looks-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        std::error_code error;
        if (!dir_.empty() && !HasFailure()) fs::remove_all(dir_, error);
    }

    void SeedStore(float money) {
        auto store = SqlitePreferenceStore::Open((dir_ / "prefs.sqlite3").string());
        store->SetFloat("Money", money);
        store->SetInt("ConsentAccept", 1);
        store->SetInt("Obuch", 1);
        store->Save();
    }

    /// Plays the script in the window of the test's shape; the exit code.
    int Play(const std::string& script) {
        const fs::path script_path = dir_ / "script.txt";
        std::ofstream(script_path) << script;
        const fs::path log_path = dir_ / "stdout.txt";
        const std::string size = GetParam().size;
        const pid_t child = fork();
        if (child == 0) {
            const int out = open(log_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (out >= 0) dup2(out, STDOUT_FILENO);
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            std::string asan = "detect_leaks=0";
            if (const char* given = std::getenv("ASAN_OPTIONS"))
                asan = std::string(given) + ":" + asan;
            setenv("ASAN_OPTIONS", asan.c_str(), 1);
            std::vector<const char*> args{"xvfb-run",
                                          "-a",
                                          "-s",
                                          "-screen 0 2000x2600x24",
                                          LOOPLINE_BINARY,
                                          "--scene",
                                          LOOPLINE_SOURCE_DIR "/scenes/main.json",
                                          "--script",
                                          script_path.c_str(),
                                          "--data-dir",
                                          dir_.c_str()};
            if (!size.empty()) {
                args.push_back("--window-size");
                args.push_back(size.c_str());
            }
            args.push_back(nullptr);
            execvp("xvfb-run", const_cast<char* const*>(args.data()));
            _exit(127);
        }
        int status = 0;
        waitpid(child, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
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

TEST_P(WindowLooksTest, ABoughtJunctionLightsTheRouteItIsSetTo) {
    SeedStore(0.0f);
    ASSERT_EQ(Play(JunctionRun(false, Path("closed.png"))), 0);
    // Ahead of the train, where the fork is; the sign for sale, as yellow, stands behind it.
    const double closed = PerMille(Shot("closed.png"), LitRoute, 0.15, 0.5);
    SeedStore(5000.0f);
    ASSERT_EQ(Play(JunctionRun(true, Path("bought.png"))), 0);
    const double bought = PerMille(Shot("bought.png"), LitRoute, 0.15, 0.5);
    EXPECT_LT(closed, 0.1) << "nothing is lit before the purchase";
    EXPECT_GT(bought, 1.0) << "closed " << closed;
    std::cout << "lit route, per mille of the view ahead: closed " << closed << ", bought "
              << bought << "\n";
}

TEST_P(WindowLooksTest,
       ABoughtStationRisesInAndLeavesNothingOfItsSignWhileAShortPressSaysWhatIsMissing) {
    SeedStore(1000.0f);
    ASSERT_EQ(
        Play("wait 1.5\n"
             "stop-near NewSpotOpen_2\ncapture " +
             Path("for-sale.png") + "\ntap NewSpotOpen_2\nwait 0.05\ncapture " + Path("short.png") +
             "\n"
             "stop-near NewSpotOpen_1\ntap NewSpotOpen_1\nwait 0.05\ncapture " +
             Path("rising.png") + "\nwait 1.5\ncapture " + Path("risen.png") + "\n"),
        0);
    // The note is dark and lettered in white where the grass was.
    const auto dark = [](int r, int g, int b) { return r < 45 && g < 45 && b < 55; };
    EXPECT_GT(PerMille(Shot("short.png"), dark), PerMille(Shot("for-sale.png"), dark) + 1.0);
    const double rising = PerMille(Shot("rising.png"), RoofRed);
    const double risen = PerMille(Shot("risen.png"), RoofRed);
    EXPECT_LT(rising, risen * 0.8) << "the station is still coming up out of the ground";
    EXPECT_GT(risen, 10.0);
    EXPECT_LT(PerMille(Shot("risen.png"), PadBlue), 2.0) << "no pad of the sign left";
}

INSTANTIATE_TEST_SUITE_P(Shapes, WindowLooksTest,
                         ::testing::Values(Shape{"Phone", "", 540, 960},
                                           Shape{"Tall", "1080x2400", 1080, 2400}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace loopline
