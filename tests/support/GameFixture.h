#pragma once

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "ads/AdsManager.h"
#include "game/GameController.h"
#include "junctions/BuyNewRailTriggerSC.h"
#include "junctions/OpenStationContoller.h"
#include "junctions/PovorotController.h"
#include "passengers/PasajirController_SC.h"
#include "passengers/PlaceController.h"
#include "passengers/SpotController.h"
#include "passengers/VagonController.h"
#include "platform/Animator.h"
#include "platform/Button.h"
#include "platform/Camera.h"
#include "platform/Collider.h"
#include "platform/PreferenceStore.h"
#include "platform/SceneObject.h"
#include "platform/Text.h"
#include "platform/TrackPath.h"
#include "platform/World.h"
#include "scene/GameUiBuilder.h"
#include "scene/JunctionBuilder.h"
#include "scene/StationBuilder.h"
#include "scene/TrainBuilder.h"
#include "train/PathMoover.h"
#include "train/PlayerController.h"
#include "train/TrainController.h"

#include "support/BypassLoop.h"
#include "support/LongLoop.h"

namespace loopline::testing {

/// The speeds most tests drive with: a low top speed and no creeping speed, so a test stops
/// the train where it wants.
inline constexpr SpeedSettings kSpeed{0.0f, 0.6f, 0.0f, 0.02f, 0.02f};

/// Train settings with these speeds, the rest as the builder has them.
inline TrainSettings Driving(const SpeedSettings& speed) {
    TrainSettings settings;
    settings.speed = speed;
    return settings;
}

/// A world that holds only what its test asks for. Each `Add` step builds one part with the
/// builder functions the scene loader uses, and first adds what that part stands on when the
/// test has not: a train needs a track, a view needs a train. A test that presses on the ground
/// adds a view; one that buys a junction adds the game, the junction and its purchase point.
struct GameFixture {
    explicit GameFixture(WorldOptions options = {}) : world(std::move(options)) {}
    GameFixture(const GameFixture&) = delete;
    GameFixture& operator=(const GameFixture&) = delete;

    // ---- Growing, in the order the parts stand on each other.

    /// The closed track the train runs on; the long straight loop unless told otherwise.
    TrackPath& AddTrack(std::vector<glm::vec3> points = LongLoop()) {
        path = &BuildTrackPath(world, std::move(points));
        return *path;
    }
    /// The locomotive and its six wagons, without seats.
    TrainParts& AddTrain(const TrainSettings& settings = {}) {
        if (path == nullptr) AddTrack();
        train = BuildTrain(world, *path, settings);
        return train;
    }
    /// The ten seat sets on every wagon.
    void AddSeats(const SeatSettings& seats = {}) {
        if (train.player == nullptr) AddTrain();
        for (SceneObject* container : train.wagon_seats)
            BuildWagonSeats(*container, seats);
    }
    /// The camera on the locomotive and ground under the whole view, so that a press drives.
    Camera& AddView(glm::vec3 ground_center = {600, 0, 300}, glm::vec2 ground_size = {4000, 4000}) {
        if (train.player == nullptr) AddTrain();
        camera = &BuildCamera(world, *train.locomotive);
        train.player->MainCamera = camera;
        BuildGround(world, ground_center, ground_size);
        return *camera;
    }

    StationParts& AddStation(const StationSettings& settings) {
        stations.push_back(BuildStation(world, settings));
        return stations.back();
    }
    /// A station beside the track at `distance`, loaded as the game controller would.
    StationParts& AddStationAt(float distance, std::vector<PlatformSettings> platforms,
                               float zone_length = 40.0f) {
        StationSettings settings;
        settings.position = At(distance);
        settings.rotation = FacingAt(distance);
        settings.zone_size = {8.0f, 6.0f, zone_length};
        settings.platforms = std::move(platforms);
        StationParts& station = AddStation(settings);
        station.station->Loadging();
        return station;
    }
    StopParts AddStopAt(float distance, int type, StopSettings settings = {}) {
        settings.type = type;
        settings.position = At(distance);
        settings.rotation = FacingAt(distance);
        return BuildUnloadingStop(world, settings);
    }
    SceneObject& AddZoneAt(float distance, const std::string& name, const std::string& tag,
                           float length = 20.0f, SceneObject* parent = nullptr) {
        return BuildTriggerZone(world, parent, name, tag, At(distance), {8.0f, 6.0f, length},
                                FacingAt(distance));
    }

