#pragma once

#include <array>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/Widget.h"

namespace loopline {

class AdsManager;
class Animator;
class Button;
class GameController;
class Image;
class PlayerController;
class SceneObject;
class SpotController;
class Text;
class World;
class WorldSprite;

/// The upgrade ladders' scene tables: entry L - 1 belongs to level L, ten entries each.
struct UpgradeTables {
    std::vector<int> Speed_Cost_Box;
    std::vector<int> Capacity_Cost_Box;
    std::vector<int> Wagons_Cost_Box;
    std::vector<int> Speed_Value_Box;
    std::vector<int> Capacity_Value_Box;
    std::vector<int> Wagons_Value_Box;
};

/// A purchase marker on the map: where it stands and the price it compares with the balance.
struct MapMarkerSettings {
    glm::vec3 position{0.0f};
    int price = 0;
    /// The purchase point it belongs to: as the point's child it goes when the point removes
    /// itself. Without one the marker stands on its own.
    SceneObject* point = nullptr;
};

struct GameUiSettings {
    UpgradeTables tables;
    std::vector<MapMarkerSettings> markers;
};

/// The loading screen's card: one colour edge to edge and the game's title. The browser paints
/// the same card in its first frame, before the scene is built.
struct LoadingCardLook {
    glm::vec4 color;
    const char* title;
    UiRect title_rect;
    float title_size;
};
inline constexpr LoadingCardLook kLoadingCard{
    {0.08f, 0.1f, 0.16f, 1.0f}, "LOOPLINE", {140.0f, 600.0f, 800.0f, 160.0f}, 120.0f};

/// Picture names the renderer knows.
inline constexpr const char* kButtonUsualPicture = "ButtonUsual";
inline constexpr const char* kButtonLockPicture = "ButtonLock";
inline constexpr const char* kMarkerUnlockPicture = "MarkerUnlock";
inline constexpr const char* kMarkerLockPicture = "MarkerLock";

/// One upgrade card's labels (slots 2 and 3 are the wagon card's two faces).
struct CardLabels {
    Text* level = nullptr;
    Text* current_value = nullptr;
    Text* next_value = nullptr;
    Text* cost = nullptr;
    Text* cost_1000 = nullptr;  ///< hidden until a price above 999
};

/// Everything a test or the scene loader needs to reach of the game controller and its UI.
struct GameUiParts {
    SceneObject* root = nullptr;  ///< "GameController", carrying the controller and the ads
    GameController* game = nullptr;
    AdsManager* ads = nullptr;
    SceneObject* canvas = nullptr;  ///< "Canvas", parent of every widget below
    Text* money_text = nullptr;
    SceneObject* settings_menu = nullptr;
    SceneObject* sound_off_button = nullptr;
    SceneObject* sound_on_button = nullptr;
    SceneObject* vibration_off_button = nullptr;
    SceneObject* vibration_on_button = nullptr;
    SceneObject* message_panel = nullptr;
    SceneObject* upgrade_menu = nullptr;       ///< children 0-5: three cards, three full cards
    std::array<Button*, 3> upgrade_buttons{};  ///< "Upgrade_Speed", "_Capacity", "_Wagons"
    std::array<Image*, 3> upgrade_images{};
    std::array<CardLabels, 4> cards{};
    SceneObject* usual_card = nullptr;
    SceneObject* vip_card = nullptr;
    SceneObject* hint = nullptr;  ///< "ObuchObject", children 0-3 the guide's stages
    SceneObject* tutorial_blocker = nullptr;
    SceneObject* guide_button = nullptr;  ///< "BuyButton_Obuch"
    SceneObject* hand = nullptr;  ///< "Hand", the prompt to hold the finger down; a press hides it
    SceneObject* new_type_notice = nullptr;  ///< "NewTypeNotice", the card a new type brings
    SceneObject* loading_screen = nullptr;
    Animator* loading_animator = nullptr;  ///< flag "Active"
    std::vector<WorldSprite*> markers;
};

/// The game controller with its advert layer on one object, and the whole game UI on a canvas:
/// money display, settings panel with its switches, upgrade menu with its cards and buy buttons,
/// the guide's hint, blocker and buy button, the message panel, the hand prompt, the loading and
/// consent screen (built last, so it covers everything), and the map markers. Wires the controller
/// to the player, its wagons and the stations; the wagons get the hint object and the controller.
/// Buttons are named after the operation they call, so a script can click them by name.
GameUiParts BuildGameUi(World& world, PlayerController& player,
                        const std::vector<SpotController*>& stations,
                        const GameUiSettings& settings);

/// One more map marker, "MapMarker_<n>", added to the game's marker and price lists.
WorldSprite& AddMapMarker(World& world, GameController& game, const MapMarkerSettings& marker);

}  // namespace loopline
