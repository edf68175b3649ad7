#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <glm/glm.hpp>

#include "ads/AdsManager.h"
#include "game/GameController.h"
#include "junctions/BuyNewRailTriggerSC.h"
#include "junctions/JunctionFixture.h"
#include "junctions/OpenStationContoller.h"
#include "passengers/PlaceController.h"
#include "passengers/SpotController.h"
#include "platform/Camera.h"
#include "platform/PreferenceStore.h"
#include "scene/GameUiBuilder.h"
#include "scene/StationBuilder.h"
#include "train/PlayerController.h"

namespace loopline::testing {

/// Passes everything to the real store and keeps the key of every write, so a test can tell
/// that a key was not written again even when the value would be the same.
class WriteLoggingStore final : public PreferenceStore {
  public:
    WriteLoggingStore(std::unique_ptr<PreferenceStore> inner, std::vector<std::string>& writes)
        : inner_(std::move(inner)), writes_(&writes) {}
    bool HasKey(std::string_view key) const override { return inner_->HasKey(key); }
    std::optional<PrefValue> Find(std::string_view key) const override { return inner_->Find(key); }
    void SetInt(std::string_view key, int value) override {
        writes_->emplace_back(key);
        inner_->SetInt(key, value);
    }
    void SetFloat(std::string_view key, float value) override {
        writes_->emplace_back(key);
        inner_->SetFloat(key, value);
    }
    void Save() override { inner_->Save(); }
    std::vector<std::pair<std::string, PrefValue>> Entries() const override {
        return inner_->Entries();
    }

  private:
    std::unique_ptr<PreferenceStore> inner_;
    std::vector<std::string>* writes_;
};

inline constexpr int kPanelPrice = 150;
inline constexpr int kStationPrice = 150;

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

/// The whole game on the bypass loop: train, camera, ground, two stations, the game controller
/// with its UI, `junction_count` junctions with purchase panels side by side in front of the
/// camera, and a station purchase point that shows a third station.
struct GameWorld {
    explicit GameWorld(WorldOptions options = {}, int junction_count = 1)
        : world(std::move(options)) {
        path = &BuildTrackPath(world, BypassLoop());
        TrainSettings train_settings;
        train_settings.start_distance = 0.0f;
        train = BuildTrain(world, *path, train_settings);
        player = train.player;
        for (SceneObject* wagon : train.wagons)
            BuildWagonSeats(*wagon);
        camera = &BuildCamera(world, *train.locomotive);
        player->MainCamera = camera;
        BuildGround(world, {200, 0, 170}, {600, 600});

        // Inside the loop, clear of the track.
        for (int k = 0; k < 3; ++k) {
            StationSettings settings;
            settings.name = "Station_" + std::to_string(k + 1);
            settings.position = {160.0f + 40.0f * k, 0, 220};
            stations.push_back(BuildStation(world, settings));
        }
        // The third station is for sale.
        stations[2].root->SetActive(false);
        std::vector<SpotController*> spots;
        for (const StationParts& station : stations)
            spots.push_back(station.station);
        GameUiSettings ui_settings;
        ui_settings.tables = TenLevelTables();
        ui = BuildGameUi(world, *player, spots, ui_settings);

        for (int k = 0; k < junction_count; ++k) {
            JunctionSettings settings;
            settings.Index = k + 1;
            settings.position = {300.0f + 10.0f * k, 0, 250};
            settings.Zaderjka = 0.5f;
            junctions.push_back(BuildJunction(world, settings, {ui.game, ui.ads, player, nullptr}));
            JunctionPurchaseSettings panel;
            panel.panel_position = {85.0f + 15.0f * k, 0, 115};
            panel.panel_size = {5, 3, 1};
            panel.Cost = kPanelPrice;
            panels.push_back(
                BuildJunctionPurchase(world, panel, *junctions.back().junction, ui.game));
        }
        StationPurchaseSettings station_point;
        station_point.position = {100, 0, 140};
        station_point.Cost = kStationPrice;
        station_purchase = BuildStationPurchase(world, station_point, player, stations[2].root);
    }

    /// Runs past the loading screen (consent stored) so the haptic gates are open.
    void StartUp() {
        world.RunFor(1.1);
        ASSERT_TRUE(ui.game->Loading);
    }
    void SetMoney(int money) {
        ui.game->Money = static_cast<float>(money);
        ui.game->MoneyToString();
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
        throttle_after_press = player->moove_bool();
        world.input().PointerRelease(screen);
        world.Tick();
    }
    glm::vec3 PanelTapPoint(int k = 0) const { return panels[k].tap_target->position(); }
    glm::vec3 StationTapPoint() const {
        return station_purchase.root->position() + glm::vec3(0, 2, 0);
    }
    SceneObject* LastHit() const {
        return player->last_hit() ? &player->last_hit()->collider->object() : nullptr;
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

    World world;
    TrackPath* path = nullptr;
    TrainParts train;
    PlayerController* player = nullptr;
    Camera* camera = nullptr;
    std::vector<StationParts> stations;
    GameUiParts ui;
    std::vector<JunctionParts> junctions;
    std::vector<JunctionPurchaseParts> panels;
    StationPurchaseParts station_purchase;
    bool throttle_after_press = false;  ///< the throttle was held right after the press
};

/// A store that is past the guide and the consent screen.
inline void SeedReturningPlayer(PreferenceStore& store) {
    store.SetInt("Obuch", 1);
    store.SetInt("ConsentAccept", 1);
}

}  // namespace loopline::testing
