// One physics step of a seven-car train crossing 60 trigger zones, against Bullet's bare
// collision detection over the same colliders moved the same way.
#include <benchmark/benchmark.h>

#include <btBulletCollisionCommon.h>

#include <chrono>
#include <memory>
#include <vector>

#include "platform/Collider.h"
#include "platform/TrackPath.h"
#include "platform/World.h"
#include "scene/TrainBuilder.h"
#include "train/PathMoover.h"
#include "train/PlayerController.h"

namespace {

using namespace loopline;
using Clock = std::chrono::steady_clock;

constexpr int kZones = 60;
// Full extents; BareScene halves them for Bullet.
const glm::vec3 kZoneSize{14.0f, 6.0f, 30.0f};

// The corners of a square 1000 units on a side, on the plane y = 0.
std::vector<glm::vec3> LoopPoints() {
    return {{100, 0, 100}, {1100, 0, 100}, {1100, 0, 1100}, {100, 0, 1100}};
}

/// The game's world: the train held at top speed over a loop with 60 zones along it.
struct GameScene {
    GameScene() {
        path = &BuildTrackPath(world, LoopPoints());
        TrainSettings settings;
        // The 1.2 is also the distance BareScene::Step() moves its cars per step, so change the
        // two together.
        settings.speed = {-1.2f, 1.2f, 0.0f, 0.01f, 0.02f};
        train = BuildTrain(world, *path, settings);
        for (std::size_t k = 1; k < train.wagons.size(); ++k)
            train.wagons[k]->SetActive(true);
        for (int i = 0; i < kZones; ++i) {
            // Zone i stands at i/60 of the length: zone 15 a quarter of the way round, zone 59 one
            // spacing short of the full length.
            const float d = path->length() * static_cast<float>(i) / kZones;
            BuildTriggerZone(world, nullptr, "Zone", "Bench_Zone", path->PointAtDistance(d),
                             kZoneSize, path->RotationAtDistance(d));
        }
        world.Tick();
        train.player->Accelerate();
        // These steps run in the constructor, before the timed loop, so the pull-away after
        // Accelerate() is not in the figures.
        for (int i = 0; i < 200; ++i)
            world.Step();
    }
    World world;
    // Not owned here. BareScene reads the same path, so this scene has to outlive it.
    TrackPath* path = nullptr;
    TrainParts train;
};

/// The same 67 shapes in a bare btCollisionWorld, cars moved along the same path by hand.
struct BareScene {
    explicit BareScene(const TrackPath& track) : path(track) {
        // With this off, Bullet refreshes the bounding boxes of active objects only. The zones
        // sleep and are skipped; the cars, set to DISABLE_DEACTIVATION, are refreshed at every
        // step.
        world.setForceUpdateAllAabbs(false);
        // One shape serves all the zones. btBoxShape takes half extents, so 14 x 6 x 30 becomes 7,
        // 3, 15.
        zone_shape =
            std::make_unique<btBoxShape>(btVector3(kZoneSize.x, kZoneSize.y, kZoneSize.z) * 0.5f);
        car_shape = std::make_unique<btBoxShape>(btVector3(1.5f, 1.5f, 6.0f));
        for (int i = 0; i < kZones; ++i) {
            const float d = path.length() * static_cast<float>(i) / kZones;
            auto zone = std::make_unique<btCollisionObject>();
            zone->setCollisionShape(zone_shape.get());
            // Must come before addCollisionObject, which computes the bounding box from the
            // transform of that moment; a sleeping zone would not get a new one later.
            zone->setWorldTransform(Transform(d));
            zone->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT |
                                    btCollisionObject::CF_NO_CONTACT_RESPONSE);
            zone->setActivationState(ISLAND_SLEEPING);
            // Group 4, mask 2, against the cars' group 2, mask 4 | 8. Bullet pairs two objects
            // only when each one's group is in the other's mask, so a car meets a zone, but zone
            // never pairs with zone (4 & 2 is 0), nor car with car (2 & 12 is 0).
            world.addCollisionObject(zone.get(), 4, 2);
            objects.push_back(std::move(zone));
        }
        for (int i = 0; i < 7; ++i) {
            auto car = std::make_unique<btCollisionObject>();
            car->setCollisionShape(car_shape.get());
            car->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT);
            car->setActivationState(DISABLE_DEACTIVATION);
            // The cars have no place on the track yet; the first Step() puts them there before it
            // runs detection.
            world.addCollisionObject(car.get(), 2, 4 | 8);
            cars.push_back(car.get());
            objects.push_back(std::move(car));
        }
    }
    btTransform Transform(float d) const {
        const glm::vec3 p = path.PointAtDistance(d);
        const glm::quat q = path.RotationAtDistance(d);
        // btQuaternion takes w last.
        return btTransform(btQuaternion(q.x, q.y, q.z, q.w), btVector3(p.x, p.y, p.z));
    }
    // Car i trails the first by 15 units per place: the first call moves distance from 500 to
    // 501.2 and puts the seventh car at 411.2.
    void Step() {
        distance += 1.2f;
        for (std::size_t i = 0; i < cars.size(); ++i)
            cars[i]->setWorldTransform(Transform(distance - 15.0f * static_cast<float>(i)));
        world.performDiscreteCollisionDetection();
    }

    const TrackPath& path;
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    // Declared after the three members whose addresses it takes, since members are initialised in
    // order of declaration.
    btCollisionWorld world{&dispatcher, &broadphase, &configuration};
    std::unique_ptr<btCollisionShape> zone_shape;
    std::unique_ptr<btCollisionShape> car_shape;
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    // The cars again, as plain pointers into objects; the index is the place in the train, which
    // Step() uses for the spacing.
    std::vector<btCollisionObject*> cars;
    float distance = 500.0f;
};

void BM_TrainStepVsBareCollision(benchmark::State& state) {
    GameScene game;
    BareScene bare(*game.path);
    // Steps per clock reading, so the cost of reading the clock is spread over 64 of them.
    constexpr int kBatch = 64;
    double game_seconds = 0.0;
    double bare_seconds = 0.0;
    long batches = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        // Both sides run in every iteration, so a change in the machine's speed during the run
        // bears on both.
        for (int i = 0; i < kBatch; ++i)
            game.world.Step();
        const auto t1 = Clock::now();
        for (int i = 0; i < kBatch; ++i)
            bare.Step();
        const auto t2 = Clock::now();
        game_seconds += std::chrono::duration<double>(t1 - t0).count();
        bare_seconds += std::chrono::duration<double>(t2 - t1).count();
        ++batches;
        // Only the game's side is reported as the iteration's time, divided down to one step; the
        // bare side shows up in the counters.
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count() / kBatch);
    }
    const double steps = static_cast<double>(batches) * kBatch;
    // Seconds over steps, in microseconds: 1.28 s over 128,000 steps would be 10.
    state.counters["step_us"] = game_seconds / steps * 1e6;
    state.counters["bare_collision_us"] = bare_seconds / steps * 1e6;
    state.counters["ratio_to_bare_collision"] = game_seconds / bare_seconds;
    // The overlaps standing after the last step, not an average over the run.
    state.counters["overlaps"] = static_cast<double>(game.world.collision().overlaps().size());
}
// A fixed count of batches (128,000 steps of each side, about a second): the time reported per
// iteration is one step's, so a minimum time would ask for hundreds of seconds of batches.
BENCHMARK(BM_TrainStepVsBareCollision)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(2000);

}  // namespace