    /// The game controller with its advert layer and the whole game UI, wired to the train and
    /// to every station added so far.
    GameUiParts& AddGameUi(const GameUiSettings& settings) {
        if (train.player == nullptr) AddTrain();
        std::vector<SpotController*> spots;
        for (const StationParts& station : stations)
            spots.push_back(station.station);
        ui = BuildGameUi(world, *train.player, spots, settings);
        return ui;
    }
    /// Only the game controller, wired to the train, its start-up left out (its object stays
    /// inactive): the wallet, the haptic gate, the menu and the interstitial request.
    GameController& AddBareGame() {
        if (train.player == nullptr) AddTrain();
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
        locomotive().GC = &gc;
        for (std::size_t k = 0; k < train.wagons.size(); ++k)
            wagon(static_cast<int>(k)).GC = &gc;
        for (SceneObject* passenger : templates.passengers)
            if (passenger != nullptr) passenger->GetComponent<PasajirController_SC>()->GC = &gc;
        bare_game = &gc;
        return gc;
    }
    /// The flying passengers' and money effects' templates, given to every wagon with the
    /// guide's hint: the game UI's when there is one, else a hint object of its own.
    PassengerTemplates& AddPassengers() {
        if (train.player == nullptr) AddTrain();
        templates = BuildPassengerTemplates(world, {}, ui.game);
        if (ui.game != nullptr) {
            hint = ui.hint;
        } else {
            hint = &world.CreateObject("Hint");
            for (int k = 0; k < 4; ++k)
                hint->AddChild("Stage_" + std::to_string(k)).SetActive(k == 0);
        }
        for (std::size_t k = 0; k < train.wagons.size(); ++k)
            WireWagonPassengers(wagon(static_cast<int>(k)), templates, hint);
        return templates;
    }
    /// The wagons as the game controller's start-up leaves them, for tests without one: each
    /// reads its seats, the first `shown` are shown and the last of those is the rearmost.
    void PrepareWagons(int shown) {
        for (std::size_t k = 0; k < train.wagons.size(); ++k) {
            VagonController& vagon = wagon(static_cast<int>(k));
            vagon.Loading();
            vagon.LastVagon = static_cast<int>(k) == shown - 1;
            train.wagons[k]->SetActive(static_cast<int>(k) < shown);
        }
    }

    /// A junction, wired to the game when the fixture has one.
    JunctionParts& AddJunction(const JunctionSettings& settings) {
        const JunctionWiring wiring = ui.game != nullptr
                                          ? JunctionWiring{ui.game, ui.ads, train.player, nullptr}
                                          : JunctionWiring{};
        junctions.push_back(BuildJunction(world, settings, wiring));
        return junctions.back();
    }
    /// The purchase panel of the junction added last.
    JunctionPurchaseParts& AddJunctionPurchase(const JunctionPurchaseSettings& settings) {
        panels.push_back(
            BuildJunctionPurchase(world, settings, *junctions.back().junction, ui.game));
        return panels.back();
    }
    /// The purchase point that shows `station` once bought.
    StationPurchaseParts& AddStationPurchase(const StationPurchaseSettings& settings,
                                             SceneObject& station) {
        station_purchase = BuildStationPurchase(world, settings, train.player, &station);
        return station_purchase;
    }

    // ---- Reading.

    GameController& game() const { return ui.game != nullptr ? *ui.game : *bare_game; }
    AdsManager& ads() const { return *game().ADS_SC; }
    PlayerController& player() const { return *train.player; }
    TrainController& locomotive() const {
        return *train.locomotive->GetComponent<TrainController>();
    }
    VagonController& wagon(int k) const {
        return *train.wagons[static_cast<std::size_t>(k)]->GetComponent<VagonController>();
    }
    PreferenceStore& store() { return world.store(); }
    MemoryPreferenceStore& memory_store() {
        return dynamic_cast<MemoryPreferenceStore&>(world.store());
    }
    const std::string& money_text() const { return ui.money_text->text; }
    bool loading_screen_up() const { return ui.loading_screen->active_self(); }

