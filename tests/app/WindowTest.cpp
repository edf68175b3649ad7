// The real game in a real window under Xvfb: each test plays a script on a fresh data folder,
// captures the window at chosen moments and looks at the pictures as a player would.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <nlohmann/json.hpp>

#include "app/Script.h"
#include "app/Simulator.h"
#include "app/WindowPicture.h"
#include "app/WindowRun.h"
#include "support/MainScene.h"

namespace loopline {
namespace {

namespace fs = std::filesystem;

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

// A signal's green: much greener and less red than the grass.
// The junction model's lit green lamp (83, 235, 109 at the junction), far greener than grass.
bool SignalGreen(int r, int g, int b) {
    return g > 150 && r < 100 && b < 130 && g > r + 90;
}

// Passenger type 1's orange and type 2's sky blue, lit or shaded; nothing else near the
// platforms has either hue.
bool TypeOneOrange(int r, int g, int b) {
    return r > 120 && r > g + 40 && g > b + 40 && b < 90;
}
bool TypeTwoSkyBlue(int r, int g, int b) {
    return b > 120 && b > r + 50 && g > r + 25 && b > g + 5;
}

constexpr Region kWholeView{0.0f, 0.0f, 1.0f, 1.0f};
/// The middle of the view, where the camera keeps the locomotive.
constexpr Region kTrainBand{0.1f, 0.3f, 0.9f, 0.7f};

class WindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (const std::string missing = WindowRun::Unavailable(); !missing.empty())
            GTEST_SKIP() << missing;
        dir_ = FreshRunFolder("window");
        ASSERT_FALSE(dir_.empty());
        started_ = std::chrono::steady_clock::now();
    }
    void TearDown() override {
        std::error_code error;
        if (!dir_.empty() && !HasFailure()) fs::remove_all(dir_, error);
    }

    /// Seeds the data folder's store, as an earlier run would have left it.
    void SeedStore(const std::vector<std::pair<std::string, float>>& values) {
        loopline::SeedStore(dir_, values);
    }

    /// Plays the script in a 540 x 960 window; a failure shows the game's stderr and the last
    /// line the script reached. The game's stdout goes to `log_`.
    ::testing::AssertionResult Play(const std::string& script) {
        WindowRun window(dir_);
        WindowRunOptions options;
        // The test's runs share its time.
        options.deadline =
            std::max(std::chrono::seconds(10),
                     std::chrono::duration_cast<std::chrono::seconds>(
                         kWindowTestSeconds - (std::chrono::steady_clock::now() - started_)));
        ::testing::AssertionResult played = window.Play(script, options);
        log_ = window.game_stdout();
        return played;
    }

    Picture Shot(const std::string& name) const { return LoadPicture(dir_ / name); }
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }

    fs::path dir_;
    std::string log_;
    std::chrono::steady_clock::time_point started_;
};

/// A capture of the whole 540 x 960 window, as the script asked for it.
bool IsWindowShot(const Picture& picture) {
    return picture.width == 540 && picture.height == 960;
}

/// The locomotive's red pixels: their centre, and the direction of their long axis in degrees
/// (0 is across to the right, 90 is down the picture; a line, so modulo 180).
struct Blob {
    int count = 0;
    double x = 0.0, y = 0.0;
    double axis_degrees = 0.0;
};

/// The pixels that pass `test` inside `region`: how many, their centre and long axis.
Blob FindBlob(const Picture& picture, const std::function<bool(int, int, int)>& test,
              Region region = kWholeView) {
    Blob blob;
    double sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
    for (int y = static_cast<int>(region.y0 * picture.height);
         y < static_cast<int>(region.y1 * picture.height); ++y)
        for (int x = static_cast<int>(region.x0 * picture.width);
             x < static_cast<int>(region.x1 * picture.width); ++x) {
            const unsigned char* p = picture.At(x, y);
            if (!test(p[0], p[1], p[2])) continue;
            ++blob.count;
            sx += x;
            sy += y;
            sxx += double(x) * x;
            syy += double(y) * y;
            sxy += double(x) * y;
        }
    if (blob.count == 0) return blob;
    blob.x = sx / blob.count;
    blob.y = sy / blob.count;
    const double cxx = sxx / blob.count - blob.x * blob.x;
    const double cyy = syy / blob.count - blob.y * blob.y;
    const double cxy = sxy / blob.count - blob.x * blob.y;
    blob.axis_degrees = 0.5 * std::atan2(2.0 * cxy, cxx - cyy) * 180.0 / 3.14159265358979;
    return blob;
}

