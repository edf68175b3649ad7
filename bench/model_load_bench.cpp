// What loading the art adds to the start: reading every model the main scene names and
// turning each into the flat triangle list the renderer uploads.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "app/render/ModelFile.h"
#include "scene/SceneFile.h"

namespace {

using namespace loopline;

void BM_ReadMainSceneModels(benchmark::State& state) {
    const std::string scene_path =
        (std::filesystem::path(__FILE__).parent_path().parent_path() / "scenes" / "main.json")
            .string();
    const SceneFileResult scene = ReadSceneFile(scene_path);
    if (!scene.scene) {
        state.SkipWithError(scene.error.c_str());
        return;
    }
    std::size_t corners = 0;
    for (auto _ : state) {
        corners = 0;
        for (const auto& [name, path] : scene.scene->models) {
            const ModelFileResult model = ReadModelFile(path);
            if (!model.model) {
                state.SkipWithError(model.error.c_str());
                return;
            }
            corners += model.model->Triangles().size();
        }
        benchmark::DoNotOptimize(corners);
    }
    state.counters["models"] = static_cast<double>(scene.scene->models.size());
    state.counters["triangles"] = static_cast<double>(corners / 3);
}
BENCHMARK(BM_ReadMainSceneModels)->Unit(benchmark::kMillisecond);

}  // namespace