    float Distance() const { return train.locomotive_mover->DistanceTravelled; }
    bool Standing() const { return player().RealSpeed == -player().MinSpeed; }
    /// Where the locomotive would come to rest if released now.
    float StopPoint() const { return Distance() + player().StopDistance(0); }
    /// Where a thing at `distance` along the track stands, facing the way the train goes.
    glm::vec3 At(float distance) const { return path->PointAtDistance(distance); }
    glm::quat FacingAt(float distance) const { return path->RotationAtDistance(distance); }
    /// The collider's object that the last press hit, if any.
    SceneObject* LastHit() const {
        return player().last_hit() ? &player().last_hit()->collider->object() : nullptr;
    }

    // ---- Acting.

    /// The first tick: every behaviour's start-up, the game controller's included.
    void Start() { world.Tick(); }
    void Ticks(int count) {
        for (int i = 0; i < count; ++i)
            world.Tick();
    }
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
    /// Runs past the loading screen (consent stored) so the haptic gates are open.
    void StartUp() {
        world.RunFor(1.1);
        ASSERT_TRUE(game().Loading);
    }
    void SetMoney(int money) {
        game().Money = static_cast<float>(money);
        game().MoneyToString();
    }

    /// A press and a release on the game view at `press_point`, each with its tick.
    void Press() {
        world.input().PointerPress(press_point);
        world.Tick();
    }
    void Release() {
        world.input().PointerRelease(press_point);
        world.Tick();
    }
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
    /// Drives through without stopping until the locomotive is past `target`.
    void DriveTo(float target) {
        Press();
        while (Distance() < target)
            world.Tick();
    }
    /// Presses and releases over a world point through the camera, as a finger would.
    void TapAt(glm::vec3 point) {
        const std::optional<glm::vec2> screen = camera->WorldToScreenPoint(point);
        ASSERT_TRUE(screen.has_value());
        TapScreen(*screen);
    }
    void TapScreen(glm::vec2 screen) {
        world.input().PointerPress(screen);
        world.Tick();
        throttle_after_press = player().moove_bool();
        world.input().PointerRelease(screen);
        world.Tick();
    }

