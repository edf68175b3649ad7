/*
 * Reads the command line and runs the game in a window or as a headless simulation. Bad arguments
 * end in a message, the usage text and exit code 2. A headless run creates a Simulator, plays the
 * drive demo, an autoplay or a script, and then closes in a fixed order: pause, save, dump. There
 * too, exit code 2 means bad input, while 1 means that the run, the save or an output failed.
 */
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "app/Autoplay.h"
#include "app/BalanceReport.h"
#include "app/Script.h"
#include "app/Simulator.h"
#include "app/StateDump.h"
#include "platform/InputText.h"
#include "platform/World.h"
#include "train/PathMoover.h"
#include "train/PlayerController.h"
#ifdef LOOPLINE_HAS_DESKTOP
#include "app/desktop/DesktopApp.h"
#include "platform/Log.h"
#endif

namespace {

using namespace loopline;

constexpr const char* kUsage =
    "usage: loopline [--scene FILE] [--data-dir DIR] [--seed N] [--script FILE]\n"
    "                [--window-size WIDTHxHEIGHT]\n"
    "       loopline --headless [--scene FILE] [--data-dir DIR] [--seed N] [--script FILE|-]\n"
    "                [--dump FILE]\n"
    "       loopline --headless --autoplay MINUTES --report DIR [--scene FILE] [--seed N]\n"
    "       loopline --headless --seconds N\n";

struct Options {
    bool headless = false;
    // Kept apart from the seed itself, since no seed value could mark its absence.
    bool seed_given = false;
    SimulatorOptions sim;
    std::string script;
    std::string dump;
    double autoplay_minutes = 0.0;
    std::string report_dir;
    int seconds = 0;         ///< the short drive demo
    int window_width = 540;  ///< the window's points as it opens
    int window_height = 960;
};

// Accepts the text only if all of it is one number in range: "12" passes, while "12x", " 12",
// "+12" and an empty text do not. The value may have been overwritten even when the result is
// false, as with "12x".
template <class T>
bool ParseNumber(std::string_view text, T& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

/// Reads the command line; returns the reason when it is wrong.
std::string ParseOptions(const std::vector<std::string_view>& args, Options& options) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        if (arg == "--headless") {
            options.headless = true;
            continue;
        }
        const bool has_value = i + 1 < args.size();
        // Empty when the argument is the last one, so each branch below can look at it but must
        // check has_value first.
        const std::string_view value = has_value ? args[i + 1] : std::string_view();
        if (arg == "--scene" || arg == "--data-dir" || arg == "--script" || arg == "--dump" ||
            arg == "--report") {
            if (!has_value || value.empty()) return std::string(arg) + " needs a value";
            const std::string v(value);
            if (arg == "--scene") options.sim.scene_path = v;
            if (arg == "--data-dir") options.sim.data_dir = v;
            if (arg == "--script") options.script = v;
            if (arg == "--dump") options.dump = v;
            if (arg == "--report") options.report_dir = v;
        } else if (arg == "--seed") {
            if (!has_value || !ParseNumber(value, options.sim.seed))
                return "--seed needs a whole number";
            options.seed_given = true;
        } else if (arg == "--window-size") {
            // "540x960" splits at the x into 540 and 960. The checks run left to right, so substr
            // is reached only once an x is known to exist; "540x" leaves an empty height, which
            // ParseNumber refuses.
            const std::size_t x = value.find('x');
            if (!has_value || x == std::string_view::npos ||
                !ParseNumber(value.substr(0, x), options.window_width) ||
                !ParseNumber(value.substr(x + 1), options.window_height) ||
                options.window_width < 90 || options.window_height < 90 ||
                options.window_width > 8192 || options.window_height > 8192)
                return "--window-size needs WIDTHxHEIGHT in points, each from 90 to 8192";
        } else if (arg == "--autoplay") {
            // Written as a negated comparison so that "nan", which from_chars accepts, is refused
            // too.
            if (!has_value || !ParseNumber(value, options.autoplay_minutes) ||
                !(options.autoplay_minutes > 0.0) || options.autoplay_minutes > 6000.0)
                return "--autoplay needs a number of minutes above 0, at most 6000";
        } else if (arg == "--seconds") {
            if (!has_value || !ParseNumber(value, options.seconds) || options.seconds <= 0 ||
                options.seconds > 360000)
                return "--seconds needs a whole number of seconds from 1 to 360000";
        } else {
            return "unknown argument " + Quote(arg);
        }
        // Steps over the value just used; --headless takes none and skips this through its
        // continue.
        ++i;
    }
    // Rules between options are checked after the loop, so the order of the arguments does not
    // matter.
    if (!options.headless && (!options.dump.empty() || options.autoplay_minutes > 0.0 ||
                              options.seconds > 0 || options.script == "-"))
        return "--dump, --autoplay, --seconds and a script on stdin need --headless";
    if (options.autoplay_minutes > 0.0 && options.report_dir.empty())
        return "--autoplay needs --report DIR";
    if (options.autoplay_minutes > 0.0 && !options.script.empty())
        return "--autoplay and --script cannot go together";
    std::error_code error;
    // The overload with an error code does not throw. A folder that does not exist yet is
    // accepted; only an existing path of another type is refused.
    const auto data_dir = std::filesystem::status(options.sim.data_dir, error);
    if (!options.sim.data_dir.empty() && std::filesystem::exists(data_dir) &&
        !std::filesystem::is_directory(data_dir))
        return "--data-dir \"" + ShownPath(options.sim.data_dir) + "\" is not a folder";
    return {};
}

