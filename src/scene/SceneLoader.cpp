#include "scene/SceneLoader.h"

#include <cmath>

#include "ads/AdsManager.h"
#include "game/NextGoal.h"
#include "junctions/JunctionLook.h"
#include "passengers/ClosedStopLook.h"
#include "passengers/VagonController.h"
#include "platform/Camera.h"
#include "platform/MeshShape.h"
#include "platform/SceneObject.h"
#include "platform/TrackPath.h"
#include "platform/World.h"
#include "scene/GameUiBuilder.h"
#include "scene/Shapes.h"
#include "train/PlayerController.h"

namespace loopline {
namespace {

constexpr glm::vec4 kShopZoneColor{0.98f, 0.74f, 0.18f, 1.0f};  // gold: where money is spent

void WireWagons(LoadedScene& scene, SceneObject* hint_object) {
    for (SceneObject* wagon : scene.train.wagons)
        if (auto* vagon = wagon->GetComponent<VagonController>())
            WireWagonPassengers(*vagon, scene.templates, hint_object);
}

std::vector<int> Table(const LadderTable& table) {
    return {table.begin(), table.end()};
}

/// The controller and its UI; the map markers come with the purchase points they belong to.
GameUiParts BuildUi(World& world, LoadedScene& scene, const SceneData& data) {
    GameUiSettings settings;
    const EconomyData& e = data.economy;
    settings.tables = {Table(e.Speed_Cost_Box),     Table(e.Capacity_Cost_Box),
                       Table(e.Wagons_Cost_Box),    Table(e.Speed_Value_Box),
                       Table(e.Capacity_Value_Box), Table(e.Wagons_Value_Box)};
    std::vector<SpotController*> stations;
    for (const StationParts& station : scene.stations)
        stations.push_back(station.station);
    return BuildGameUi(world, *scene.train.player, stations, settings);
}

void BuildStations(World& world, LoadedScene& scene, const SceneData& data) {
    for (std::size_t k = 0; k < data.stations.size(); ++k) {
        const StationData& station = data.stations[k];
        StationParts parts = BuildStation(world, station.settings);
        parts.zone->set_name("Zagruzka_" + std::to_string(k + 1));
        if (station.purchase) {
            // A station for sale stays hidden until its purchase point shows it.
            parts.root->SetActive(false);
            StationPurchaseSettings settings = *station.purchase;
            settings.name = "NewSpotOpen";
            scene.station_purchases.push_back(
                BuildStationPurchase(world, settings, scene.train.player, parts.root));
        }
        scene.stations.push_back(parts);
    }
}

/// The branch is the route whose exit zone lies farthest to the side of the line running
/// straight on through the switch; its fence and its strip go to that exit, on the branch.
void PlaceOnBranch(const TrackPath& track, JunctionSettings& settings) {
    if (settings.exits.size() < 2) return;
    const glm::vec3 ahead = settings.rotation * glm::vec3(0.0f, 0.0f, 1.0f);
    const JunctionZoneSettings* branch = nullptr;
    float widest = -1.0f;
    for (const JunctionZoneSettings& exit : settings.exits) {
        const glm::vec3 away = exit.position - settings.position;
        const float side = std::abs(ahead.x * away.z - ahead.z * away.x);
        if (side > widest) {
            widest = side;
            branch = &exit;
        }
    }
    const float at = track.ClosestDistance(branch->position);
    settings.branch_offset = track.PointAtDistance(at) - settings.position;
    settings.branch_rotation = track.RotationAtDistance(at);
}

void BuildJunctions(World& world, LoadedScene& scene, const SceneData& data) {
    for (const JunctionData& junction : data.junctions) {
        JunctionSettings settings = junction.settings;
        settings.name = "Povorot";
        // Every copy of the path through the switch runs the same way there.
        settings.rotation =
            scene.track->RotationAtDistance(scene.track->ClosestDistance(settings.position));
        PlaceOnBranch(*scene.track, settings);
        const JunctionWiring wiring{scene.game, scene.ads, scene.train.player, nullptr};
        JunctionParts parts = BuildJunction(world, settings, wiring);
        parts.look->Track = scene.track;
        JunctionPurchaseSettings purchase = junction.purchase;
        purchase.name = "BuyNewRail";
        JunctionPurchaseParts bought =
            BuildJunctionPurchase(world, purchase, *parts.junction, scene.game);
        const std::string index = std::to_string(settings.Index);
        bought.zone->set_name("BuyNewRailTrigger_" + index);
        bought.tap_target->set_name("BuyNewRailTriggerPanel_" + index);
        scene.junctions.push_back(parts);
        scene.junction_purchases.push_back(bought);
    }
}

/// A marker on every purchase point, stations first, as the point's child: it goes when the
/// point removes itself on purchase or restore.
void BuildMarkers(World& world, LoadedScene& scene, const SceneData& data) {
    // Over the point's sign, so the sign and the price on its plate show under it.
    const glm::vec3 lift{0.0f, kPurchaseMarkerHeight, 0.0f};
    std::size_t k = 0;
    for (const StationData& station : data.stations) {
        if (!station.purchase) continue;
        StationPurchaseParts& point = scene.station_purchases[k++];
        point.marker =
            &AddMapMarker(world, *scene.game,
                          {station.purchase->position + lift, station.purchase->Cost, point.root});
    }
    for (std::size_t j = 0; j < data.junctions.size(); ++j) {
        const JunctionPurchaseSettings& purchase = data.junctions[j].purchase;
        JunctionPurchaseParts& point = scene.junction_purchases[j];
        point.marker = &AddMapMarker(world, *scene.game,
                                     {purchase.panel_position + lift, purchase.Cost, point.zone});
    }
}

/// What to point at after the guide: every purchase point for sale and the shop.
void BuildNextGoal(LoadedScene& scene) {
    if (scene.game == nullptr) return;
    auto& goal = scene.game->object().AddComponent<NextGoal>();
    goal.GC = scene.game;
    goal.Shop = scene.shop;
    for (const StationPurchaseParts& point : scene.station_purchases)
        goal.Signs.push_back(
            {NextGoal::Kind::kStation, point.root, point.cost, point.root, point.marker});
    for (const JunctionPurchaseParts& point : scene.junction_purchases)
        goal.Signs.push_back(
            {NextGoal::Kind::kJunction, point.zone, point.cost, point.tap_target, point.marker});
}

/// Scenery has no collider: a press on a tree goes through to the ground and drives.
SceneObject* BuildScenery(World& world, const std::vector<SceneryData>& scenery) {
    if (scenery.empty()) return nullptr;
    SceneObject& root = world.CreateObject("Scenery");
    for (std::size_t k = 0; k < scenery.size(); ++k) {
        const SceneryData& piece = scenery[k];
        SceneObject& object = root.AddChild("Scenery_" + std::to_string(k + 1));
        object.SetPosition(piece.position);
        object.SetRotation(piece.rotation);
        // A model at its own size times the piece's scale, untinted.
        auto& shape = object.AddComponent<MeshShape>();
        shape.size = glm::vec3(piece.scale);
        shape.model_scale = glm::vec3(piece.scale);
        shape.color = glm::vec4(1.0f);
        shape.model = piece.model;
    }
    return &root;
}

}  // namespace

LoadedScene BuildScene(World& world, const SceneData& data) {
    LoadedScene scene;
    scene.data = data;
    // The reader's path is the same loop when its points are the data's.
    const bool sampled = data.track_path && data.track_path->control_points() == data.track;
    scene.track =
        sampled ? &BuildTrackPath(world, *data.track_path) : &BuildTrackPath(world, data.track);
    // The world's copy is the one that lives on; the scene's data keeps the points only.
    scene.data.track_path.reset();
    scene.train = BuildTrain(world, *scene.track, data.train);
    CameraSettings camera;
    camera.offset = data.camera_offset;
    camera.look_at = data.camera_look_at;
    camera.follow_speed = data.camera_follow_speed;
    camera.field_of_view = data.camera_field_of_view;
    scene.camera = &BuildCamera(world, *scene.train.locomotive, camera);
    scene.train.player->MainCamera = scene.camera;
    scene.ground = &BuildGround(world, data.ground_center, data.ground_size);
    scene.shop = &BuildTriggerZone(world, nullptr, "Shop", "Shop_Trigger", data.shop.position,
                                   data.shop.size, data.shop.rotation);
    AddZoneMark(*scene.shop, data.shop.size, kShopZoneColor);
    AddModelOnly(*scene.shop, "shop").model_offset = {0.0f, -scene.shop->position().y, 0.0f};
    for (SceneObject* seats : scene.train.wagon_seats)
        BuildWagonSeats(*seats, data.seats);
    BuildStations(world, scene, data);
    for (const StopSettings& stop : data.stops) {
        scene.stops.push_back(BuildUnloadingStop(world, stop));
        ClosedStopLook& look = *scene.stops.back().look;
        look.LockPicture = kMarkerLockPicture;
        if (!scene.stations.empty() && !scene.stations.front().platforms.empty())
            look.Platform = scene.stations.front().platforms.front();
    }
    const GameUiParts ui = BuildUi(world, scene, data);
    scene.game = ui.game;
    scene.ads = ui.ads;
    scene.templates = BuildPassengerTemplates(world, data.flight, scene.game);
    WireWagons(scene, ui.hint);
    BuildJunctions(world, scene, data);
    BuildMarkers(world, scene, data);
    BuildNextGoal(scene);
    scene.scenery = BuildScenery(world, data.scenery);
    return scene;
}

std::optional<LoadedScene> LoadScene(World& world, const std::string& path, std::string& error) {
    SceneFileResult file = ReadSceneFile(path);
    if (!file.scene) {
        error = file.error;
        return std::nullopt;
    }
    error.clear();
    return BuildScene(world, *file.scene);
}

}  // namespace loopline
