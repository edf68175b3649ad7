#pragma once

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "game/GameController.h"
#include "scene/JunctionBuilder.h"
#include "scene/StationBuilder.h"
#include "scene/TrainBuilder.h"

namespace loopline {

class TrackPath;

/// An entry per level of an upgrade ladder: entry L - 1 belongs to level L.
using LadderTable = std::array<int, kLadderLevels>;

/// The economy's tables: what each ladder level costs and what its card shows.
struct EconomyData {
    LadderTable Speed_Cost_Box{};
    LadderTable Capacity_Cost_Box{};
    LadderTable Wagons_Cost_Box{};
    LadderTable Speed_Value_Box{};
    LadderTable Capacity_Value_Box{};
    LadderTable Wagons_Value_Box{};
};

/// The shop stop's zone.
struct ShopData {
    glm::vec3 position{0.0f};
    glm::vec3 size{8.0f, 6.0f, 40.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

/// A station and, when it is for sale, its purchase point.
struct StationData {
    StationSettings settings;
    std::optional<StationPurchaseSettings> purchase;  ///< the station starts hidden when set
};

/// A junction and its purchase point.
struct JunctionData {
    JunctionSettings settings;
    JunctionPurchaseSettings purchase;
};

/// A piece of scenery: a model that the scene file names, placed, turned and sized.
struct SceneryData {
    std::string model;  ///< a name in SceneData::models
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    float scale = 1.0f;  ///< the same on every axis
};

/// The models the renderer draws the game's own objects with. A scene file may name any of
/// them in "models"; any other name there is a piece of scenery's.
inline constexpr std::array<std::string_view, 14> kModelKinds = {
    "locomotive", "wagon",  "wagon_vip", "passenger", "station",  "shop",           "stop_1",
    "stop_2",     "stop_3", "stop_4",    "stop_5",    "junction", "purchase_point", "track"};

/// Everything a scene file holds, checked against every limit the game puts on scene data.
struct SceneData {
    std::vector<glm::vec3> track;
    /// The loop through `track` as the reader sampled it to check every placement; the builder
    /// copies it rather than sampling the spline again. Absent in data made by hand.
    std::shared_ptr<const TrackPath> track_path;
    TrainSettings train;
    glm::vec3 camera_offset{0.0f, 70.0f, -45.0f};
    float camera_follow_speed = 0.1f;
    /// The point the camera aims at, from the followed locomotive; with the offset it sets the
    /// view's angle.
    glm::vec3 camera_look_at{0.0f};
    float camera_field_of_view = 60.0f;  ///< vertical, degrees
    glm::vec3 ground_center{0.0f};
    glm::vec2 ground_size{1000.0f, 1000.0f};
    SeatSettings seats;
    FlightSettings flight;
    ShopData shop;
    std::vector<StationData> stations;
    std::vector<StopSettings> stops;
    std::vector<JunctionData> junctions;
    EconomyData economy;
    /// Model name to .glb file, the path resolved against the scene file's folder. Empty for a
    /// scene that names no models; the renderer then draws its plain shapes.
    std::map<std::string, std::string> models;
    std::vector<SceneryData> scenery;
};

/// A scene file's content, or the one message that says why it was refused.
struct SceneFileResult {
    std::optional<SceneData> scene;
    /// "FILE: /json/path: what is wrong", empty when the scene is good.
    std::string error;
};

/// Reads and checks a scene from JSON text; `file_name` names it in the message, and its
/// folder is where the model paths start.
SceneFileResult ParseSceneText(std::string_view text, const std::string& file_name);

/// Reads and checks a scene file, and that every model file it names can be read and is a
/// glTF binary file (the text alone cannot tell).
SceneFileResult ReadSceneFile(const std::string& path);

/// The farthest the locomotive can move in one step: the top speed at the last speed level.
float MaxStepTravel(const SpeedSettings& speed);

}  // namespace loopline
