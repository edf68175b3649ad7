// The real game in a real window under Xvfb: each test plays a script on a fresh data folder,
// captures the window at chosen moments and looks at the pictures as a player would.
#include <fcntl.h>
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

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#define STB_IMAGE_IMPLEMENTATION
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

/// A part of the picture in fractions of its width and height.
struct Region {
    float x0, y0, x1, y1;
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

/// How many pixels of the region pass the test.
int CountPixels(const Picture& picture, Region region,
                const std::function<bool(int r, int g, int b)>& test) {
    int count = 0;
    for (int y = static_cast<int>(region.y0 * picture.height);
         y < static_cast<int>(region.y1 * picture.height); ++y)
        for (int x = static_cast<int>(region.x0 * picture.width);
             x < static_cast<int>(region.x1 * picture.width); ++x) {
            const unsigned char* p = picture.At(x, y);
            if (test(p[0], p[1], p[2])) ++count;
        }
    return count;
}

/// Mean of |a - b| over the region's channels, 0 to 255.
double MeanDifference(const Picture& a, const Picture& b, Region region) {
    if (a.width != b.width || a.height != b.height) return 255.0;
    double total = 0.0;
    int count = 0;
    for (int y = static_cast<int>(region.y0 * a.height); y < static_cast<int>(region.y1 * a.height);
         ++y)
        for (int x = static_cast<int>(region.x0 * a.width);
             x < static_cast<int>(region.x1 * a.width); ++x) {
            const unsigned char* p = a.At(x, y);
            const unsigned char* q = b.At(x, y);
            for (int c = 0; c < 3; ++c)
                total += std::abs(int(p[c]) - int(q[c]));
            count += 3;
        }
    return count == 0 ? 0.0 : total / count;
}

// The locomotive's red, lit or in shade; nothing else in the scene is this red.
bool LocomotiveRed(int r, int g, int b) {
    return r > 110 && g < 70 && b < 70 && r > 2 * g;
}
// A signal's green: much greener and less red than the grass.
bool SignalGreen(int r, int g, int b) {
    return g > 150 && r < 80 && b < 120;
}

constexpr Region kWholeView{0.0f, 0.0f, 1.0f, 1.0f};
/// The middle of the view, where the camera keeps the locomotive.
constexpr Region kTrainBand{0.1f, 0.3f, 0.9f, 0.7f};

class WindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!HasProgram("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
        if (!fs::exists(LOOPLINE_BINARY)) GTEST_SKIP() << "no game binary " << LOOPLINE_BINARY;
        char pattern[] = "/tmp/loopline-window-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        std::error_code error;
        if (!dir_.empty() && !HasFailure()) fs::remove_all(dir_, error);
    }

    static bool HasProgram(const std::string& name) {
        const char* path = std::getenv("PATH");
        std::stringstream folders(path != nullptr ? path : "/usr/bin:/bin");
        for (std::string folder; std::getline(folders, folder, ':');)
            if (!folder.empty() && access((fs::path(folder) / name).c_str(), X_OK) == 0)
                return true;
        return false;
    }

    /// Seeds the data folder's store, as an earlier run would have left it.
    void SeedStore(const std::vector<std::pair<std::string, float>>& values) {
        auto store = SqlitePreferenceStore::Open((dir_ / "prefs.sqlite3").string());
        for (const auto& [key, value] : values) {
            if (key == "Money") {
                store->SetFloat(key, value);
            } else {
                store->SetInt(key, static_cast<int>(value));
            }
        }
        store->Save();
    }

