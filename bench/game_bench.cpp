// The whole game on its main scene: one physics step mid-play against Bullet's bare collision
// detection of the same colliders, autoplay's simulated seconds per wall second, and the step of
// a scene with ten times the stations and stops against the main scene's.
#include <benchmark/benchmark.h>

#include <btBulletCollisionCommon.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "AutoplayHour.h"
#include "app/Autoplay.h"
#include "app/Simulator.h"
#include "platform/CollisionWorld.h"
#include "platform/World.h"

namespace {

using namespace loopline;
using Clock = std::chrono::steady_clock;
using nlohmann::json;

/// Autoplay before the measurement starts, so the train has wagons and passengers ride.
constexpr double kWarmUpSeconds = 15 * 60.0;
/// Autoplay per measured batch: enough to drive, stand, board and let off.
constexpr double kBatchSeconds = 20.0;

std::string MainScenePath() {
    return (std::filesystem::path(__FILE__).parent_path().parent_path() / "scenes" / "main.json")
        .string();
}

/// The main scene with nine more copies of every station and stop beside the loop, out of the
/// train's reach: each copy fills its platforms and ticks its behaviours like the originals.
std::string TenfoldScenePath() {
    std::ifstream in(MainScenePath());
    json scene = json::parse(in);
    const json stations = scene["stations"];
    const json stops = scene["stops"];
    for (int copy = 1; copy < 10; ++copy) {
        const double shift = 1000.0 * copy;
        for (json station : stations) {
            station["name"] = station["name"].get<std::string>() + "_" + std::to_string(copy);
            station["position"][2] = station["position"][2].get<double>() + shift;
            station.erase("purchase");
            scene["stations"].push_back(station);
        }
        for (json stop : stops) {
            stop["position"][2] = stop["position"][2].get<double>() + shift;
            scene["stops"].push_back(stop);
        }
    }
    // Written elsewhere, so the models it names are found from the main scene's folder.
    const std::filesystem::path main_folder =
        std::filesystem::absolute(MainScenePath()).parent_path();
    const std::filesystem::path folder = std::filesystem::temp_directory_path();
    for (auto& model : scene["models"])
        model = std::filesystem::relative(main_folder / model.get<std::string>(), folder).string();
    const auto path = folder / "loopline_tenfold.json";
    std::ofstream(path) << scene.dump();
    return path.string();
}

/// Times every physics step the simulator runs, and records where the kinematic colliders
/// stood after it, so the bare side can replay the same motion.
struct StepTimer {
    explicit StepTimer(Simulator& sim) {
        sim.step_runner = [this](World& world) {
            const auto t0 = Clock::now();
            world.Step();
            seconds += std::chrono::duration<double>(Clock::now() - t0).count();
            ++steps;
            if (!record) return;
            std::vector<std::pair<const btCollisionObject*, btTransform>> cars;
            const btCollisionObjectArray& all =
                world.collision().bullet().getCollisionObjectArray();
            for (int i = 0; i < all.size(); ++i)
                if (all[i]->isKinematicObject())
                    cars.emplace_back(all[i], all[i]->getWorldTransform());
            moves.push_back(std::move(cars));
        };
    }
    double seconds = 0.0;
    long steps = 0;
    bool record = false;
    std::vector<std::vector<std::pair<const btCollisionObject*, btTransform>>> moves;
};

std::unique_ptr<btCollisionShape> CopyShape(const btCollisionShape& shape) {
    switch (shape.getShapeType()) {
        case BOX_SHAPE_PROXYTYPE:
            return std::make_unique<btBoxShape>(
                static_cast<const btBoxShape&>(shape).getHalfExtentsWithMargin());
        case SPHERE_SHAPE_PROXYTYPE:
            return std::make_unique<btSphereShape>(
                static_cast<const btSphereShape&>(shape).getRadius());
        case CAPSULE_SHAPE_PROXYTYPE: {
            const auto& capsule = static_cast<const btCapsuleShape&>(shape);
            const float radius = capsule.getRadius();
            const float height = 2.0f * capsule.getHalfHeight();
            if (capsule.getUpAxis() == 0) return std::make_unique<btCapsuleShapeX>(radius, height);
            if (capsule.getUpAxis() == 2) return std::make_unique<btCapsuleShapeZ>(radius, height);
            return std::make_unique<btCapsuleShape>(radius, height);
        }
        default:
            return nullptr;
    }
}

/// A bare btCollisionWorld holding copies of the game's colliders as they are now, with the
/// same filters and flags.
struct BareMirror {
    explicit BareMirror(btCollisionWorld& game) {
        world.setForceUpdateAllAabbs(game.getForceUpdateAllAabbs());
        const btCollisionObjectArray& all = game.getCollisionObjectArray();
        for (int i = 0; i < all.size(); ++i) {
            const btCollisionObject& source = *all[i];
            auto shape = CopyShape(*source.getCollisionShape());
            if (!shape) continue;
            auto copy = std::make_unique<btCollisionObject>();
            copy->setCollisionShape(shape.get());
            copy->setWorldTransform(source.getWorldTransform());
            copy->setCollisionFlags(source.getCollisionFlags());
            copy->setActivationState(source.getActivationState());
            const btBroadphaseProxy& proxy = *source.getBroadphaseHandle();
            world.addCollisionObject(copy.get(), proxy.m_collisionFilterGroup,
                                     proxy.m_collisionFilterMask);
            copies[&source] = copy.get();
            shapes.push_back(std::move(shape));
            objects.push_back(std::move(copy));
        }
    }
    ~BareMirror() {
        for (auto& object : objects)
            world.removeCollisionObject(object.get());
    }
    /// Replays the recorded motion one step at a time; returns the seconds it took.
    double Replay(const StepTimer& timer) {
        const auto t0 = Clock::now();
        for (const auto& step : timer.moves) {
            for (const auto& [source, transform] : step)
                if (auto it = copies.find(source); it != copies.end())
                    it->second->setWorldTransform(transform);
            world.performDiscreteCollisionDetection();
        }
        return std::chrono::duration<double>(Clock::now() - t0).count();
    }

    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btCollisionWorld world{&dispatcher, &broadphase, &configuration};
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    std::unordered_map<const btCollisionObject*, btCollisionObject*> copies;
};

void BM_MainSceneStepVsBareCollision(benchmark::State& state) {
    auto sim = StartScene(MainScenePath());
    Autoplay autoplay(*sim);
    autoplay.Play(kWarmUpSeconds);
    StepTimer timer(*sim);
    timer.record = true;
    double game_seconds = 0.0;
    double bare_seconds = 0.0;
    long steps = 0;
    for (auto _ : state) {
        BareMirror bare(sim->world().collision().bullet());
        timer.seconds = 0.0;
        timer.steps = 0;
        timer.moves.clear();
        autoplay.Play(kBatchSeconds);
        const double replay = bare.Replay(timer);
        game_seconds += timer.seconds;
        bare_seconds += replay;
        steps += timer.steps;
        state.SetIterationTime(timer.seconds / static_cast<double>(timer.steps));
    }
    state.counters["step_us"] = game_seconds / static_cast<double>(steps) * 1e6;
    state.counters["bare_collision_us"] = bare_seconds / static_cast<double>(steps) * 1e6;
    state.counters["ratio_to_bare_collision"] = game_seconds / bare_seconds;
    state.counters["objects"] = static_cast<double>(sim->world().CountObjects());
    state.counters["colliders"] =
        static_cast<double>(sim->world().collision().bullet().getNumCollisionObjects());
}
BENCHMARK(BM_MainSceneStepVsBareCollision)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(100);

void BM_AutoplayHour(benchmark::State& state) {
    double wall = 0.0;
    long runs = 0;
    AutoplayHourRun run;
    for (auto _ : state) {
        run = PlayAutoplayHour(MainScenePath());
        state.SetIterationTime(run.wall_seconds);
        wall += run.wall_seconds;
        ++runs;
    }
    state.counters["sim_seconds_per_wall_second"] =
        kAutoplayHour * static_cast<double>(runs) / wall;
    // What the hour earned, so the page's run of the same hour can be seen to play the same.
    state.counters["money_after_hour"] = run.end.money;
}
BENCHMARK(BM_AutoplayHour)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_TenfoldSceneStep(benchmark::State& state) {
    auto main_sim = StartScene(MainScenePath());
    auto tenfold_sim = StartScene(TenfoldScenePath());
    Autoplay main_play(*main_sim);
    Autoplay tenfold_play(*tenfold_sim);
    main_play.Play(kWarmUpSeconds);
    tenfold_play.Play(kWarmUpSeconds);
    StepTimer main_timer(*main_sim);
    StepTimer tenfold_timer(*tenfold_sim);
    for (auto _ : state) {
        const double before = tenfold_timer.seconds;
        const long steps = tenfold_timer.steps;
        main_play.Play(kBatchSeconds);
        tenfold_play.Play(kBatchSeconds);
        state.SetIterationTime((tenfold_timer.seconds - before) /
                               static_cast<double>(tenfold_timer.steps - steps));
    }
    const double main_step = main_timer.seconds / static_cast<double>(main_timer.steps);
    const double tenfold_step = tenfold_timer.seconds / static_cast<double>(tenfold_timer.steps);
    state.counters["main_step_us"] = main_step * 1e6;
    state.counters["tenfold_step_us"] = tenfold_step * 1e6;
    state.counters["tenfold_step_ratio"] = tenfold_step / main_step;
    state.counters["tenfold_objects"] = static_cast<double>(tenfold_sim->world().CountObjects());
}
BENCHMARK(BM_TenfoldSceneStep)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(50);

}  // namespace