/// Difference of two line directions in degrees, 0 to 90.
double LineAngleBetween(double a, double b) {
    double d = std::fmod(std::abs(a - b), 180.0);
    return d > 90.0 ? 180.0 - d : d;
}

int DistinctColours(const Picture& picture) {
    std::set<int> colours;
    for (std::size_t i = 0; i + 2 < picture.rgb.size(); i += 3)
        colours.insert(picture.rgb[i] << 16 | picture.rgb[i + 1] << 8 | picture.rgb[i + 2]);
    return static_cast<int>(colours.size());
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
    ASSERT_TRUE(
        Play("wait 0.5\n"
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
             Path("driving.png") + "\n"));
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

// The consent buttons' green; nothing else on the loading screen is green.
bool ButtonGreen(int r, int g, int b) {
    return g > 150 && r < 120 && b < 130;
}
// Light text or dots on the dark screen.
bool Light(int r, int g, int b) {
    return r > 150 && g > 150 && b > 150;
}

TEST_F(WindowTest, TheLoadingAnimationShowsAloneAndItsSecondTakesNoClick) {
    ASSERT_TRUE(
        Play("wait 0.5\n"
             "capture " +
             Path("consent.png") +
             "\n"
             "click AgreementOn\n"
             "wait 0.4\n"
             "capture " +
             Path("loading.png") +
             "\n"
             "click AgreementOn\n"
             "click PrivacyPolicy\n"
             "dump " +
             Path("dump.json") + "\n"));
    const Picture consent = Shot("consent.png");
    const Picture loading = Shot("loading.png");
    ASSERT_TRUE(IsWindowShot(consent) && IsWindowShot(loading));
    // The consent sentence, left of where the spinner turns.
    constexpr Region kSentenceStart{0.1f, 0.57f, 0.38f, 0.64f};
    EXPECT_GT(CountPixels(consent, kWholeView, ButtonGreen), 5000) << "ACCEPT, PRIVACY POLICY";
    EXPECT_GT(CountPixels(consent, kSentenceStart, Light), 50);
    EXPECT_EQ(CountPixels(loading, kWholeView, ButtonGreen), 0) << "no consent button drawn";
    EXPECT_EQ(CountPixels(loading, kSentenceStart, Light), 0) << "no consent sentence";
    // The spinner turns where the sentence was.
    EXPECT_GT(CountPixels(loading, {0.38f, 0.55f, 0.62f, 0.7f}, Light), 20);
    // Only the acceptance ticked, and the privacy page did not open.
    const auto dump = nlohmann::json::parse(std::ifstream(Path("dump.json")));
    EXPECT_EQ(dump["haptics"]["ticks"], 1);
    EXPECT_TRUE(dump["urls_opened"].empty());
    EXPECT_FALSE(dump["ui"]["consent"]);
}

TEST_F(WindowTest, SpaceSavesTheCameraPicture) {
    ASSERT_TRUE(
        Play("click AgreementOn\n"
             "wait 1.5\n"
             "key space\n"
             "wait 0.3\n"));
    // The camera's own picture, 1024 x 768 whatever the window, with the train in it.
    const Picture camera = Shot("CameraScreenshot.png");
    EXPECT_EQ(camera.width, 1024);
    EXPECT_EQ(camera.height, 768);
    EXPECT_GT(CountPixels(camera, kWholeView, LocomotiveRed), 400);
    // Light, shadow, haze and smoothed edges: a picture, not a handful of flat fills.
    EXPECT_GE(DistinctColours(camera), 400);
    EXPECT_NE(log_.find("Saved CameraScreenshot.png"), std::string::npos) << log_;
}

TEST_F(WindowTest, UpgradeMenuOpensInTheShopZone) {
    SeedStore({{"ConsentAccept", 1}, {"Obuch", 1}, {"Money", 500}});
    ASSERT_TRUE(
        Play("wait 1.5\n"
             "capture " +
             Path("before.png") +
             "\n"
             // From the depot round the loop: the first stop in the shop opens it.
             "stop-in Shop\n"
             "wait 0.5\n"
             "capture " +
             Path("menu.png") + "\n"));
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
    ASSERT_TRUE(Play(script));
    const Picture boarded = Shot("boarded.png");
    const Picture paid = Shot("paid.png");
    ASSERT_TRUE(IsWindowShot(boarded) && IsWindowShot(paid));
    // Between the counter and the train, above the bursts at the stop, coins are on their way
    // up; once they have landed the way up is clear again. What else is gold up there at the
    // stop (a sign, a model's trim) is there after the fares too, so the picture after them is
    // the yardstick: the one before them was taken at the station, where the view differs.
    constexpr Region kWayUp{0.0f, 0.1f, 1.0f, 0.3f};
    int flying = 0;
    for (int i = 0; i < 4; ++i) {
        const Picture fare = Shot("fare" + std::to_string(i) + ".png");
        ASSERT_TRUE(IsWindowShot(fare));
        flying += CountPixels(fare, kWayUp, FareGold);
    }
    const int landed = CountPixels(paid, kWayUp, FareGold);
    EXPECT_GT(flying, 4 * landed + 400) << "in flight " << flying << ", landed " << landed;
    // Once they have landed the counter shows the new balance.
    constexpr Region kCounterDigits{0.45f, 0.03f, 0.68f, 0.085f};
    EXPECT_GT(MeanDifference(boarded, paid, kCounterDigits), 4.0);
}

TEST_F(WindowTest, AFareFliesBehindTheGuidesHintNeverOverIt) {
    // In the guide, the hint card lies across the coins' way up to the counter.
    SeedStore({{"ConsentAccept", 1}, {"Money", 0}});
    std::string script =
        "wait 1.5\n"
        "stop-in Zagruzka_1\n"
        "wait 3\n"
        "stop-in Vigruzka_Trigger_Type_1\n";
    // Fares come as the passengers step off, one by one, after the train stands: the pictures
    // span the first coins' whole way up whichever frame the first came in.
    constexpr int kFrames = 24;
    for (int i = 0; i < kFrames; ++i)
        script += "wait 0.06\ncapture " + Path("fare" + std::to_string(i) + ".png") + "\n";
    ASSERT_TRUE(Play(script));
    // The card's dark middle, between the counter and the view, and the view under it.
    constexpr Region kCard{0.12f, 0.125f, 0.88f, 0.19f};
    constexpr Region kBelowCard{0.0f, 0.21f, 1.0f, 0.6f};
    int flying = 0;
    for (int i = 0; i < kFrames; ++i) {
        const Picture fare = Shot("fare" + std::to_string(i) + ".png");
        ASSERT_TRUE(IsWindowShot(fare));
        EXPECT_LT(MeanBrightness(fare, kCard), 90.0) << "frame " << i << ": no hint card";
        EXPECT_LT(CountPixels(fare, kCard, FareGold), 5) << "frame " << i << ": a coin on the hint";
        flying += CountPixels(fare, kBelowCard, FareGold);
    }
    EXPECT_GT(flying, 400) << "no coins flew";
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
    ASSERT_TRUE(Play(JunctionRun(false, Path("closed.png"))));
    const Picture closed = Shot("closed.png");
    ASSERT_TRUE(IsWindowShot(closed));
    EXPECT_LT(CountPixels(closed, kScene, SignalGreen), 3);

    SeedStore({{"Money", 5000}});
    ASSERT_TRUE(Play(JunctionRun(true, Path("bought.png"))));
    const Picture bought = Shot("bought.png");
    ASSERT_TRUE(IsWindowShot(bought));
    EXPECT_GE(CountPixels(bought, kScene, SignalGreen), 6);
}

// The junction purchase point's plate, a brighter and deeper green than the grass.
bool PlateGreen(int r, int g, int b) {
    return g > 170 && r < 110 && b < 120 && g > r + 90;
}

TEST_F(WindowTest, ABoughtPurchasePointShowsNoPlate) {
    SeedStore({{"ConsentAccept", 1}, {"Obuch", 1}, {"Money", 5000}});
    ASSERT_TRUE(
        Play("wait 1.5\n"
             "stop-in BuyNewRailTrigger_1\n"
             "capture " +
             Path("for-sale.png") +
             "\n"
             "tap BuyNewRailTriggerPanel_1\n"
             "wait 0.5\n"
             "capture " +
             Path("bought.png") + "\n"));
    // The train stands still between the two pictures, so the plate's place is the same.
    const Picture for_sale = Shot("for-sale.png");
    ASSERT_TRUE(IsWindowShot(for_sale));
    // Below the top bar, whose settings button is green too.
    const Blob plate = FindBlob(for_sale, PlateGreen, {0.0f, 0.15f, 1.0f, 0.9f});
    ASSERT_GT(plate.count, 300);
    const float cx = static_cast<float>(plate.x / for_sale.width);
    const float cy = static_cast<float>(plate.y / for_sale.height);
    const Region around{cx - 0.1f, cy - 0.06f, cx + 0.1f, cy + 0.06f};
    const int before = CountPixels(for_sale, around, PlateGreen);
    const Picture bought = Shot("bought.png");
    ASSERT_TRUE(IsWindowShot(bought));
    EXPECT_LT(CountPixels(bought, around, PlateGreen), before / 20) << "before " << before;
}

// The purchase-point sign's plate: its dark slate face, lit or shaded.
bool SignSlate(int r, int g, int b) {
    return r < 90 && g < 95 && b < 110 && b > r + 8 && b >= g;
}

TEST_F(WindowTest, AJunctionPurchasePointIsTheSignAndFlashesRedWhenShort) {
    SeedStore({{"ConsentAccept", 1}, {"Obuch", 1}, {"Money", 0}});
    // The flash pulses about five times a second; a tap's frames take as many steps as the
    // machine's pace brings, so the pictures after it span a whole pulse.
    constexpr int kShortShots = 8;
    std::string script = "wait 1.5\nstop-in BuyNewRailTrigger_1\ncapture " + Path("for-sale.png") +
                         "\ntap BuyNewRailTriggerPanel_1\n";
    for (int i = 0; i < kShortShots; ++i)
        script += "capture " + Path("short" + std::to_string(i) + ".png") + "\nwait 0.03\n";
    ASSERT_TRUE(Play(script));
    // In the purchase zone the point's sign stands above the train, its slate plate under the
    // label that names it; the region leaves out most of the label, which does not flash.
    constexpr Region kSign{0.5f, 0.4f, 0.65f, 0.47f};
    const Picture for_sale = Shot("for-sale.png");
    ASSERT_TRUE(IsWindowShot(for_sale));
    const int slate = CountPixels(for_sale, kSign, SignSlate);
    EXPECT_GT(slate, 180);  // measured 296
    // The press it cannot pay for flashes the plate red, as at a station: at the pulse's height
    // its face is no longer slate (measured 55 at the least). The train stands still, so
    // nothing else in the region changes.
    int least_slate = slate;
    for (int i = 0; i < kShortShots; ++i) {
        const Picture short_of_money = Shot("short" + std::to_string(i) + ".png");
        ASSERT_TRUE(IsWindowShot(short_of_money));
        least_slate = std::min(least_slate, CountPixels(short_of_money, kSign, SignSlate));
    }
    EXPECT_LT(least_slate, slate / 2) << "slate before the press " << slate;
}

TEST_F(WindowTest, TheShopStandsBesideTheTrainInTheDepot) {
    SeedStore({{"ConsentAccept", 1}, {"Obuch", 1}});
    ASSERT_TRUE(Play("wait 1.5\ncapture " + Path("depot.png") + "\nstop-in Zagruzka_1\ncapture " +
                     Path("station.png") + "\n"));
    // The shop's roof carries its sign, red "SHOP" on a white board facing the camera, below
    // and left of the train in the picture while it stands in the depot; at the first station
    // the shop is out of sight. Measured there: 1406 board and 683 letter pixels in the depot,
    // none at the station.
    const auto board = [](int r, int g, int b) { return r > 225 && g > 225 && b > 215; };
    const auto letters = [](int r, int g, int b) { return r > 200 && g < 110 && b < 110; };
    constexpr Region kBesideDepot{0.0f, 0.58f, 0.25f, 0.72f};
    const Picture depot = Shot("depot.png");
    ASSERT_TRUE(IsWindowShot(depot));
    EXPECT_GT(CountPixels(depot, kBesideDepot, board), 900);
    EXPECT_GT(CountPixels(depot, kBesideDepot, letters), 400);
    const Picture station = Shot("station.png");
    ASSERT_TRUE(IsWindowShot(station));
    EXPECT_LT(CountPixels(station, kBesideDepot, board), 100);
    EXPECT_LT(CountPixels(station, kBesideDepot, letters), 20);
}

// The notice's deep red, over the grass of the bottom corner.
bool NoticeRed(int r, int g, int b) {
    return r > 110 && g < 70 && b < 70;
}

TEST_F(WindowTest, AWriteTheStoreCannotTakeShowsTheProgressNotSavedNotice) {
    constexpr Region kCorner{0.6f, 0.94f, 1.0f, 1.0f};
    SeedStore({{"Sound", 1}});
    // Another program holds the store's write lock for the whole run: accepting the consent
    // is a write that cannot land.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open((dir_ / "prefs.sqlite3").c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    const ::testing::AssertionResult locked_run =
        Play("click AgreementOn\nwait 1.5\ncapture " + Path("locked.png") + "\n");
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    ASSERT_TRUE(locked_run);
    // Nothing was saved, so the next start asks for consent again; once it lands, no notice.
    ASSERT_TRUE(Play("wait 0.5\ncapture " + Path("again.png") +
                     "\nclick AgreementOn\nwait 1.5\ncapture " + Path("saved.png") + "\n"));
    const Picture locked = Shot("locked.png");
    const Picture again = Shot("again.png");
    const Picture saved = Shot("saved.png");
    ASSERT_TRUE(IsWindowShot(locked) && IsWindowShot(again) && IsWindowShot(saved));
    EXPECT_GT(CountPixels(locked, kCorner, NoticeRed), 500);
    EXPECT_LT(MeanBrightness(again, kWholeView), 60.0);  // the consent screen
    EXPECT_LT(CountPixels(saved, kCorner, NoticeRed), 20);
}

/// Mean brightness of the grass in a strip `width` pixels wide beside the blob's rows, to its
/// right (`side` 1) or left (-1); the strip starts `gap` pixels off the blob's edge.
double GrassBeside(const Picture& picture, const std::function<bool(int, int, int)>& test, int side,
                   int gap, int width) {
    double total = 0.0;
    int count = 0;
    for (int y = 0; y < picture.height; ++y) {
        int lo = picture.width, hi = -1;
        for (int x = 0; x < picture.width; ++x) {
            const unsigned char* p = picture.At(x, y);
            if (test(p[0], p[1], p[2])) {
                lo = std::min(lo, x);
                hi = std::max(hi, x);
            }
        }
        if (hi < 0) continue;
        for (int k = gap; k < gap + width; ++k) {
            const int x = side > 0 ? hi + k : lo - k;
            if (x < 0 || x >= picture.width) continue;
            const unsigned char* p = picture.At(x, y);
            if (!Grass(p[0], p[1], p[2])) continue;
            total += (p[0] + p[1] + p[2]) / 3.0;
            ++count;
        }
    }
    return count == 0 ? -1.0 : total / count;
}

TEST_F(WindowTest, TheTrainCastsAShadowAwayFromTheSun) {
    SeedStore({{"ConsentAccept", 1}, {"Obuch", 1}});
    ASSERT_TRUE(
        Play("wait 1.5\n"
             "capture " +
             Path("standing.png") + "\n"));
    const Picture standing = Shot("standing.png");
    ASSERT_TRUE(IsWindowShot(standing));
    ASSERT_GT(CountPixels(standing, kWholeView, LocomotiveRed), 400);
    // The sun stands behind the camera's left: the locomotive's shadow falls on the grass to
    // its right in the picture, which is darker than the grass on its lit left and than open
    // grass away from the track.
    const double shaded = GrassBeside(standing, LocomotiveRed, 1, 2, 6);
    const double lit = GrassBeside(standing, LocomotiveRed, -1, 4, 6);
    double open_total = 0.0;
    int open_count = 0;
    CountPixels(standing, {0.02f, 0.45f, 0.2f, 0.6f}, [&](int r, int g, int b) {
        if (Grass(r, g, b)) {
            open_total += (r + g + b) / 3.0;
            ++open_count;
        }
        return false;
    });
    ASSERT_GT(open_count, 100);
    ASSERT_GT(shaded, 0.0);
    const double open = open_total / open_count;
    EXPECT_LT(shaded, 0.8 * open) << "shaded " << shaded << ", open " << open;
    EXPECT_LT(shaded, 0.8 * lit) << "shaded " << shaded << ", lit " << lit;
}

TEST_F(WindowTest, TheLocomotiveKeepsToTheRailsWhileItDrives) {
    SeedStore({{"ConsentAccept", 1}, {"Obuch", 1}});
    std::string script = "wait 1.5\ncapture " + Path("standing.png") + "\npress\nwait 0.2\n";
    for (int k = 0; k < 6; ++k)
        script += "wait 0.08\ncapture " + Path("drive" + std::to_string(k) + ".png") + "\n";
    script += "release\n";
    ASSERT_TRUE(Play(script));
    // Standing in the depot, the locomotive lies on the rails of the straight it then drives
    // along, so its red's long axis in the picture is its heading on the rails. (The model's
    // wide cab sets that axis some degrees off the rails' own line in this view, and the
    // wagons' cream shares its colours with the shop and the zone marks, so neither is the
    // reference.) Driving away, it keeps that heading, but for the little the lagging camera
    // turns the view, and moves smoothly from frame to frame: a swing across the rails jumps.
    const Picture standing = Shot("standing.png");
    ASSERT_TRUE(IsWindowShot(standing));
    const Blob at_rest = FindBlob(standing, LocomotiveRed, kTrainBand);
    ASSERT_GT(at_rest.count, 400);
    double previous = at_rest.axis_degrees;
    for (int k = 0; k < 6; ++k) {
        const Picture shot = Shot("drive" + std::to_string(k) + ".png");
        ASSERT_TRUE(IsWindowShot(shot));
        const Blob locomotive = FindBlob(shot, LocomotiveRed, kTrainBand);
        ASSERT_GT(locomotive.count, 400) << k;
        EXPECT_LT(LineAngleBetween(locomotive.axis_degrees, at_rest.axis_degrees), 4.0)
            << "frame " << k << ": locomotive " << locomotive.axis_degrees << ", at rest "
            << at_rest.axis_degrees;
        if (k > 0) {
            EXPECT_LT(LineAngleBetween(locomotive.axis_degrees, previous), 1.5)
                << "frame " << k << ": the locomotive turned across the rails";
        }
        previous = locomotive.axis_degrees;
    }
}

TEST_F(WindowTest, WaitingPassengersOfTwoTypesShowTwoColours) {
    // With the first junction bought, station 1 spawns types 1 and 2; at capacity level 5 its
    // two platforms hold ten.
    SeedStore({{"ConsentAccept", 1}, {"Obuch", 1}, {"Povorot1", 1}, {"capacity_lvl", 4}});
    // Captured as the train comes to a stand in the loading zone, before many have boarded.
    ASSERT_TRUE(
        Play("wait 16\n"
             "stop-in Zagruzka_1\n"
             "capture " +
             Path("waiting.png") + "\n"));
    const Picture waiting = Shot("waiting.png");
    ASSERT_TRUE(IsWindowShot(waiting));
    EXPECT_GT(CountPixels(waiting, kWholeView, TypeOneOrange), 60);
    EXPECT_GT(CountPixels(waiting, kWholeView, TypeTwoSkyBlue), 60);
}

/// The fields of a dump that a script's purchases decide, whatever the frames were.
nlohmann::json Purchases(const nlohmann::json& dump) {
    nlohmann::json junctions = nlohmann::json::array();
    for (const auto& junction : dump["junctions"])
        junctions.push_back({junction["name"], junction["bought"]});
    return {{"money", dump["money"]},
            {"levels", dump["levels"]},
            {"purchase_points", dump["purchase_points"]},
            {"junctions", junctions}};
}

nlohmann::json ReadDump(const fs::path& path) {
    std::ifstream in(path);
    return in ? nlohmann::json::parse(in, nullptr, false) : nlohmann::json();
}

// The window plays a script with the simulator's player: the same script buys the same in
// real time as headless.
TEST_F(WindowTest, AScriptBuysTheSameInTheWindowAsHeadless) {
    SeedStore({{"ConsentAccept", 1}, {"Obuch", 1}, {"Money", 5000}});
    const fs::path headless_dir = dir_ / "headless";
    fs::create_directories(headless_dir);
    fs::copy_file(dir_ / "prefs.sqlite3", headless_dir / "prefs.sqlite3");
    auto script = [](const fs::path& dump) {
        return "wait 1.5\n"
               "stop-in BuyNewRailTrigger_1\n"
               "tap BuyNewRailTriggerPanel_1\n"
               "wait 0.5\n"
               "dump " +
               dump.string() + "\n";
    };
    ASSERT_TRUE(Play(script(dir_ / "window.json")));

    SimulatorOptions options;
    options.data_dir = headless_dir.string();
    auto sim = MainScene(options);
    ASSERT_NE(sim, nullptr);
    ASSERT_EQ(sim->RunScript(ParseScript(script(headless_dir / "headless.json")).commands), "");

    const nlohmann::json window = ReadDump(dir_ / "window.json");
    const nlohmann::json headless = ReadDump(headless_dir / "headless.json");
    ASSERT_TRUE(window.is_object() && headless.is_object());
    EXPECT_TRUE(headless["junctions"][0]["bought"]);
    EXPECT_EQ(headless["money"], 5000.0 - 600);
    EXPECT_EQ(Purchases(window), Purchases(headless));
}

}  // namespace
}  // namespace loopline
