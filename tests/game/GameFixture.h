#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <glm/glm.hpp>

#include "ads/AdsManager.h"
#include "game/GameController.h"
#include "passengers/PlaceController.h"
#include "passengers/SpotController.h"
#include "passengers/VagonController.h"
#include "platform/Button.h"
#include "platform/PreferenceStore.h"
#include "platform/SceneObject.h"
#include "platform/Text.h"
#include "platform/TrackPath.h"
#include "platform/World.h"
#include "scene/GameUiBuilder.h"
#include "scene/StationBuilder.h"
#include "scene/TrainBuilder.h"
#include "train/PathMoover.h"
#include "train/PlayerController.h"

#include "support/LongLoop.h"

namespace loopline::game_testing {

/// Prices with a 999 and a 1,000 in them, so the cards show both price labels.
inline UpgradeTables Tables() {
    UpgradeTables tables;
    tables.Speed_Cost_Box = {50, 120, 300, 600, 999, 1000, 2500, 4000, 8000, 20000};
    tables.Capacity_Cost_Box = {100, 200, 400, 800, 1200, 1600, 2400, 3200, 6400, 12800};
    tables.Wagons_Cost_Box = {150, 300, 600, 900, 1500, 3000, 4500, 6000, 9000, 15000};
    tables.Speed_Value_Box = {10, 12, 14, 16, 18, 20, 22, 24, 26, 28};
    tables.Capacity_Value_Box = {2, 3, 4, 5, 6, 7, 8, 9, 10, 12};
    tables.Wagons_Value_Box = {2, 3, 4, 5, 6, 1, 2, 3, 4, 5};
    return tables;
}

inline GameUiSettings DefaultUi() {
    GameUiSettings settings;
    settings.tables = Tables();
    settings.markers = {MapMarkerSettings{{200, 0, 150}, 500},
                        MapMarkerSettings{{400, 0, 150}, 80}};
    return settings;
}

inline constexpr float kStationAt = 300.0f;  ///< the station's loading zone spans 280 to 320
inline constexpr SpeedSettings kSpeed{0.0f, 0.6f, 0.0f, 0.02f, 0.02f};
/// Below the cards of the open upgrade menu, so a press there reaches the game view.
inline constexpr glm::vec2 kGameViewPoint{540.0f, 1750.0f};

/// The game as the main scene builds it: train, camera and ground, one station, the game
/// controller with its whole UI. Nothing has started until the first tick.
struct GameScene {
    explicit GameScene(WorldOptions options = {}, GameUiSettings ui_settings = DefaultUi(),
                       SeatSettings seats = {},
                       std::vector<PlatformSettings> platforms = {PlatformSettings{
                           .position = {-6, 0, 0}}})
        : world(std::move(options)) {
        path = &BuildTrackPath(world, LongLoop());
        TrainSettings train_settings;
        train_settings.speed = kSpeed;
        train = BuildTrain(world, *path, train_settings);
        train.player->MainCamera = &BuildCamera(world, *train.locomotive);
        BuildGround(world, {600, 0, 300}, {4000, 4000});
        for (SceneObject* wagon : train.wagons)
            BuildWagonSeats(*wagon, seats);
        StationSettings station_settings;
        station_settings.position = path->PointAtDistance(kStationAt);
        station_settings.rotation = path->RotationAtDistance(kStationAt);
        station_settings.platforms = std::move(platforms);
        station = BuildStation(world, station_settings);
        ui = BuildGameUi(world, *train.player, {station.station}, ui_settings);
        templates = BuildPassengerTemplates(world, {}, ui.game);
        for (SceneObject* wagon : train.wagons)
            WireWagonPassengers(*wagon->GetComponent<VagonController>(), templates, ui.hint);
    }

    GameController& game() const { return *ui.game; }
    AdsManager& ads() const { return *ui.ads; }
    PlayerController& player() const { return *train.player; }
    VagonController& wagon(int k) const {
        return *train.wagons[static_cast<std::size_t>(k)]->GetComponent<VagonController>();
    }
    PreferenceStore& store() { return world.store(); }
    MemoryPreferenceStore& memory_store() {
        return dynamic_cast<MemoryPreferenceStore&>(world.store());
    }

    /// The first tick: every behaviour's start-up, the game controller's included.
    void Start() { world.Tick(); }
    /// Clicks the button object of this name as a finger would; false if it could not be.
    bool Click(const std::string& name) {
        SceneObject* object = world.Find(name);
        if (object == nullptr || object->GetComponent<Button>() == nullptr) {
            ADD_FAILURE() << "no button " << name;
            return false;
        }
        return world.Click(*object->GetComponent<Button>());
    }
    /// Start-up with consent given on the consent screen, then the second the screen needs.
    void StartAndAccept() {
        Start();
        Click("AgreementOn");
        world.RunFor(1.0);
    }
    void Ticks(int count) {
        for (int i = 0; i < count; ++i)
            world.Tick();
    }
    const std::string& money_text() const { return ui.money_text->text; }
    bool loading_screen_up() const { return ui.loading_screen->active_self(); }

    void Press() {
        world.input().PointerPress(kGameViewPoint);
        world.Tick();
    }
    void Release() {
        world.input().PointerRelease(kGameViewPoint);
        world.Tick();
    }
    float Distance() const { return train.locomotive_mover->DistanceTravelled; }
    bool Standing() const { return player().RealSpeed == -player().MinSpeed; }
    /// Where the locomotive would come to rest if released now.
    float StopPoint() const { return Distance() + player().StopDistance(0); }
    /// Drives and brakes so that the locomotive stands about at `target`, then one more tick so
    /// the zones see the standing train.
    void StopAt(float target) {
        Press();
        while (StopPoint() < target)
            world.Tick();
        Release();
        while (!Standing())
            world.Tick();
        world.Tick();
    }

    World world;
    TrackPath* path = nullptr;
    TrainParts train;
    StationParts station;
    GameUiParts ui;
    PassengerTemplates templates;
};

/// Every key of the store with its value, for comparing whole stores.
inline std::vector<std::pair<std::string, PrefValue>> Keys(const PreferenceStore& store) {
    return store.Entries();
}

}  // namespace loopline::game_testing