/// Holds the throttle for the first half and prints the locomotive once per simulated second.
int RunDrive(Simulator& sim, int seconds) {
    // A first run shows the consent screen over the view, which takes every press; the demo
    // accepts it, as a player would, and waits for the loading screen to go.
    if (sim.Click("AgreementOn").empty()) sim.Wait(1.5);
    const auto point = sim.DrivePoint();
    if (!point) {
        LogMessage("--seconds: no point of the view drives the train");
        return 1;
    }
    sim.Press(*point);
    for (int second = 1; second <= seconds; ++second) {
        // Integer division sets the release: with 10 seconds the throttle is held for 5 and let go
        // before the 6th, with 5 it is held for 2, and with 1 it is released before any time
        // passes.
        if (second == seconds / 2 + 1) sim.Release();
        sim.Wait(1.0);
        std::printf("t=%d distance=%.3f RealSpeed=%.4f\n", second,
                    sim.scene().train.locomotive_mover->DistanceTravelled,
                    sim.scene().train.player->RealSpeed);
    }
    return 0;
}

int RunHeadless(const Options& options) {
    std::vector<ScriptCommand> commands;
    // The script is read and parsed before the simulator exists, so a bad file ends the run with
    // nothing to save.
    if (!options.script.empty()) {
        const InputFile file = ReadInputFile(options.script);
        if (!file.text) {
            LogMessage(file.error);
            return 2;
        }
        ParsedScript script = ParseScript(*file.text);
        if (!script.error.empty()) {
            LogMessage(ShownPath(options.script), ": ", script.error);
            return 2;
        }
        commands = std::move(script.commands);
    }
    SimulatorOptions sim_options = options.sim;
    sim_options.log_out = &std::cout;
    std::string error;
    SimulatorFailure failure = SimulatorFailure::kNone;
    auto sim = Simulator::Create(sim_options, error, &failure);
    if (!sim) {
        LogMessage(error);
        return failure == SimulatorFailure::kBadInput ? 2 : 1;
    }
    int status = 0;
    // The order decides when several modes are set: seconds come before autoplay, and autoplay
    // before a script. With none of them, an empty command list is run.
    if (options.seconds > 0) {
        status = RunDrive(*sim, options.seconds);
    } else if (options.autoplay_minutes > 0.0) {
        Autoplay autoplay(*sim);
        error = autoplay.Play(options.autoplay_minutes * 60.0);
        // The report is written only after a complete play; a failed one leaves its own error in
        // place.
        if (error.empty()) error = WriteBalanceReport(options.report_dir, autoplay.samples());
    } else {
        error = sim->RunScript(commands);
        if (!error.empty()) error = ShownPath(options.script) + ": " + error;
    }
    // A failed run does not return here: its progress is still saved and its state can still be
    // dumped.
    if (!error.empty()) {
        LogMessage(error);
        status = 1;
    }
    // The run ends as a closed window does: with the pause notice, which saves the store.
    sim->world().Pause(true);
    // Nothing waits on this save, so it may wait out another program's lock.
    sim->world().store().SaveWithin(kLastSaveWait);
    // Asked after the save above, so it reports what that last attempt could not write.
    if (const std::string unsaved = sim->world().store().UnsavedReason(); !unsaved.empty()) {
        LogMessage("progress not saved: ", unsaved);
        status = 1;
    }
    // Comes after the pause and the save, so the dump shows the state as the run leaves it.
    if (!options.dump.empty()) {
        if (std::string dump_error = WriteStateDump(sim->world(), sim->scene(), options.dump);
            !dump_error.empty()) {
            LogMessage(dump_error);
            status = 1;
        }
    }
    std::cout.flush();
    return status;
}

int RunWindow(const Options& options) {
#ifdef LOOPLINE_HAS_DESKTOP
    DesktopOptions desktop;
    desktop.scene_path = options.sim.scene_path;
    desktop.data_dir = options.sim.data_dir;
    // Without --seed the window gets 0 instead of the default seed that the simulator's options
    // hold.
    desktop.seed = options.seed_given ? options.sim.seed : 0;
    desktop.script_path = options.script;
    desktop.window_size = {options.window_width, options.window_height};
    return RunDesktop(desktop);
#else
    Options headless = options;
    // Without the desktop build a windowed start becomes a ten-second drive demo. A script given
    // with it is still parsed, but not played, because RunHeadless looks at the seconds first.
    headless.seconds = 10;
    return RunHeadless(headless);
#endif
}

}  // namespace

int main(int argc, char** argv) {
    // Skips the program's name. The views point into argv, which lives as long as the process.
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    Options options;
    if (const std::string error = ParseOptions(args, options); !error.empty()) {
        LogMessage(error);
        // Line by line, so that each stderr line names the program as every message does.
        for (std::string_view usage = kUsage; !usage.empty();) {
            const std::size_t end = usage.find('\n');
            LogMessage(usage.substr(0, end));
            // Drops the printed line with its newline; a last line without one is dropped whole,
            // which ends the loop.
            usage.remove_prefix(end == std::string_view::npos ? usage.size() : end + 1);
        }
        return 2;
    }
    return options.headless ? RunHeadless(options) : RunWindow(options);
}
