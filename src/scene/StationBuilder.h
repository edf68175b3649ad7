#pragma once

#include <array>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "game/GameController.h"

namespace loopline {

class GameController;
class PasajirController_SC;
class ClosedStopLook;
class PlaceController;
class SceneObject;
class SpotController;
class VagonController;
class VigruzkaController;
class World;

/// Number of passenger types, and so of figures in every slot and seat.
inline constexpr int kPassengerTypes = 5;

/// The flat colour of each passenger type; figures also carry their digit.
glm::vec4 PassengerColor(int type);

/// One platform of a station, in the station's space.
struct PlatformSettings {
    glm::vec3 position{0.0f};
    /// Where a wagon's distance to this platform is measured, in the station's space.
    glm::vec3 measuring_point{0.0f};
    /// Waiting slots per capacity level, each at least the one before.
    std::array<int, kLadderLevels> slots{3, 4, 4, 5, 5, 6, 6, 7, 7, 8};
    float slot_spacing = 2.6f;
    /// An inactive platform is filled at load but neither spawns nor boards.
    bool active = true;
};

struct StationSettings {
    std::string name = "Station";
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    /// The loading zone, in the station's space.
    glm::vec3 zone_position{0.0f};
    glm::vec3 zone_size{8.0f, 6.0f, 40.0f};
    std::vector<PlatformSettings> platforms{PlatformSettings{}};
};

struct StationParts {
    SceneObject* root = nullptr;
    SceneObject* zone = nullptr;  ///< tagged "Zagruzka_Trigger", carries the station
    SpotController* station = nullptr;
    std::vector<PlaceController*> platforms;
    std::vector<SceneObject*> measuring_points;
};

/// A station: its loading zone carrying the SpotController, and platforms whose children 0..9
/// are the capacity layouts, each holding its slots with the five waiting figures.
StationParts BuildStation(World& world, const StationSettings& settings);

struct SeatSettings {
    /// Seats per capacity level, each at least the one before.
    std::array<int, kLadderLevels> seats{2, 3, 4, 5, 6, 7, 8, 9, 10, 12};
    float height = 3.2f;  ///< above the wagon's origin
    /// Along the wagon from one seat to the next. The seats zig-zag between two files, so two
    /// neighbours in a file are twice this apart and the figures, wider than half the deck,
    /// stand clear of each other however full the wagon is.
    float spacing = 0.9f;
    float across = 0.55f;  ///< either file's distance from the wagon's middle line
};

/// A seat set per capacity level, each with its seats and five seated figures, in a wagon's
/// empty seat-set container (TrainParts::wagon_seats). Returns the container.
SceneObject& BuildWagonSeats(SceneObject& container, const SeatSettings& settings = {});

/// The hop and walk numbers of the flying passengers.
struct FlightSettings {
    /// With these three the root arrives and the body lands on the same, tenth step.
    float Speed = 0.1f;
    float MooveSpeed = 0.15f;
    float Start_Speed_Y_Down = 0.5f;
    float Gravity = 0.125f;
    float Zaderjka = 25.0f;
    float DownForse = 0.08f;
    /// The walking target, ahead of the passenger in its own space.
    glm::vec3 forward_offset{0.0f, 0.0f, 10.0f};
    /// Seconds the money effect shows before it removes itself.
    float money_effect_seconds = 1.0f;
};

struct PassengerTemplates {
    SceneObject* root = nullptr;  ///< inactive, so the templates themselves never run
    std::array<SceneObject*, kPassengerTypes> passengers{};  ///< types 1..5
    SceneObject* money = nullptr;
    SceneObject* money_vip = nullptr;
};

/// The five flying passenger templates and the two money effects under one inactive root.
PassengerTemplates BuildPassengerTemplates(World& world, const FlightSettings& settings = {},
                                           GameController* gc = nullptr);

/// Gives a wagon its templates and its hint object.
void WireWagonPassengers(VagonController& wagon, const PassengerTemplates& templates,
                         SceneObject* hint_object = nullptr);

struct StopSettings {
    int type = 1;  ///< the passenger type the stop serves, 1..5
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    /// The unloading zone, in the stop's space.
    glm::vec3 zone_position{0.0f};
    glm::vec3 zone_size{8.0f, 6.0f, 40.0f};
    /// The drop-off places, in the stop's space; each spot row runs along z.
    glm::vec3 place_1{-8.0f, 0.0f, 0.0f};
    glm::vec3 place_2{8.0f, 0.0f, 0.0f};
    int place_1_spots = 3;  ///< at least two
    int place_2_spots = 3;  ///< at least place_1_spots
    float spot_spacing = 2.0f;
};

struct StopParts {
    SceneObject* root = nullptr;  ///< carries the VigruzkaController
    SceneObject* zone = nullptr;  ///< "Vigruzka_Trigger_Type_N", tagged "Vigruzka_Trigger"
    VigruzkaController* stop = nullptr;
    SceneObject* place_1 = nullptr;
    SceneObject* place_2 = nullptr;
    ClosedStopLook* look =
        nullptr;  ///< greys it until its type opens; the loader gives it a platform
};

/// An unloading stop for one passenger type with its two drop-off places.
StopParts BuildUnloadingStop(World& world, const StopSettings& settings);

}  // namespace loopline
