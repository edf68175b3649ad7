#pragma once

#include <optional>
#include <string>
#include <vector>

#include "scene/JunctionBuilder.h"
#include "scene/SceneFile.h"
#include "scene/StationBuilder.h"
#include "scene/TrainBuilder.h"

namespace loopline {

class AdsManager;
class Camera;
class GameController;
class SceneObject;
class TrackPath;
class World;

/// Everything the loader built, for the simulator, the tests and the benchmarks to reach.
struct LoadedScene {
    SceneData data;
    TrackPath* track = nullptr;
    TrainParts train;
    Camera* camera = nullptr;
    SceneObject* ground = nullptr;
    SceneObject* shop = nullptr;  ///< "Shop", tagged "Shop_Trigger"
    PassengerTemplates templates;
    std::vector<StationParts> stations;  ///< loading zones "Zagruzka_1", "Zagruzka_2", ...
    /// The purchase points of the stations for sale, "NewSpotOpen_<Index>".
    std::vector<StationPurchaseParts> station_purchases;
    std::vector<StopParts> stops;
    std::vector<JunctionParts> junctions;  ///< "Povorot_<Index>"
    /// Index-aligned with `junctions`: zones "BuyNewRailTrigger_<Index>", panels
    /// "BuyNewRailTriggerPanel_<Index>".
    std::vector<JunctionPurchaseParts> junction_purchases;
    GameController* game = nullptr;  ///< the wallet, levels, menus and guide
    AdsManager* ads = nullptr;
    /// "Scenery", whose children "Scenery_1", ... each carry a MeshShape naming its model;
    /// null without any.
    SceneObject* scenery = nullptr;
};

/// Builds the whole object tree of a checked scene through the builders and wires it.
LoadedScene BuildScene(World& world, const SceneData& data);

/// Reads, checks and builds a scene file; on a bad file the world is left untouched and
/// `error` holds the one message naming the file, the JSON path and the fault.
std::optional<LoadedScene> LoadScene(World& world, const std::string& path, std::string& error);

}  // namespace loopline
