// Presses in the real window go the player's road: SDL's own events (pushed into its queue by
// the script, or sent by the X server for the pointer that xdotool moves) land where the script's
// side doors (`click`, `tap`) land, at a phone's window shapes as at the desktop's.
#include <array>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

#include "app/Simulator.h"
#include "app/WindowPicture.h"
#include "app/WindowRun.h"
#include "platform/Button.h"
#include "platform/SceneObject.h"
#include "platform/World.h"
#include "support/MainScene.h"

namespace loopline {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

/// A window shape, in points, and an X screen it fits on.
struct WindowShape {
    const char* name;
    int width;
    int height;
};

constexpr WindowShape kPhone{"540x960", 540, 960};
constexpr WindowShape kTallPhone{"1080x2400", 1080, 2400};
constexpr WindowShape kLandscape{"1920x1080", 1920, 1080};
// A phone on its side, where the screens fold into two columns over the view.
constexpr WindowShape kPhoneOnItsSide{"844x390", 844, 390};

void PrintTo(const WindowShape& shape, std::ostream* out) {
    *out << shape.name;
}

WindowRunOptions OptionsFor(WindowShape shape) {
    WindowRunOptions options;
    options.width = shape.width;
    options.height = shape.height;
    options.screen_width = std::max(1280, shape.width + 320);
    options.screen_height = std::max(1024, shape.height + 200);
    // One seed for both runs of a case, so the same passengers come to the same stations.
    options.arguments = {"--seed", "7"};
    return options;
}

/// Where the 1080 x 1920 canvas sits in a window: as large as fits, centred.
struct Letterbox {
    float scale;
    float x;
    float y;
};

Letterbox LetterboxOf(WindowShape shape) {
    const float scale = std::min(shape.width / 1080.0f, shape.height / 1920.0f);
    return {scale, (shape.width - 1080.0f * scale) * 0.5f, (shape.height - 1920.0f * scale) * 0.5f};
}

json ReadDump(const fs::path& path) {
    std::ifstream in(path);
    return in ? json::parse(in, nullptr, false) : json();
}

std::string ReadText(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

/// The value at a JSON pointer, or null where the dump has none (a key not yet saved).
json At(const json& dump, const std::string& pointer) {
    const json::json_pointer where(pointer);
    return dump.contains(where) ? dump.at(where) : json();
}

/// What a press can leave behind: the levels, the screens, the saved settings, the pages opened
/// and the purchases; not where the train stands, which moves on with time.
json State(const json& dump) {
    json points = json::array();
    for (const json& point : dump["purchase_points"])
        points.push_back({point["name"], point["bought"]});
    json junctions = json::array();
    for (const json& junction : dump["junctions"])
        junctions.push_back({junction["name"], junction["bought"]});
    json prefs = dump["prefs"];
    prefs.erase("Money");  // the money is a count, below
    return {{"levels", dump["levels"]},
            {"ui", dump["ui"]},
            {"prefs", prefs},
            {"urls_opened", dump["urls_opened"]},
            {"purchase_points", points},
            {"junctions", junctions}};
}

/// What a press adds to the counts that time adds to as well (a drive's frames fall a little
/// differently from run to run, and with them its signals): the money, the haptic signals, the
/// adverts asked for.
json Counts(const json& before, const json& after) {
    const auto added = [&](const std::string& pointer) {
        return At(after, pointer).get<double>() - At(before, pointer).get<double>();
    };
    return {{"money", added("/money")},
            {"ticks", added("/haptics/ticks")},
            {"pulses", added("/haptics/pulses")},
            {"interstitial_requests", added("/interstitial_requests")}};
}

/// The differences from `expected` to `actual`, as a JSON patch; "[]" for none.
std::string Differences(const json& expected, const json& actual) {
    return json::diff(expected, actual).dump();
}

/// How a run presses its controls.
enum class Road { kSideDoor, kMouse, kFinger };

/// One control pressed in a run.
struct Press {
    std::string lead_in;  ///< script lines that bring the game to it
    std::string control;  ///< the button or world object's name
    bool in_world;        ///< `tap` it (a world object), else `click` it (a button)
    std::string effect;   ///< a JSON pointer into the dump that the press must change
    double settle = 0.3;  ///< seconds of world time before its effect is read
};

/// A run through one screen state, pressing its controls in turn.
struct ScreenCase {
    const char* name;
    std::vector<std::pair<std::string, float>> store;
    std::vector<Press> presses;
    /// The addresses the desktop's opener is given in the run, one a line.
    std::string opened_urls;
};

const std::vector<ScreenCase>& ScreenCases() {
    static const std::vector<ScreenCase> cases = {
        {"Consent",
         {},
         {{"wait 0.5\n", "PrivacyPolicy", false, "/urls_opened"},
          {"", "AgreementOn", false, "/prefs/ConsentAccept", 1.5}},
         "https://loopline.invalid/privacy\n"},
        {"Settings",
         {{"ConsentAccept", 1}, {"Obuch", 1}},
         {{"wait 1.5\n", "SettingsOpen", false, "/ui/settings"},
          // Each switch shows the control for its other state where it was.
          {"", "SoundOff", false, "/prefs/Sound"},
          {"", "SoundOn", false, "/prefs/Sound"},
          {"", "VibrationOff", false, "/prefs/Vibration"},
          {"", "VibrationOn", false, "/prefs/Vibration"},
          {"", "SettingsClose", false, "/ui/settings"},
          {"", "SettingsOpen", false, "/ui/settings"},
          {"", "AgreementOff", false, "/prefs/ConsentAccept"},
          {"", "AgreementOn", false, "/ui/consent", 1.5}},
         ""},
        {"Guide",
         {},
         {{"wait 0.5\n", "AgreementOn", false, "/ui/consent", 1.5},
          // The first run's way to the shop: board, carry the fares, stop in the shop.
          {"stop-in Zagruzka_1\nwait 6\nstop-in Vigruzka_Trigger_Type_1\nwait 6\nstop-in "
           "Shop\nwait 1\n",
           "BuyButton_Obuch", false, "/levels/capacity", 0.5}},
         ""},
        {"UpgradeMenu",
         {{"ConsentAccept", 1}, {"Obuch", 1}, {"Money", 50000}},
         {{"wait 1.5\nstop-in Shop\nwait 0.5\n", "Upgrade_Speed", false, "/levels/speed"},
          {"", "Upgrade_Capacity", false, "/levels/capacity"},
          {"", "Upgrade_Wagons", false, "/levels/wagons"},
          {"", "CloseUpgradeMenu", false, "/ui/upgrade_menu"}},
         ""},
        {"WorldPurchases",
         {{"ConsentAccept", 1}, {"Obuch", 1}, {"Money", 5000}},
         {{"wait 1.5\nstop-in BuyNewRailTrigger_1\n", "BuyNewRailTriggerPanel_1", true,
           "/junctions/0/bought"},
          {"stop-near NewSpotOpen_1\n", "NewSpotOpen_1", true, "/purchase_points/0/bought"}},
         ""},
    };
    return cases;
}

/// The road of press `index` in an SDL run: mouse and finger take turns, and the other window
/// shape starts with the other, so every control is pressed both ways.
Road RoadOf(std::size_t index, std::size_t shape) {
    return (index + shape) % 2 == 0 ? Road::kMouse : Road::kFinger;
}

std::string PressLines(const Press& press, Road road) {
    switch (road) {
        case Road::kSideDoor:
            return (press.in_world ? "tap " : "click ") + press.control + "\n";
        case Road::kMouse:
            return "mouse-down " + press.control + "\nmouse-up " + press.control + "\n";
        case Road::kFinger:
            return "finger-down " + press.control + "\nfinger-up " + press.control + "\n";
    }
    return {};
}

std::string BeforeDump(const fs::path& folder, std::size_t i) {
    return (folder / ("before-" + std::to_string(i) + ".json")).string();
}
std::string AfterDump(const fs::path& folder, std::size_t i) {
    return (folder / ("after-" + std::to_string(i) + ".json")).string();
}

/// The case's script for one run: each press between a dump before and a dump after it.
std::string CaseScript(const ScreenCase& screen, const fs::path& folder, bool side_door,
                       std::size_t shape) {
    std::string script;
    for (std::size_t i = 0; i < screen.presses.size(); ++i) {
        const Press& press = screen.presses[i];
        script += press.lead_in;
        script += "dump " + BeforeDump(folder, i) + "\n";
        script += PressLines(press, side_door ? Road::kSideDoor : RoadOf(i, shape));
        script += "wait " + std::to_string(press.settle) + "\n";
        script += "dump " + AfterDump(folder, i) + "\n";
    }
    return script;
}

/// One run's folder, its window and its outcome.
struct CaseRun {
    fs::path folder;
    std::optional<WindowRun> window;
    ::testing::AssertionResult played = ::testing::AssertionFailure() << "not played";
};

class WindowPressTest : public ::testing::TestWithParam<std::tuple<std::size_t, std::size_t>> {
  protected:
    void SetUp() override {
        if (const std::string missing = WindowRun::Unavailable(); !missing.empty())
            GTEST_SKIP() << missing;
    }
    void TearDown() override {
        std::error_code error;
        if (HasFailure()) return;
        for (const fs::path& folder : folders_)
            fs::remove_all(folder, error);
    }
    std::vector<fs::path> folders_;
};

constexpr std::array<WindowShape, 3> kPressShapes{kPhone, kTallPhone, kPhoneOnItsSide};

TEST_P(WindowPressTest, SdlEventsHaveTheEffectOfTheScriptsSideDoor) {
    const auto [case_index, shape_index] = GetParam();
    const ScreenCase& screen = ScreenCases()[case_index];
    const WindowShape shape = kPressShapes[shape_index];
    // Both runs at once, each in its own X server: the side door's, then the SDL events'.
    std::array<CaseRun, 2> runs;
    for (CaseRun& run : runs) {
        run.folder = FreshRunFolder(std::string("press-") + screen.name);
        ASSERT_FALSE(run.folder.empty());
        folders_.push_back(run.folder);
        SeedStore(run.folder, screen.store);
        run.window.emplace(run.folder);
    }
    std::array<std::thread, 2> threads;
    for (std::size_t k = 0; k < runs.size(); ++k)
        threads[k] = std::thread([&, k] {
            CaseRun& run = runs[k];
            run.played = run.window->Play(CaseScript(screen, run.folder, k == 0, shape_index),
                                          OptionsFor(shape));
        });
    for (std::thread& thread : threads)
        thread.join();
    ASSERT_TRUE(runs[0].played) << "side door";
    ASSERT_TRUE(runs[1].played) << "SDL events";

    for (std::size_t i = 0; i < screen.presses.size(); ++i) {
        const Press& press = screen.presses[i];
        const char* road = RoadOf(i, shape_index) == Road::kMouse ? "mouse" : "finger";
        SCOPED_TRACE(press.control + " by " + road + " in a " + shape.name + " window");
        const json door_before = ReadDump(BeforeDump(runs[0].folder, i));
        const json door_after = ReadDump(AfterDump(runs[0].folder, i));
        const json sdl_before = ReadDump(BeforeDump(runs[1].folder, i));
        const json sdl_after = ReadDump(AfterDump(runs[1].folder, i));
        ASSERT_TRUE(door_before.is_object() && door_after.is_object() && sdl_before.is_object() &&
                    sdl_after.is_object());
        // The side door's press did something, and the player's road did just the same.
        EXPECT_NE(At(door_before, press.effect), At(door_after, press.effect)) << press.effect;
        EXPECT_EQ(Differences(State(door_before), State(sdl_before)), "[]") << "before the press";
        EXPECT_EQ(Differences(State(door_after), State(sdl_after)), "[]") << "after the press";
        EXPECT_EQ(Differences(Counts(door_before, door_after), Counts(sdl_before, sdl_after)), "[]")
            << "what the press added";
    }
    // The desktop's opener was handed the same addresses (and no browser started).
    EXPECT_EQ(ReadText(runs[0].folder / "opened-urls.txt"), screen.opened_urls);
    EXPECT_EQ(ReadText(runs[1].folder / "opened-urls.txt"), screen.opened_urls);
}

std::string PressTestName(const ::testing::TestParamInfo<std::tuple<std::size_t, std::size_t>>& p) {
    const WindowShape shape = kPressShapes[std::get<1>(p.param)];
    const char* name = shape.width == 540   ? "Phone"
                       : shape.width == 844 ? "PhoneOnItsSide"
                                            : "TallPhone";
    return std::string(ScreenCases()[std::get<0>(p.param)].name) + "_" + name;
}

INSTANTIATE_TEST_SUITE_P(EveryScreen, WindowPressTest,
                         ::testing::Combine(::testing::Range<std::size_t>(0, ScreenCases().size()),
                                            ::testing::Range<std::size_t>(0, kPressShapes.size())),
                         PressTestName);

/// Waits for the run's dump to be written whole; null when the run ends or its deadline passes
/// first.
json AwaitDump(WindowRun& run, const fs::path& path) {
    while (std::chrono::steady_clock::now() < run.deadline()) {
        if (json dump = ReadDump(path); dump.is_object()) return dump;
        if (!run.Running()) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return json();
}

/// Where the window's top left corner lies on the X screen.
std::optional<glm::ivec2> WindowCorner(const std::string& display) {
    const auto shell = CommandOutput("DISPLAY=" + display +
                                     " xdotool search --sync --name '^Loopline$' "
                                     "getwindowgeometry --shell 2>&1");
    if (!shell) return std::nullopt;
    std::optional<int> x, y;
    std::stringstream lines(*shell);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("X=", 0) == 0) x = std::stoi(line.substr(2));
        if (line.rfind("Y=", 0) == 0) y = std::stoi(line.substr(2));
    }
    if (!x || !y) return std::nullopt;
    return glm::ivec2(*x, *y);
}

/// The middle of a button's reference rect, as the main scene lays it out.
std::optional<glm::vec2> ButtonMiddle(const std::string& name) {
    auto sim = MainScene();
    if (sim == nullptr) return std::nullopt;
    const SceneObject* object = sim->world().Find(name);
    const Button* button = object != nullptr ? object->GetComponent<Button>() : nullptr;
    if (button == nullptr) return std::nullopt;
    return glm::vec2(button->rect.x + button->rect.width * 0.5f,
                     button->rect.y + button->rect.height * 0.5f);
}

/// Clicks the X server's own pointer at a reference point of the window's canvas.
::testing::AssertionResult ClickAt(const WindowRun& run, WindowShape shape, glm::vec2 reference) {
    const auto corner = WindowCorner(run.display());
    if (!corner) return ::testing::AssertionFailure() << "xdotool found no Loopline window";
    const Letterbox box = LetterboxOf(shape);
    const int x = corner->x + static_cast<int>(std::lround(box.x + reference.x * box.scale));
    const int y = corner->y + static_cast<int>(std::lround(box.y + reference.y * box.scale));
    const std::string command = "DISPLAY=" + run.display() + " xdotool mousemove --sync " +
                                std::to_string(x) + " " + std::to_string(y) + " click 1 2>&1";
    if (!CommandOutput(command)) return ::testing::AssertionFailure() << command << " failed";
    return ::testing::AssertionSuccess() << x << "," << y;
}

TEST(WindowRealClicks, AFirstRunAcceptsAndBuysTheGuidesSeatWithTheXServersPointer) {
    if (const std::string missing = WindowRun::Unavailable(); !missing.empty())
        GTEST_SKIP() << missing;
    if (!HasProgram("xdotool"))
        GTEST_SKIP() << "xdotool is not installed (scripts/setup installs it): no real clicks";
    const auto accept = ButtonMiddle("AgreementOn");
    const auto upgrade = ButtonMiddle("BuyButton_Obuch");
    ASSERT_TRUE(accept && upgrade) << "the scene's buttons";
    const fs::path folder = FreshRunFolder("real-clicks");
    ASSERT_FALSE(folder.empty());
    const fs::path at_consent = folder / "at-consent.json";
    const fs::path at_shop = folder / "at-shop.json";
    // The script only waits at the two moments; the clicks come from this thread.
    const std::string script =
        "wait 0.3\n"
        "dump " +
        at_consent.string() +
        "\n"
        "wait 3\n"
        "dump " +
        (folder / "accepted.json").string() +
        "\n"
        "stop-in Zagruzka_1\nwait 6\n"
        "stop-in Vigruzka_Trigger_Type_1\nwait 6\n"
        "stop-in Shop\nwait 1\n"
        "dump " +
        at_shop.string() +
        "\n"
        "wait 3\n"
        "dump " +
        (folder / "after.json").string() + "\n";
    WindowRun run(folder);
    ASSERT_TRUE(run.Start(script, OptionsFor(kPhone)));
    const json consent = AwaitDump(run, at_consent);
    ASSERT_TRUE(consent.is_object()) << run.Report("never reached the consent screen");
    ASSERT_TRUE(consent["ui"]["consent"]);
    const auto first = ClickAt(run, kPhone, *accept);
    ASSERT_TRUE(first);
    const json shop = AwaitDump(run, at_shop);
    ASSERT_TRUE(shop.is_object()) << "clicked consent at " << first.message() << "\n"
                                  << run.Report("never reached the shop");
    EXPECT_EQ(shop["levels"]["capacity"], 1);
    const auto second = ClickAt(run, kPhone, *upgrade);
    ASSERT_TRUE(second);
    ASSERT_TRUE(run.Finish());
    const json accepted = ReadDump(folder / "accepted.json");
    EXPECT_FALSE(accepted["ui"]["consent"]) << "clicked at " << first.message();
    EXPECT_EQ(accepted["prefs"]["ConsentAccept"], 1);
    const json after = ReadDump(folder / "after.json");
    EXPECT_EQ(after["levels"]["capacity"], 2) << "clicked at " << second.message();
    EXPECT_EQ(after["prefs"]["Obuch"], 1) << "the guide is over";
    if (!HasFailure()) fs::remove_all(folder);
}

/// How many different colours the region holds, and how much of it the commonest one covers.
std::pair<int, double> ColourSpread(const Picture& picture, Region region) {
    std::map<int, int> colours;
    int total = 0;
    CountPixels(picture, region, [&](int r, int g, int b) {
        ++colours[r << 16 | g << 8 | b];
        ++total;
        return false;
    });
    int most = 0;
    for (const auto& [colour, count] : colours)
        most = std::max(most, count);
    return {static_cast<int>(colours.size()), total == 0 ? 1.0 : double(most) / total};
}

class WindowShapeTest : public ::testing::TestWithParam<WindowShape> {};

TEST_P(WindowShapeTest, TheDrivingViewShowsTheWorld) {
    if (const std::string missing = WindowRun::Unavailable(); !missing.empty())
        GTEST_SKIP() << missing;
    const WindowShape shape = GetParam();
    const fs::path folder = FreshRunFolder(std::string("shape-") + shape.name);
    ASSERT_FALSE(folder.empty());
    SeedStore(folder, {{"ConsentAccept", 1}, {"Obuch", 1}});
    WindowRun run(folder);
    // At the first station: the track, the train and the station in view.
    ASSERT_TRUE(run.Play("wait 1.5\nstop-in Zagruzka_1\ncapture " + run.Path("station.png") + "\n",
                         OptionsFor(shape)));
    const Picture station = LoadPicture(folder / "station.png");
    ASSERT_EQ(station.width, shape.width);
    ASSERT_EQ(station.height, shape.height);
    // The canvas's part of the window, where the view is drawn.
    const Letterbox box = LetterboxOf(shape);
    const Region view{box.x / shape.width, box.y / shape.height, 1.0f - box.x / shape.width,
                      1.0f - box.y / shape.height};
    const double area = 1080.0 * 1920.0 * box.scale * box.scale;
    // As much of the locomotive as a 540 x 960 window shows of it, for the canvas's scale.
    EXPECT_GT(CountPixels(station, view, LocomotiveRed), 400.0 * area / (540.0 * 960.0));
    EXPECT_GT(CountPixels(station, view, Grass), 0.15 * area);
    const auto [colours, commonest] = ColourSpread(station, view);
    EXPECT_GE(colours, 400);
    EXPECT_LT(commonest, 0.3) << "one colour over much of the view";
    if (!HasFailure()) fs::remove_all(folder);
}

INSTANTIATE_TEST_SUITE_P(PhoneShapes, WindowShapeTest,
                         ::testing::Values(kPhone, kTallPhone, kLandscape),
                         [](const ::testing::TestParamInfo<WindowShape>& info) {
                             return "Window" + std::string(info.param.name);
                         });

// The runs' own harness: a run that cannot go on says where it stopped and why.
class WindowRunTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (const std::string missing = WindowRun::Unavailable(); !missing.empty())
            GTEST_SKIP() << missing;
        folder_ = FreshRunFolder("run");
        ASSERT_FALSE(folder_.empty());
    }
    void TearDown() override {
        std::error_code error;
        if (!HasFailure()) fs::remove_all(folder_, error);
    }
    fs::path folder_;
};

