#pragma once

#include "support/LongLoop.h"

#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "ads/AdsManager.h"
#include "game/GameController.h"
#include "passengers/PasajirController_SC.h"
#include "passengers/PassengerFixture.h"
#include "passengers/SpotController.h"
#include "passengers/VagonController.h"
#include "platform/TrackPath.h"
#include "platform/World.h"
#include "scene/StationBuilder.h"
#include "scene/TrainBuilder.h"
#include "train/PathMoover.h"
#include "train/PlayerController.h"
#include "train/TrainController.h"

namespace loopline::testing {

/// The train on the long loop with `wagons` wagons shown, seats and templates on every wagon,
/// ground under the view and a camera on the locomotive. Zones are added by the test.
struct LoopScene {
    explicit LoopScene(int wagons = 2, SeatSettings seats = {}, WorldOptions options = {})
        : world(std::move(options)) {
        path = &BuildTrackPath(world, LongLoop());
        TrainSettings settings;
        settings.speed = SpeedSettings{0.0f, 0.6f, 0.0f, 0.02f, 0.02f};
        settings.start_distance = 120.0f;
        train = BuildTrain(world, *path, settings);
        train.player->MainCamera = &BuildCamera(world, *train.locomotive);
        BuildGround(world, {600, 0, 300}, {4000, 4000});
        templates = BuildPassengerTemplates(world);
        hint = &world.CreateObject("Hint");
        for (int k = 0; k < 4; ++k)
            hint->AddChild("Stage_" + std::to_string(k)).SetActive(k == 0);
        for (std::size_t k = 0; k < train.wagons.size(); ++k) {
            BuildWagonSeats(*train.wagons[k], seats);
            VagonController& wagon = Wagon(static_cast<int>(k));
            WireWagonPassengers(wagon, templates, hint);
            wagon.Loading();
            wagon.LastVagon = static_cast<int>(k) == wagons - 1;
            train.wagons[k]->SetActive(static_cast<int>(k) < wagons);
        }
    }

    /// The real game controller, wired to the train, its start-up left out (its object stays
    /// inactive): the wallet, the haptic gate, the menu and the interstitial request.
    GameController& AddGame() {
        SceneObject& holder = world.CreateObject("Game");
        holder.SetActive(false);
        GameController& gc = holder.AddComponent<GameController>();
        gc.PC = train.player;
        gc.ADS_SC = &holder.AddComponent<AdsManager>();
        gc.ADS_SC->GC = &gc;
        gc.Loading = true;
        gc.UpgradeMenu = &world.CreateObject("UpgradeMenu");
        gc.UpgradeMenu->SetActive(false);
        // Past the guide: the menu opens without the guide's first-run step.
        world.store().SetInt("Obuch", 1);
        train.player->GC = &gc;
        Locomotive().GC = &gc;
        for (std::size_t k = 0; k < train.wagons.size(); ++k)
            Wagon(static_cast<int>(k)).GC = &gc;
        for (SceneObject* passenger : templates.passengers)
            passenger->GetComponent<PasajirController_SC>()->GC = &gc;
        return gc;
    }

    VagonController& Wagon(int k) const {
        return *train.wagons[static_cast<std::size_t>(k)]->GetComponent<VagonController>();
    }
    TrainController& Locomotive() const {
        return *train.locomotive->GetComponent<TrainController>();
    }
    PlayerController& Player() const { return *train.player; }
    float Distance() const { return train.locomotive_mover->DistanceTravelled; }
    bool Standing() const { return Player().RealSpeed == -Player().MinSpeed; }

    /// Where a thing at `distance` along the track stands, facing the way the train goes.
    glm::vec3 At(float distance) const { return path->PointAtDistance(distance); }
    glm::quat FacingAt(float distance) const { return path->RotationAtDistance(distance); }

    StationParts AddStation(float distance, std::vector<PlatformSettings> platforms,
                            float zone_length = 40.0f) {
        StationSettings settings;
        settings.position = At(distance);
        settings.rotation = FacingAt(distance);
        settings.zone_size = {8.0f, 6.0f, zone_length};
        settings.platforms = std::move(platforms);
        StationParts station = BuildStation(world, settings);
        station.station->Loadging();
        return station;
    }
    StopParts AddStop(float distance, int type, StopSettings settings = {}) {
        settings.type = type;
        settings.position = At(distance);
        settings.rotation = FacingAt(distance);
        return BuildUnloadingStop(world, settings);
    }
    SceneObject& AddZone(float distance, const std::string& name, const std::string& tag,
                         float length = 20.0f, SceneObject* parent = nullptr) {
        return BuildTriggerZone(world, parent, name, tag, At(distance), {8.0f, 6.0f, length},
                                FacingAt(distance));
    }

    void Press() {
        world.input().PointerPress({540, 960});
        world.Tick();
    }
    void Release() {
        world.input().PointerRelease({540, 960});
        world.Tick();
    }
    /// Where the locomotive would come to rest if released now.
    float StopPoint() const { return Distance() + Player().StopDistance(0); }
    /// Drives and brakes so that the locomotive stands about at `target`, then waits one more
    /// tick so the zones see the standing train.
    void StopAt(float target) {
        Press();
        while (StopPoint() < target)
            world.Tick();
        Release();
        while (!Standing())
            world.Tick();
        world.Tick();
    }
    /// Drives through without stopping until the locomotive is past `target`.
    void DriveTo(float target) {
        Press();
        while (Distance() < target)
            world.Tick();
    }

    World world;
    TrackPath* path = nullptr;
    TrainParts train;
    PassengerTemplates templates;
    SceneObject* hint = nullptr;
};

/// A wagon's distance behind a locomotive at `locomotive`.
inline float WagonDistance(float locomotive, int k) {
    return locomotive - PathMoover::kFirstGap - PathMoover::kWagonGap * static_cast<float>(k);
}

}  // namespace loopline::testing