    /// Plays the script in the window; the exit code. The game's stdout goes to `log_`.
    int Play(const std::string& script) {
        const fs::path script_path = dir_ / "script.txt";
        std::ofstream(script_path) << script;
        const fs::path log_path = dir_ / "stdout.txt";
        // Under the sanitizers the window's system libraries (D-Bus, the GL driver and its
        // generated code) keep a few allocations to the end that the leak checker reports and
        // cannot name; the game's own code is leak-checked by every other test.
        std::string asan = "detect_leaks=0";
        if (const char* given = std::getenv("ASAN_OPTIONS")) asan = std::string(given) + ":" + asan;
        const pid_t child = fork();
        if (child == 0) {
            const int out = open(log_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (out >= 0) dup2(out, STDOUT_FILENO);
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            setenv("ASAN_OPTIONS", asan.c_str(), 1);
            execlp("xvfb-run", "xvfb-run", "-a", "-s", "-screen 0 1280x1024x24", LOOPLINE_BINARY,
                   "--scene", LOOPLINE_SOURCE_DIR "/scenes/main.json", "--script",
                   script_path.c_str(), "--data-dir", dir_.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        int status = 0;
        waitpid(child, &status, 0);
        std::ifstream in(log_path);
        std::stringstream text;
        text << in.rdbuf();
        log_ = text.str();
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    Picture Shot(const std::string& name) const { return LoadPicture(dir_ / name); }
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }

    fs::path dir_;
    std::string log_;
};

/// A capture of the whole 540 x 960 window, as the script asked for it.
bool IsWindowShot(const Picture& picture) {
    return picture.width == 540 && picture.height == 960;
}

double MeanBrightness(const Picture& picture, Region region) {
    double total = 0.0;
    int count = 0;
    CountPixels(picture, region, [&](int r, int g, int b) {
        total += (r + g + b) / 3.0;
        ++count;
        return false;
    });
    return count == 0 ? 0.0 : total / count;
}

TEST_F(WindowTest, ConsentScreenBeforeAcceptanceThenTheTrainOnTheTrack) {
    ASSERT_EQ(Play("wait 0.5\n"
                   "capture " +
                   Path("consent.png") +
                   "\n"
                   "click AgreementOn\n"
                   "wait 1.5\n"
                   "capture " +
                   Path("accepted.png") +
                   "\n"
                   "hold 2\n"
                   "capture " +
                   Path("driving.png") + "\n"),
              0);
    const Picture consent = Shot("consent.png");
    const Picture accepted = Shot("accepted.png");
    const Picture driving = Shot("driving.png");
    ASSERT_TRUE(IsWindowShot(consent) && IsWindowShot(accepted) && IsWindowShot(driving));

    // Before acceptance the dark consent screen covers the whole view: no train to be seen.
    EXPECT_LT(MeanBrightness(consent, kWholeView), 60.0);
    EXPECT_LT(CountPixels(consent, kTrainBand, LocomotiveRed), 50);
    // A second after acceptance it is gone, and the locomotive stands on the track.
    EXPECT_GT(MeanBrightness(accepted, kTrainBand), 90.0);
    EXPECT_GT(CountPixels(accepted, kTrainBand, LocomotiveRed), 400);
    // Holding the finger drives: the camera follows the locomotive and the world slides by.
    EXPECT_GT(CountPixels(driving, kTrainBand, LocomotiveRed), 400);
    EXPECT_GT(MeanDifference(accepted, driving, kWholeView), 2.0);
}

TEST_F(WindowTest, SpaceSavesTheCameraPicture) {
    ASSERT_EQ(Play("click AgreementOn\n"
                   "wait 1.5\n"
                   "key space\n"
                   "wait 0.3\n"),
              0);
    // The camera's own picture, 1024 x 768 whatever the window, with the train in it.
    const Picture camera = Shot("CameraScreenshot.png");
    EXPECT_EQ(camera.width, 1024);
    EXPECT_EQ(camera.height, 768);
    EXPECT_GT(CountPixels(camera, kWholeView, LocomotiveRed), 400);
    EXPECT_NE(log_.find("Saved CameraScreenshot.png"), std::string::npos) << log_;
}

TEST_F(WindowTest, UpgradeMenuOpensInTheShopZone) {
    SeedStore({{"ConsentAccept", 1}, {"Obuch", 1}, {"Money", 500}});
    ASSERT_EQ(Play("wait 1.5\n"
                   "capture " +
                   Path("before.png") +
                   "\n"
                   // The menu waits until the whole train has once left the shop zone,
                   // so it opens at the second stop.
                   "stop-in Shop\n"
                   "stop-in Shop\n"
                   "wait 0.5\n"
                   "capture " +
                   Path("menu.png") + "\n"),
              0);
    const Picture before = Shot("before.png");
    const Picture menu = Shot("menu.png");
    ASSERT_TRUE(IsWindowShot(before) && IsWindowShot(menu));
    // The menu's dark panel with its cards covers the middle of the view, where grass and
    // track were.
    constexpr Region kMenu{0.1f, 0.3f, 0.9f, 0.75f};
    EXPECT_GT(MeanBrightness(before, kMenu), 90.0);
    EXPECT_LT(MeanBrightness(menu, kMenu), MeanBrightness(before, kMenu) - 30.0);
    EXPECT_GT(MeanDifference(before, menu, kMenu), 40.0);
}

// A fare's coin and its "+N": the coin's gold and the label's yellow, not the grass or the track.
bool FareGold(int r, int g, int b) {
    // Not the orange of a type-1 badge, which is far less green.
    return r > 215 && g > 185 && g < 245 && b < 140 && r > b + 100;
}

TEST_F(WindowTest, AFareFliesToTheCounterAndChangesIt) {
    // Past the guide, so no hint covers the coins' way up.
    SeedStore({{"ConsentAccept", 1}, {"Obuch", 1}, {"Money", 0}});
    std::string script =
        "wait 1.5\n"
        "stop-in Zagruzka_1\n"
        "wait 3\n"
        "capture " +
        Path("boarded.png") +
        "\n"
        "stop-in Vigruzka_Trigger_Type_1\n";
    // The fares come one every 0.2 s; their coins are in the air for 0.8 s each.
    for (int i = 0; i < 4; ++i)
        script += "wait 0.2\ncapture " + Path("fare" + std::to_string(i) + ".png") + "\n";
    script += "wait 2.5\ncapture " + Path("paid.png") + "\n";
    ASSERT_EQ(Play(script), 0);
    const Picture boarded = Shot("boarded.png");
    const Picture paid = Shot("paid.png");
    ASSERT_TRUE(IsWindowShot(boarded) && IsWindowShot(paid));
    // Between the counter and the train, above the bursts at the stop, coins are on their way
    // up: nothing else up there is gold.
    constexpr Region kWayUp{0.0f, 0.1f, 1.0f, 0.38f};
    int flying = 0;
    for (int i = 0; i < 4; ++i) {
        const Picture fare = Shot("fare" + std::to_string(i) + ".png");
        ASSERT_TRUE(IsWindowShot(fare));
        flying += CountPixels(fare, kWayUp, FareGold);
    }
    EXPECT_LT(CountPixels(boarded, kWayUp, FareGold), 20);
    EXPECT_GT(flying, 400);
    // Once they have landed the counter shows the new balance, and the way up is clear again.
    constexpr Region kCounterDigits{0.45f, 0.03f, 0.68f, 0.085f};
    EXPECT_GT(MeanDifference(boarded, paid, kCounterDigits), 4.0);
    EXPECT_LT(CountPixels(paid, kWayUp, FareGold), 20);
}

/// Plays from the junction's purchase zone on to the junction, buying it on the way or not.
std::string JunctionRun(bool buy, const std::string& shot) {
    return std::string(
               "wait 1.5\n"
               "stop-in BuyNewRailTrigger_1\n") +
           (buy ? "tap BuyNewRailTriggerPanel_1\n" : "") +
           // Within the junction's first switching delay it comes into view.
           "hold 2.6\n"
           "wait 0.5\n"
           "capture " +
           shot + "\n";
}

TEST_F(WindowTest, BoughtJunctionShowsItsGreenLight) {
    // The view without the top bar, whose settings button is green too.
    constexpr Region kScene{0.0f, 0.15f, 1.0f, 0.9f};
    SeedStore({{"ConsentAccept", 1}, {"Obuch", 1}, {"Money", 0}});
    ASSERT_EQ(Play(JunctionRun(false, Path("closed.png"))), 0);
    const Picture closed = Shot("closed.png");
    ASSERT_TRUE(IsWindowShot(closed));
    EXPECT_LT(CountPixels(closed, kScene, SignalGreen), 3);

    SeedStore({{"Money", 5000}});
    ASSERT_EQ(Play(JunctionRun(true, Path("bought.png"))), 0);
    const Picture bought = Shot("bought.png");
    ASSERT_TRUE(IsWindowShot(bought));
    EXPECT_GE(CountPixels(bought, kScene, SignalGreen), 6);
}

}  // namespace
}  // namespace loopline