TEST_F(WindowRunTest, AStuckGameIsKilledAtItsDeadlineAndTheFailureSaysWhere) {
    WindowRunOptions options;
    options.deadline = std::chrono::seconds(5);
    WindowRun run(folder_);
    // The script would hold the game for an hour.
    const ::testing::AssertionResult played =
        run.Play("wait 0.2\n\n# an hour\nwait 3600\n", options);
    ASSERT_FALSE(played);
    const std::string message = played.message();
    EXPECT_NE(message.find("stuck: killed after 5 s"), std::string::npos) << message;
    EXPECT_NE(message.find("last script line reached: line 4: wait 3600"), std::string::npos)
        << message;
    EXPECT_FALSE(run.Running());
}

TEST_F(WindowRunTest, AFailedScriptShowsTheGamesStderrAndItsLastLine) {
    WindowRun run(folder_);
    const ::testing::AssertionResult played =
        run.Play("wait 0.2\nmouse-down NoSuchButton\nwait 1\n", WindowRunOptions{});
    ASSERT_FALSE(played);
    const std::string message = played.message();
    EXPECT_NE(message.find("exit code 1"), std::string::npos) << message;
    EXPECT_NE(message.find("last script line reached: line 2: mouse-down NoSuchButton"),
              std::string::npos)
        << message;
    // The game's own reason, from its stderr.
    EXPECT_NE(message.find("\"NoSuchButton\": no object of that name"), std::string::npos)
        << message;
}

}  // namespace
}  // namespace loopline