    World world;
    TrackPath* path = nullptr;
    TrainParts train;
    Camera* camera = nullptr;
    std::deque<StationParts> stations;  ///< a deque keeps the parts of earlier ones in place
    GameUiParts ui;
    GameController* bare_game = nullptr;  ///< set by AddBareGame
    PassengerTemplates templates;
    SceneObject* hint = nullptr;
    std::deque<JunctionParts> junctions;
    std::deque<JunctionPurchaseParts> panels;
    StationPurchaseParts station_purchase;
    /// Where Press and Release touch the game view.
    glm::vec2 press_point{540.0f, 960.0f};
    bool throttle_after_press = false;  ///< the throttle was held right after TapScreen's press
};

/// A wagon's distance behind a locomotive at `locomotive`.
inline float WagonDistance(float locomotive, int k) {
    return locomotive - PathMoover::kFirstGap - PathMoover::kWagonGap * static_cast<float>(k);
}

/// A store that is past the guide and the consent screen.
inline void SeedReturningPlayer(PreferenceStore& store) {
    store.SetInt("Obuch", 1);
    store.SetInt("ConsentAccept", 1);
}

// ---- The set-ups that several suites share, each only a list of growth steps.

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

/// Every level costs 100 times the level and shows the level.
inline UpgradeTables TenLevelTables() {
    UpgradeTables tables;
    for (int level = 1; level <= 10; ++level) {
        tables.Speed_Cost_Box.push_back(100 * level);
        tables.Capacity_Cost_Box.push_back(100 * level);
        tables.Wagons_Cost_Box.push_back(100 * level);
        tables.Speed_Value_Box.push_back(level);
        tables.Capacity_Value_Box.push_back(level);
        tables.Wagons_Value_Box.push_back(level);
    }
    return tables;
}

inline constexpr float kStationAt = 300.0f;  ///< the game scene's loading zone spans 280 to 320
/// Below the cards of the open upgrade menu, so a press there reaches the game view.
inline constexpr glm::vec2 kGameViewPoint{540.0f, 1750.0f};

/// The game as the main scene builds it: the train with its seats and view on the long loop,
/// one station, the game controller with its whole UI, the passengers. Nothing has started
/// until the first tick.
struct GameScene : GameFixture {
    explicit GameScene(WorldOptions options = {}, const GameUiSettings& ui_settings = DefaultUi(),
                       const SeatSettings& seats = {},
                       std::vector<PlatformSettings> platforms = {PlatformSettings{
                           .position = {-6, 0, 0}}})
        : GameFixture(std::move(options)) {
        AddTrain(Driving(kSpeed));
        AddView();
        AddSeats(seats);
        StationSettings station;
        station.position = At(kStationAt);
        station.rotation = FacingAt(kStationAt);
        station.platforms = std::move(platforms);
        AddStation(station);
        AddGameUi(ui_settings);
        AddPassengers();
        press_point = kGameViewPoint;
    }
};

/// The train on the long loop with `wagons` wagons shown, seats and passengers on every wagon,
/// and its view. No game controller unless the test adds one; zones are added by the test.
struct LoopScene : GameFixture {
    explicit LoopScene(int wagons = 2, const SeatSettings& seats = {}, WorldOptions options = {})
        : GameFixture(std::move(options)) {
        AddTrain(Driving(kSpeed));
        AddView();
        AddPassengers();
        AddSeats(seats);
        PrepareWagons(wagons);
    }
};

inline constexpr int kPanelPrice = 150;
inline constexpr int kStationPrice = 150;

/// The whole game on the bypass loop: train, view, two stations, the game controller with its
/// UI, `junction_count` junctions with purchase panels side by side in front of the camera, and
/// a station purchase point that shows a third station.
struct GameWorld : GameFixture {
    explicit GameWorld(WorldOptions options = {}, int junction_count = 1)
        : GameFixture(std::move(options)) {
        AddTrack(BypassLoop());
        TrainSettings at_the_start;
        at_the_start.start_distance = 0.0f;
        AddTrain(at_the_start);
        AddSeats();
        AddView({200, 0, 170}, {600, 600});
        // Inside the loop, clear of the track.
        for (int k = 0; k < 3; ++k) {
            StationSettings settings;
            settings.name = "Station_" + std::to_string(k + 1);
            settings.position = {160.0f + 40.0f * k, 0, 220};
            AddStation(settings);
        }
        // The third station is for sale.
        stations[2].root->SetActive(false);
        GameUiSettings ui_settings;
        ui_settings.tables = TenLevelTables();
        AddGameUi(ui_settings);
        for (int k = 0; k < junction_count; ++k) {
            JunctionSettings junction;
            junction.Index = k + 1;
            junction.position = {300.0f + 10.0f * k, 0, 250};
            junction.Zaderjka = 0.5f;
            AddJunction(junction);
            JunctionPurchaseSettings panel;
            panel.panel_position = {85.0f + 15.0f * k, 0, 115};
            panel.panel_size = {5, 3, 1};
            panel.Cost = kPanelPrice;
            AddJunctionPurchase(panel);
        }
        StationPurchaseSettings station_point;
        station_point.position = {100, 0, 140};
        station_point.Cost = kStationPrice;
        AddStationPurchase(station_point, *stations[2].root);
    }

    glm::vec3 PanelTapPoint(int k = 0) const { return panels[k].tap_target->position(); }
    glm::vec3 StationTapPoint() const {
        return station_purchase.root->position() + glm::vec3(0, 2, 0);
    }
    bool StationBought() const {
        return !station_purchase.root->active_self() &&
               station_purchase.open_object->active_self() &&
               station_purchase.open_mesh->active_self();
    }
    bool JunctionBought(int k = 0) const {
        return junctions[k].junction->BuyBool && !panels[k].panel->object().active_self() &&
               panels[k].strelka->active_self() && !panels[k].zone->active_self();
    }
};

/// Every key of the store with its value, for comparing whole stores.
inline std::vector<std::pair<std::string, PrefValue>> Keys(const PreferenceStore& store) {
    return store.Entries();
}

}  // namespace loopline::testing
