// The hour of autoplay that the native benchmark (BM_AutoplayHour in game_bench) and the page's
// (bench/web/autoplay_hour.cpp, compiled to WebAssembly) both time, so the two figures measure
// the same start and the same play.
#pragma once

#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>

#include "app/Autoplay.h"
#include "app/Simulator.h"

namespace loopline {

/// The simulated seconds of one timed run.
constexpr double kAutoplayHour = 3600.0;

/// A first start of the scene on the memory store, with the seed every benchmark plays.
inline std::unique_ptr<Simulator> StartScene(const std::string& path) {
    SimulatorOptions options;
    options.scene_path = path;
    options.seed = 11;
    std::string error;
    auto sim = Simulator::Create(options, error);
    if (!sim) throw std::runtime_error(error);
    return sim;
}

/// What one timed hour gave: its wall-clock seconds, the game's state at its end, and why the
/// autoplay got stuck when it did.
struct AutoplayHourRun {
    double wall_seconds = 0.0;
    AutoplaySample end;
    std::string stuck;
};

/// Starts the scene and autoplays an hour of it; only the play is timed, not the start.
inline AutoplayHourRun PlayAutoplayHour(const std::string& scene_path) {
    using Clock = std::chrono::steady_clock;
    auto sim = StartScene(scene_path);
    Autoplay autoplay(*sim);
    AutoplayHourRun run;
    const auto t0 = Clock::now();
    run.stuck = autoplay.Play(kAutoplayHour);
    run.wall_seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    run.end = autoplay.samples().back();
    return run;
}

}  // namespace loopline
