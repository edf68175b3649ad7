// What the game waits for before its first frame: checking the main scene file, building its
// objects, and opening a brand-new preference store.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/SqlitePreferenceStore.h"
#include "platform/World.h"
#include "scene/SceneFile.h"
#include "scene/SceneLoader.h"

namespace {

using namespace loopline;

// Built from the source path the compiler recorded in __FILE__: two parents up from
// bench/scene_load_bench.cpp is the folder that holds scenes/, so the working directory plays no
// part when that path is absolute.
std::string MainScenePath() {
    return (std::filesystem::path(__FILE__).parent_path().parent_path() / "scenes" / "main.json")
        .string();
}

// Binary mode keeps the bytes as they are on disk. A file that can't be opened gives an empty
// string, not an error.
std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void BM_ParseMainScene(benchmark::State& state) {
    // Read once before the loop, so the disk is not in the time.
    const std::string text = ReadText(MainScenePath());
    for (auto _ : state) {
        SceneFileResult result = ParseSceneText(text, "main.json");
        if (!result.scene) state.SkipWithError(result.error.c_str());
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_ParseMainScene)->Unit(benchmark::kMillisecond);

void BM_LoadMainScene(benchmark::State& state) {
    const std::string path = MainScenePath();
    for (auto _ : state) {
        // A new World for each load, so nothing piles up between iterations; its construction and
        // destruction count in the time.
        World world;
        std::string error;
        auto scene = LoadScene(world, path, error);
        if (!scene) state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(scene);
    }
}
BENCHMARK(BM_LoadMainScene)->Unit(benchmark::kMillisecond);

void BM_OpenNewStore(benchmark::State& state) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / "loopline_store_bench";
    for (auto _ : state) {
        // Clearing the folder is kept off the clock. The previous iteration's store has already
        // gone out of scope here.
        state.PauseTiming();
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        state.ResumeTiming();
        auto store = SqlitePreferenceStore::Open((folder / "prefs.sqlite3").string());
        benchmark::DoNotOptimize(store);
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_OpenNewStore)->Unit(benchmark::kMillisecond);

}  // namespace
