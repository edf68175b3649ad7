// The game in a real window under Xvfb at phone sizes: what a player sees of the world's signs,
// the next goal and the bars around the view, and a press after the window has moved.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#define STBI_ONLY_PNG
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
    const unsigned char* At(int x, int y) const {
        return rgb.data() + (static_cast<std::size_t>(y) * width + x) * 3;
    }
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

/// How many pixels of rows [y0, y1) pass the test.
int CountRows(const Picture& picture, int y0, int y1,
              const std::function<bool(int r, int g, int b)>& test) {
    int count = 0;
    for (int y = std::max(0, y0); y < std::min(y1, picture.height); ++y)
        for (int x = 0; x < picture.width; ++x) {
            const unsigned char* p = picture.At(x, y);
            if (test(p[0], p[1], p[2])) ++count;
        }
    return count;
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

bool HasProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::stringstream folders(path != nullptr ? path : "/usr/bin:/bin");
    for (std::string folder; std::getline(folders, folder, ':');)
        if (!folder.empty() && access((fs::path(folder) / name).c_str(), X_OK) == 0) return true;
    return false;
}

class WindowPictureTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!HasProgram("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
        if (!fs::exists(LOOPLINE_BINARY)) GTEST_SKIP() << "no game binary " << LOOPLINE_BINARY;
        char pattern[] = "/tmp/loopline-pictures-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        std::error_code error;
        if (!dir_.empty() && !HasFailure()) fs::remove_all(dir_, error);
    }

    /// A player past the guide, with money for the shop and the first station.
    void SeedPastTheGuide(float money) {
        auto store = SqlitePreferenceStore::Open((dir_ / "prefs.sqlite3").string());
        store->SetInt("ConsentAccept", 1);
        store->SetInt("Obuch", 1);
        store->SetFloat("Money", money);
        store->Save();
    }

    /// Runs `host` (a shell command line that starts "$GAME" with its arguments in "$@") under
    /// Xvfb, the game playing `script` in a window of `size`; the exit code.
    int Run(const std::string& script, const std::string& size, const std::string& host = {}) {
        const fs::path script_path = dir_ / "script.txt";
        std::ofstream(script_path) << script;
        const fs::path wrapper = dir_ / "host.sh";
        std::ofstream(wrapper) << "#!/bin/sh\n"
                               << (host.empty() ? "exec \"$GAME\" \"$@\"\n" : host + "\n");
        fs::permissions(wrapper, fs::perms::owner_all);
        const pid_t child = fork();
        if (child == 0) {
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            setenv("GAME", LOOPLINE_BINARY, 1);
            const std::string log = (dir_ / "stdout.txt").string();
            if (freopen(log.c_str(), "w", stdout) == nullptr) _exit(126);
            execlp("xvfb-run", "xvfb-run", "-a", "-s", "-screen 0 1600x2600x24", wrapper.c_str(),
                   "--scene", LOOPLINE_SOURCE_DIR "/scenes/main.json", "--script",
                   script_path.c_str(), "--data-dir", dir_.c_str(), "--window-size", size.c_str(),
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        int status = 0;
        waitpid(child, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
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
    const char* size;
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
    ASSERT_EQ(Run("wait 1.5\ncapture " + Path("depot.png") +
                      "\npress\nwait 4\nrelease\nwait 2\ncapture " + Path("on.png") + "\ndump " +
                      Path("on.json") + "\n",
                  c.size),
              0);
    const nlohmann::json dump = Dump("on.json");
    ASSERT_TRUE(dump.is_object());
    ASSERT_TRUE(dump["next_goal"].is_object());
    EXPECT_EQ(dump["next_goal"]["kind"], "shop");
    const Picture on = LoadPicture(dir_ / "on.png");
    ASSERT_EQ(on.width, c.width);
    ASSERT_EQ(on.height, c.height);
    EXPECT_GT(CountRows(on, c.bar, c.height - c.bar, GoalYellow), 60 * c.width / 540)
        << "no arrow towards the shop behind the train";
    if (c.bar > 0) {
        // Nothing of the world (a sign, a badge, a price) stands in the bars.
        const auto not_bar = [](int r, int g, int b) { return !BarColour(r, g, b); };
        EXPECT_EQ(CountRows(on, 0, c.bar - 1, not_bar), 0) << "something in the top bar";
        EXPECT_EQ(CountRows(on, c.height - c.bar + 1, c.height, not_bar), 0)
            << "something in the bottom bar";
    }
}

INSTANTIATE_TEST_SUITE_P(Phones, PhonePictureTest,
                         ::testing::Values(PhoneCase{"w540x960", "540x960", 540, 960, 0},
                                           PhoneCase{"w1080x2400", "1080x2400", 1080, 2400, 240}),
                         [](const ::testing::TestParamInfo<PhoneCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(WindowPictureTest, AStationSignTheMoneyCoversIsAGreenOffer) {
    SeedPastTheGuide(2000.0f);
    // Driven from the depot to where the first station for sale comes into sight.
    ASSERT_EQ(Run("wait 1.5\nstop-near NewSpotOpen_1\nwait 1\ncapture " + Path("sign.png") +
                      "\ndump " + Path("sign.json") + "\n",
                  "540x960"),
              0);
    const Picture sign = LoadPicture(dir_ / "sign.png");
    ASSERT_EQ(sign.width, 540);
    EXPECT_GT(CountRows(sign, 0, 960, OfferGreen), 150) << "no green offer on the station's sign";
}

TEST_F(WindowPictureTest, AfterTheWindowMovesAClickOnTheGearStillOpensTheSettings) {
    if (!HasProgram("xdotool")) GTEST_SKIP() << "xdotool is not installed";
    SeedPastTheGuide(0.0f);
    // Without a window manager: the game starts, the window is moved, and the real pointer
    // clicks where the gear now is (its middle at 489, 55 in a 540 x 960 window).
    const std::string host =
        "\"$GAME\" \"$@\" &\n"
        "game=$!\n"
        "sleep 2.5\n"
        "window=$(xdotool search --sync --name Loopline | head -n 1)\n"
        "xdotool windowmove \"$window\" 300 200\n"
        "sleep 1\n"
        "xdotool mousemove 789 255 click 1\n"
        "wait $game\n";
    ASSERT_EQ(Run("wait 6\ndump " + Path("after.json") + "\n", "540x960", host), 0);
    const nlohmann::json dump = Dump("after.json");
    ASSERT_TRUE(dump.is_object());
    EXPECT_TRUE(dump["ui"]["settings"]) << "the click on the moved window missed the gear";
}

}  // namespace
}  // namespace loopline
