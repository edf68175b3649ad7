#pragma once

#include <array>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace loopline {

class AdsManager;
class Animator;
class BuyNewRailTriggerSC;
class CapsuleCollider;
class CostSC;
class GameController;
class OpenStationContoller;
class PlayerController;
class JunctionLook;
class PovorotController;
class PriceSignLook;
class SceneObject;
class World;
class WorldSprite;

/// A box trigger zone of a junction, in world space.
struct JunctionZoneSettings {
    glm::vec3 position{0.0f};
    glm::vec3 size{8.0f, 6.0f, 6.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

/// How much larger than the model kit's own a purchase point's sign is drawn, so that its
/// price reads on a phone from the game's camera.
inline constexpr float kPurchaseSignScale = 2.0f;
/// Height over a purchase point's ground where its map marker floats, clear above the sign.
inline constexpr float kPurchaseMarkerHeight = 17.0f;
/// How high over the ground a sign says what the money lacks: on its post, under the plate.
inline constexpr float kPurchaseNoteHeight = 5.0f;

/// The game objects a junction talks to.
struct JunctionWiring {
    GameController* GC = nullptr;
    AdsManager* ADS_SC = nullptr;
    PlayerController* PC = nullptr;
    /// The tutorial hint at this junction; when none is given the junction gets its own, under
    /// the marker the purchase hides, so a junction restored at start-up shows no hint.
    SceneObject* ObuchObject = nullptr;
};

struct JunctionSettings {
    std::string name = "Povorot";  ///< the root is named this, "_" and the Index
    glm::vec3 position{0.0f};      ///< the junction's own position, which the side test reads
    /// The track's heading through the switch: the junction's model and its moving rail lie
    /// along it, the mast and the barrier beside the rails.
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    int Index = 1;
    /// As authored; the purchase flips it, so author the "stay on the main line" position.
    bool Polozjenie = false;
    float Zaderjka = 3.0f;
    std::array<float, 8> positions{};  ///< Pos_1 .. Pos_8
    JunctionZoneSettings entry;
    /// One exit zone per route leaving the switch.
    std::vector<JunctionZoneSettings> exits{JunctionZoneSettings{}};
    float tap_radius = 3.0f;  ///< the tap target, a vertical capsule at the junction
    float tap_height = 8.0f;
    /// A point on the branch the junction opens, from the junction's position, and the branch's
    /// heading there: until the purchase a fence stands across the branch at that point, and
    /// the purchase shows a strip of rail along it.
    glm::vec3 branch_offset{0.0f, 0.0f, 6.0f};
    glm::quat branch_rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

struct JunctionParts {
    SceneObject* root = nullptr;  ///< tagged "Povorot"
    PovorotController* junction = nullptr;
    CapsuleCollider* tap_target = nullptr;  ///< disabled until bought
    SceneObject* entry = nullptr;           ///< "Povorot_Trigger_Vhod"
    std::vector<SceneObject*> exits;        ///< "Povorot_Trigger_Exit"
    Animator* points = nullptr;             ///< "Active" follows the switch position
    SceneObject* red_light = nullptr;
    SceneObject* green_light = nullptr;
    Animator* barrier = nullptr;  ///< "Open"
    SceneObject* open_object = nullptr;
    SceneObject* disable_env = nullptr;
    SceneObject* closed_marker = nullptr;  ///< the last child, hidden by the purchase
    SceneObject* hint = nullptr;           ///< the junction's tutorial hint
    JunctionLook* look =
        nullptr;  ///< its lamps, barrier and lit route; the loader gives it the track
};

/// A junction: points, red and green lights, barrier, entry and exit zones, the scenery the
/// purchase shows and hides, and the disabled capsule tap target, wired to the game.
JunctionParts BuildJunction(World& world, const JunctionSettings& settings,
                            const JunctionWiring& wiring);

struct JunctionPurchaseSettings {
    std::string name = "BuyNewRail";  ///< the root is named this, "_" and the junction's Index
    glm::vec3 panel_position{0.0f};   ///< the price panel beside the track
    glm::vec3 panel_size{6.0f, 4.0f, 1.0f};
    JunctionZoneSettings zone;  ///< where the panel rises while the train passes
    int Cost = 100;
};

struct JunctionPurchaseParts {
    SceneObject* root = nullptr;        ///< the tap target's grandparent
    Animator* panel = nullptr;          ///< "Active" raises it; its object is child 0 of the root
    SceneObject* tap_target = nullptr;  ///< tagged "BuyNewRailTriggerPanel"
    CostSC* cost = nullptr;
    Animator* shortfall = nullptr;   ///< on the tap target's child 0: "Active" when money is short
    SceneObject* strelka = nullptr;  ///< shown once bought
    SceneObject* zone = nullptr;     ///< child 5 of the root, tagged "BuyNewRailTrigger"
    BuyNewRailTriggerSC* purchase = nullptr;
    WorldSprite* marker = nullptr;  ///< the map marker under the zone, when the scene has one
    PriceSignLook* sign = nullptr;
};

/// The purchase point of a built junction.
JunctionPurchaseParts BuildJunctionPurchase(World& world, const JunctionPurchaseSettings& settings,
                                            PovorotController& junction, GameController* gc);

struct StationPurchaseSettings {
    std::string name = "NewSpotOpen";  ///< the tap target is named this, "_" and the Index
    glm::vec3 position{0.0f};
    glm::vec3 size{6.0f, 4.0f, 6.0f};
    int Index = 1;
    int Cost = 100;
};

struct StationPurchaseParts {
    SceneObject* root = nullptr;  ///< tagged "NewSpotOpen", the tap target
    OpenStationContoller* purchase = nullptr;
    CostSC* cost = nullptr;
    Animator* shortfall = nullptr;  ///< on child 0: "Active" when the money is short
    SceneObject* open_object = nullptr;
    SceneObject* open_mesh = nullptr;
    WorldSprite* marker = nullptr;  ///< the map marker under the root, when the scene has one
    PriceSignLook* sign = nullptr;
};

/// A station's purchase point. `open_object` and `open_mesh` are what the purchase shows (the
/// station's objects, kept inactive until then); a placeholder root is made for each one left
/// null.
StationPurchaseParts BuildStationPurchase(World& world, const StationPurchaseSettings& settings,
                                          PlayerController* pc, SceneObject* open_object = nullptr,
                                          SceneObject* open_mesh = nullptr);

}  // namespace loopline
