// Power loss during play: each iteration is one first run on a fresh folder, autoplayed for four
// minutes with a pause (a save) every 30 s, with the power cut after a random number of file
// operations through a VFS that loses every write not yet synced. The reopened store must never
// be damaged and never older than the last save that returned.
//
//   cmake --preset bench && cmake --build build/bench -j6 --target power_loss_bench
//   build/bench/bench/power_loss_bench
//
// "drop" loses everything written since each file's last sync; "torn" lets each such write reach
// the disk or not at random, as a disk that reorders its cache does. "existing:1" starts each
// run on a copy of a store that an earlier run of four minutes left, as a player's later runs do.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <string>

#include "support/PowerCutTrial.h"
#include "support/StoreFiles.h"

namespace {

using namespace loopline;

constexpr double kPlaySeconds = 240.0;
constexpr double kSaveEvery = 30.0;
constexpr int kTrials = 1000;

std::string MainScene() {
    return (std::filesystem::path(__FILE__).parent_path().parent_path() / "scenes" / "main.json")
        .string();
}

void BM_PowerCuts(benchmark::State& state) {
    const bool torn = state.range(0) == 1;
    const std::string name = std::string(torn ? "bench-power-torn" : "bench-power-drop") +
                             (state.range(1) == 1 ? "-existing" : "");
    const auto folder = FreshFolder(name);
    const std::string scene = MainScene();
    std::filesystem::path existing;
    if (state.range(1) == 1) {
        existing = FreshFolder(name + "-start");
        RunPowerCutTrial(existing, scene, 2, kPlaySeconds, kSaveEvery, -1, false);
    }
    // How many file operations a whole run makes, so the cuts spread over all of it.
    const long total =
        RunPowerCutTrial(folder, scene, 1, kPlaySeconds, kSaveEvery, -1, false, existing).ops;
    std::mt19937 random(torn ? 7 : 3);
    std::uint64_t seed = 1000;
    long cuts = 0, damaged = 0, older = 0, unknown = 0;
    std::string first_fault;
    for (auto _ : state) {
        const long cut_after = std::uniform_int_distribution<long>(1, total)(random);
        const PowerCutOutcome outcome = RunPowerCutTrial(folder, scene, ++seed, kPlaySeconds,
                                                         kSaveEvery, cut_after, torn, existing);
        cuts += outcome.cut;
        damaged += outcome.damaged;
        older += outcome.older;
        unknown += outcome.unknown;
        if (first_fault.empty() && (outcome.damaged || outcome.older || outcome.unknown))
            first_fault = outcome.detail;
    }
    state.counters["ops_per_run"] = static_cast<double>(total);
    state.counters["power_cuts"] = static_cast<double>(cuts);
    state.counters["damaged_stores"] = static_cast<double>(damaged);
    state.counters["older_than_last_save"] = static_cast<double>(older);
    state.counters["never_committed"] = static_cast<double>(unknown);
    if (!first_fault.empty()) state.SkipWithError(first_fault.c_str());
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    if (!existing.empty()) std::filesystem::remove_all(existing, ignored);
}
BENCHMARK(BM_PowerCuts)
    ->ArgNames({"torn", "existing"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Iterations(kTrials)
    ->Unit(benchmark::kMillisecond);

}  // namespace
