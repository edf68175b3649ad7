#include "scene/GameUiBuilder.h"

#include "ads/AdsManager.h"
#include "game/GameController.h"
#include "game/NewTypeNotice.h"
#include "game/NumberFormat.h"
#include "passengers/SpotController.h"
#include "passengers/VagonController.h"
#include "platform/Animator.h"
#include "platform/Button.h"
#include "platform/Image.h"
#include "platform/SceneObject.h"
#include "platform/Text.h"
#include "platform/World.h"
#include "platform/WorldSprite.h"
#include "train/PlayerController.h"
#include "train/TrainController.h"

namespace loopline {

namespace {

constexpr UiRect kFullScreen{0.0f, 0.0f, kReferenceCanvas.x, kReferenceCanvas.y};
constexpr float kCardX = 90.0f;
constexpr float kCardWidth = 900.0f;
constexpr float kCardHeight = 300.0f;
constexpr float kFirstCardY = 560.0f;
constexpr float kCardGap = 330.0f;
constexpr glm::vec4 kPanelColor{0.12f, 0.14f, 0.2f, 0.92f};
constexpr glm::vec4 kCardColor{0.22f, 0.26f, 0.36f, 1.0f};
constexpr glm::vec4 kVipColor{0.55f, 0.42f, 0.12f, 1.0f};
constexpr glm::vec4 kMutedText{0.72f, 0.76f, 0.86f, 1.0f};
constexpr glm::vec4 kNextValueColor{0.55f, 0.95f, 0.55f, 1.0f};

Text& AddText(SceneObject& parent, const std::string& name, const std::string& text, UiRect rect,
              float font_size = 48.0f) {
    auto& label = parent.AddChild(name).AddComponent<Text>();
    label.text = text;
    label.rect = rect;
    label.font_size = font_size;
    return label;
}

Image& AddPanel(SceneObject& object, const std::string& picture, UiRect rect, glm::vec4 color,
                bool blocks_pointer) {
    auto& image = object.AddComponent<Image>();
    image.picture = picture;
    image.rect = rect;
    image.color = color;
    image.blocks_pointer = blocks_pointer;
    return image;
}

/// How a button looks: its picture and the colour of its caption.
struct ButtonLook {
    std::string picture = kButtonUsualPicture;
    glm::vec4 caption_color{1.0f};
};

/// A button named after what it calls, with its picture and a caption.
Button& AddButton(SceneObject& parent, const std::string& name, const std::string& caption,
                  UiRect rect, std::vector<ButtonAction> actions, const ButtonLook& look = {}) {
    SceneObject& object = parent.AddChild(name);
    AddPanel(object, look.picture, rect, glm::vec4(1.0f), false);
    auto& button = object.AddComponent<Button>();
    button.rect = rect;
    button.on_click = std::move(actions);
    AddText(object, "Caption", caption, rect, 46.0f).color = look.caption_color;
    return button;
}

/// A round button that shows only its pictogram, for closing and the settings.
Button& AddIconButton(SceneObject& parent, const std::string& name, const std::string& picture,
                      UiRect rect, std::vector<ButtonAction> actions) {
    SceneObject& object = parent.AddChild(name);
    AddPanel(object, picture, rect, glm::vec4(1.0f), false);
    auto& button = object.AddComponent<Button>();
    button.rect = rect;
    button.on_click = std::move(actions);
    return button;
}

ButtonAction Call(SceneObject& target, const std::string& operation, std::string argument = {}) {
    return ButtonAction{&target, operation, std::move(argument)};
}

/// The picture of each ladder's icon, by ladder name.
std::string LadderIcon(const std::string& ladder) {
    return "Icon" + ladder;
}

/// A card's icon and title, side by side at its top left.
void AddCardHead(SceneObject& card, UiRect rect, const std::string& title,
                 const std::string& ladder) {
    AddPanel(card.AddChild("Icon"), LadderIcon(ladder),
             {rect.x + 40.0f, rect.y + 40.0f, 130.0f, 130.0f}, glm::vec4(1.0f), false);
    AddText(card, "Title", title, {rect.x + 200.0f, rect.y + 25.0f, 330.0f, 70.0f}, 52.0f);
}

UiRect CardRect(int card) {
    return UiRect{kCardX, kFirstCardY + kCardGap * static_cast<float>(card), kCardWidth,
                  kCardHeight};
}

/// The labels of one card slot, laid out inside the card's rect.
CardLabels AddCardLabels(SceneObject& parent, UiRect card) {
    const float x = card.x;
    const float y = card.y;
    CardLabels labels;
    labels.level =
        &AddText(parent, "LvlText", "LVL 1", {x + 200.0f, y + 100.0f, 330.0f, 50.0f}, 40.0f);
    labels.level->color = kMutedText;
    labels.current_value =
        &AddText(parent, "CurrentValue", "-", {x + 200.0f, y + 170.0f, 130.0f, 80.0f}, 56.0f);
    AddPanel(parent.AddChild("Arrow"), "IconArrow", {x + 340.0f, y + 190.0f, 40.0f, 40.0f},
             glm::vec4(1.0f), false);
    labels.next_value =
        &AddText(parent, "NextValue", "-", {x + 390.0f, y + 170.0f, 130.0f, 80.0f}, 56.0f);
    labels.next_value->color = kNextValueColor;
    const UiRect price{x + 560.0f, y + 205.0f, 300.0f, 60.0f};
    labels.cost = &AddText(parent, "CostText", "0", price, 46.0f);
    labels.cost_1000 = &AddText(parent, "CostText_1000", "0.0K", price, 46.0f);
    labels.cost_1000->object().SetActive(false);
    return labels;
}

/// A card with its title, its buy button bound to the purchase, and (for all but the wagon
/// card, whose faces carry their own) its labels.
SceneObject& AddCard(SceneObject& menu, const std::string& name, const std::string& title, int card,
                     GameController& game, const std::string& ladder, GameUiParts& parts) {
    SceneObject& object = menu.AddChild(name);
    const UiRect rect = CardRect(card);
    AddPanel(object, "Card", rect, kCardColor, true);
    AddCardHead(object, rect, title, ladder);
    Button& buy = AddButton(object, "Upgrade_" + ladder, "UPGRADE",
                            {rect.x + 560.0f, rect.y + 50.0f, 300.0f, 144.0f},
                            {Call(game.object(), "UpgradeVoid", ladder)});
    parts.upgrade_buttons[static_cast<std::size_t>(card)] = &buy;
    parts.upgrade_images[static_cast<std::size_t>(card)] = buy.object().GetComponent<Image>();
    return object;
}

void AddFullCard(SceneObject& menu, const std::string& name, const std::string& title, int card,
                 const std::string& ladder) {
    SceneObject& object = menu.AddChild(name);
    const UiRect rect = CardRect(card);
    AddPanel(object, "CardFull", rect, kCardColor, true);
    AddCardHead(object, rect, title, ladder);
    AddPanel(object.AddChild("Star"), "IconStar", {rect.x + 590.0f, rect.y + 95.0f, 110.0f, 110.0f},
             glm::vec4(1.0f), false);
    AddText(object, "Max", "MAX", {rect.x + 700.0f, rect.y + 100.0f, 170.0f, 100.0f}, 64.0f)
        .color = {1.0f, 0.84f, 0.3f, 1.0f};
    object.SetActive(false);
}

void BuildUpgradeMenu(SceneObject& canvas, GameController& game, GameUiParts& parts) {
    SceneObject& menu = canvas.AddChild("UpgradeMenu");
    // Only the cards take presses: a tap beside them still reaches the game view and starts the
    // train, which closes the menu.
    AddPanel(menu, "Panel", {60.0f, 420.0f, 960.0f, 1130.0f}, kPanelColor, false);
    parts.upgrade_menu = &menu;

    SceneObject& speed = AddCard(menu, "SpeedCard", "SPEED", 0, game, "Speed", parts);
    parts.cards[0] = AddCardLabels(speed, CardRect(0));
    SceneObject& capacity = AddCard(menu, "CapacityCard", "CAPACITY", 1, game, "Capacity", parts);
    parts.cards[1] = AddCardLabels(capacity, CardRect(1));
    SceneObject& wagons = AddCard(menu, "WagonsCard", "WAGONS", 2, game, "Wagons", parts);
    SceneObject& usual = wagons.AddChild("UsualCard");
    parts.cards[2] = AddCardLabels(usual, CardRect(2));
    SceneObject& vip = wagons.AddChild("VipCard");
    AddText(vip, "VipTitle", "VIP", {kCardX + 40.0f, CardRect(2).y + 200.0f, 130.0f, 60.0f}).color =
        kVipColor * 1.6f;
    parts.cards[3] = AddCardLabels(vip, CardRect(2));
    // The face first shows at wagon level 5, which makes the first wagon VIP, and keeps this
    // text until level 6 writes the count.
    parts.cards[3].current_value->text = "1";
    vip.SetActive(false);
    parts.usual_card = &usual;
    parts.vip_card = &vip;

    AddFullCard(menu, "SpeedFullCard", "SPEED", 0, "Speed");
    AddFullCard(menu, "CapacityFullCard", "CAPACITY", 1, "Capacity");
    AddFullCard(menu, "WagonsFullCard", "WAGONS", 2, "Wagons");
    // After the six cards, so their child indices stay those the game reaches them by.
    AddText(menu, "Title", "UPGRADES", {90.0f, 450.0f, 600.0f, 80.0f}, 64.0f);
    AddIconButton(menu, "CloseUpgradeMenu", "CloseButton", {866.0f, 408.0f, 144.0f, 144.0f},
                  {Call(game.object(), "CloseUpgradeMenu")});
    menu.SetActive(false);
}

/// A settings switch: green with its knob right while on, grey with it left while off.
SceneObject& AddToggle(SceneObject& menu, const std::string& name, const std::string& caption,
                       bool on, UiRect rect, std::vector<ButtonAction> actions) {
    Button& button = AddButton(menu, name, caption, rect, std::move(actions));
    button.object().GetComponent<Image>()->picture = on ? "ToggleOn" : "ToggleOff";
    return button.object();
}

void BuildSettings(SceneObject& canvas, GameController& game, GameUiParts& parts) {
    SceneObject& gc = game.object();
    AddIconButton(canvas, "SettingsOpen", "SettingsGear", {906.0f, 38.0f, 144.0f, 144.0f},
                  {Call(gc, "SettingsOpen")});
    SceneObject& menu = canvas.AddChild("SettingsMenu");
    AddPanel(menu, "Panel", {140.0f, 560.0f, 800.0f, 800.0f}, kPanelColor, true);
    AddText(menu, "Title", "SETTINGS", {180.0f, 590.0f, 600.0f, 80.0f}, 64.0f);
    AddIconButton(menu, "SettingsClose", "CloseButton", {786.0f, 570.0f, 144.0f, 144.0f},
                  {Call(gc, "SettingsClose")});
    // Each switch-on control lies beneath its off-control, which hides while the setting is off.
    const UiRect sound{240.0f, 715.0f, 600.0f, 144.0f};
    parts.sound_on_button =
        &AddToggle(menu, "SoundOn", "SOUND: OFF", false, sound, {Call(gc, "SoundOn")});
    parts.sound_off_button =
        &AddToggle(menu, "SoundOff", "SOUND: ON", true, sound, {Call(gc, "SoundOff")});
    const UiRect vibration{240.0f, 895.0f, 600.0f, 144.0f};
    parts.vibration_on_button = &AddToggle(menu, "VibrationOn", "VIBRATION: OFF", false, vibration,
                                           {Call(gc, "VibrationOn")});
    parts.vibration_off_button = &AddToggle(menu, "VibrationOff", "VIBRATION: ON", true, vibration,
                                            {Call(gc, "VibrationOff")});
    // Withdrawing consent is no everyday switch: a quiet outlined button under the others.
    AddButton(menu, "AgreementOff", "WITHDRAW CONSENT", {240.0f, 1130.0f, 600.0f, 144.0f},
              {Call(gc, "AgreementOff")}, {"ButtonSecondary", kMutedText});
    menu.SetActive(false);
    parts.settings_menu = &menu;
}

/// Entry `index` of a scene table as the card shows it, or "-" where the table is too short.
std::string TableText(const std::vector<int>& table, std::size_t index) {
    return index < table.size() ? std::to_string(table[index]) : "-";
}

/// The capacity card as it stands before its first purchase, for the guide's menu step, which
/// hides the real card: the guide's button sits on it where the card's own button would be.
void AddGuideCard(SceneObject& guide, const UpgradeTables& tables) {
    SceneObject& face = guide.AddChild("GuideCard");
    const UiRect rect = CardRect(1);
    AddPanel(face, "Card", rect, kCardColor, false);
    AddCardHead(face, rect, "CAPACITY", "Capacity");
    const CardLabels labels = AddCardLabels(face, rect);
    labels.current_value->text = TableText(tables.Capacity_Value_Box, 0);
    labels.next_value->text = TableText(tables.Capacity_Value_Box, 1);
    const int price = tables.Capacity_Cost_Box.empty() ? 0 : tables.Capacity_Cost_Box[0];
    if (price > 999) {
        labels.cost_1000->text = FormatFixed(price / 1000.0, 1) + "K";
        labels.cost_1000->object().SetActive(true);
        labels.cost->object().SetActive(false);
    } else {
        labels.cost->text = std::to_string(price);
    }
}

void BuildTutorial(SceneObject& canvas, GameController& game, const UpgradeTables& tables,
                   GameUiParts& parts) {
    SceneObject& blocker = canvas.AddChild("UI_Obuch_Blocker");
    AddPanel(blocker, "Blocker", kFullScreen, glm::vec4(0.0f, 0.0f, 0.0f, 0.35f), true);
    blocker.SetActive(false);
    parts.tutorial_blocker = &blocker;

    SceneObject& hint = canvas.AddChild("ObuchObject");
    const char* stages[] = {
        "Stop at the station to board passengers",
        "Carry them to the stop of their number",
        "Stop in the shop to upgrade",
        "Buy more seats",
    };
    for (int k = 0; k < 4; ++k) {
        SceneObject& stage = hint.AddChild("ObuchStage_" + std::to_string(k));
        AddPanel(stage, "Hint", {90.0f, 220.0f, 900.0f, 160.0f}, kPanelColor, false);
        AddText(stage, "HintText", stages[k], {120.0f, 250.0f, 840.0f, 100.0f});
        stage.SetActive(k == 0);
    }
    hint.SetActive(false);
    parts.hint = &hint;

    // Over the blocker, on the capacity card's buy button. Once the first capacity level is
    // bought the guide has nothing left to say, so the button also takes itself and the hint away.
    const UiRect capacity_buy{CardRect(1).x + 560.0f, CardRect(1).y + 50.0f, 300.0f, 144.0f};
    SceneObject& guide = canvas.AddChild("BuyButton_Obuch");
    auto& buy = guide.AddComponent<Button>();
    buy.rect = capacity_buy;
    buy.on_click = {Call(game.object(), "UpgradeVoid", "Capacity"),
                    ButtonAction{&guide, "SetActive", "false"},
                    ButtonAction{&hint, "SetActive", "false"}};
    // The card face, then the button's own face over it, then the hand pointing at it.
    AddGuideCard(guide, tables);
    SceneObject& look = guide.AddChild("Face");
    AddPanel(look, kButtonUsualPicture, capacity_buy, glm::vec4(1.0f), false);
    AddText(look, "Caption", "UPGRADE", capacity_buy, 46.0f);
    // From the right, where the card leaves room: left of the button are the card's labels.
    AddPanel(guide.AddChild("GuideHand"), "HandLeft",
             {capacity_buy.x + capacity_buy.width, capacity_buy.y + 7.0f, 130.0f, 130.0f},
             glm::vec4(1.0f), false);
    guide.SetActive(false);
    parts.guide_button = &guide;
}

void BuildLoadingScreen(SceneObject& canvas, GameController& game, GameUiParts& parts) {
    SceneObject& screen = canvas.AddChild("LoadingScreen");
    AddPanel(screen, "Loading", kFullScreen, kLoadingCard.color, true);
    auto& animator = screen.AddComponent<Animator>();
    animator.clips.push_back(AnimatorClip{"Loading", "Active", true, 1.0f, ""});
    AddText(screen, "Title", kLoadingCard.title, kLoadingCard.title_rect, kLoadingCard.title_size);
    // The consent look: shown, and clickable, only while the loading animation is not playing.
    SceneObject& consent = screen.AddChild("Consent");
    AddText(consent, "ConsentText", "We use your data as our privacy policy says.",
            {140.0f, 1100.0f, 800.0f, 120.0f}, 40.0f);
    AddButton(consent, "AgreementOn", "ACCEPT", {240.0f, 1300.0f, 600.0f, 160.0f},
              {Call(game.object(), "AgreementOn")});
    AddButton(consent, "PrivacyPolicy", "PRIVACY POLICY", {240.0f, 1490.0f, 600.0f, 144.0f},
              {Call(game.object(), "PrivacyPolicy")})
        .object()
        .GetComponent<Image>()
        ->picture = "ButtonSecondary";
    animator.shown_objects.push_back(AnimatorShownObject{"Active", false, &consent});
    parts.loading_screen = &screen;
    parts.loading_animator = &animator;
}

void BuildMarkers(World& world, const std::vector<MapMarkerSettings>& markers, GameUiParts& parts) {
    for (const MapMarkerSettings& marker : markers)
        parts.markers.push_back(&AddMapMarker(world, *parts.game, marker));
}

void WireGame(GameController& game, PlayerController& player,
              const std::vector<SpotController*>& stations, const GameUiSettings& settings,
              const GameUiParts& parts) {
    game.PC = &player;
    game.MessagePanel = parts.message_panel;
    game.SettingsMenu = parts.settings_menu;
    game.Sound_Off_Button = parts.sound_off_button;
    game.Vibration_Off_Button = parts.vibration_off_button;
    game.LoadingMenu = parts.loading_animator;
    game.MoneyText = parts.money_text;
    game.ObuchObject = parts.hint;
    game.UI_Obuch_Blocker = parts.tutorial_blocker;
    game.BuyButton_Obuch = parts.guide_button;
    game.UpgradeButtons_Image.assign(parts.upgrade_images.begin(), parts.upgrade_images.end());
    game.UpgradeButtons_Buttons.assign(parts.upgrade_buttons.begin(), parts.upgrade_buttons.end());
    game.UsualButtonSpite_Upgrade = kButtonUsualPicture;
    game.LockButtonSpite_Upgrade = kButtonLockPicture;
    for (const CardLabels& card : parts.cards) {
        game.UpgradeLvlText_Box.push_back(card.level);
        game.Curent_Value_Text_Box.push_back(card.current_value);
        game.Next_Value_Text_Box.push_back(card.next_value);
        game.Upgrade_Cost_Text_Box.push_back(card.cost);
        game.Upgrade_Cost_Text_Box_1000.push_back(card.cost_1000);
    }
    game.UsualCard = parts.usual_card;
    game.VipCard = parts.vip_card;
    const UpgradeTables& tables = settings.tables;
    game.Speed_Value_Box = tables.Speed_Value_Box;
    game.Capacity_Value_Box = tables.Capacity_Value_Box;
    game.Wagons_Value_Box = tables.Wagons_Value_Box;
    game.Speed_Cost_Box = tables.Speed_Cost_Box;
    game.Capacity_Cost_Box = tables.Capacity_Cost_Box;
    game.Wagons_Cost_Box = tables.Wagons_Cost_Box;
    game.SpotControllerBox = stations;
    game.MapButton_Unlock_Sprite = kMarkerUnlockPicture;
    game.MapButton_Lock_Sprite = kMarkerLockPicture;
    game.UpgradeMenu = parts.upgrade_menu;

    player.GC = &game;
    player.Hand = parts.hand;
    for (VagonController* wagon : player.VagonBox) {
        wagon->GC = &game;
        wagon->ObuchObject = parts.hint;
        if (wagon->TC != nullptr) wagon->TC->GC = &game;
    }
}

/// The first prompt of a run: a hand pressing the view, gone with the first press of any kind.
/// It takes no presses itself, so the press that hides it also drives.
void BuildHand(SceneObject& canvas, GameUiParts& parts) {
    SceneObject& hand = canvas.AddChild("Hand");
    AddPanel(hand, "Hand", {440.0f, 1380.0f, 200.0f, 200.0f}, glm::vec4(1.0f), false);
    AddText(hand, "Caption", "HOLD TO DRIVE", {290.0f, 1600.0f, 500.0f, 80.0f}, 56.0f);
    parts.hand = &hand;
}

/// The card that names a new passenger type when a junction opens it: the guide's card, low in
/// the view, so it covers neither the guide's card nor the fork ahead that it speaks of.
void BuildNewTypeNotice(SceneObject& canvas, GameController& game,
                        const std::vector<SpotController*>& stations, GameUiParts& parts) {
    SceneObject& card = canvas.AddChild("NewTypeNotice");
    AddPanel(card, "Hint", {90.0f, 1500.0f, 900.0f, 160.0f}, kPanelColor, false);
    Text& text = AddText(card, "NoticeText", "", {120.0f, 1530.0f, 840.0f, 100.0f});
    card.SetActive(false);
    parts.new_type_notice = &card;
    auto& notice = game.object().AddComponent<NewTypeNotice>();
    notice.Card = &card;
    notice.CardText = &text;
    if (!stations.empty() && stations.front() != nullptr && !stations.front()->PlacecBox.empty())
        notice.Platform = stations.front()->PlacecBox.front();
    // The names of the colours PassengerColor gives the types' shirts and stops.
    notice.TypeNames = {"orange", "blue", "green", "purple", "black"};
}

}  // namespace

GameUiParts BuildGameUi(World& world, PlayerController& player,
                        const std::vector<SpotController*>& stations,
                        const GameUiSettings& settings) {
    GameUiParts parts;
    parts.root = &world.CreateObject("GameController");
    parts.game = &parts.root->AddComponent<GameController>();
    parts.ads = &parts.root->AddComponent<AdsManager>();
    parts.ads->reward_ad_placement = "shop";
    parts.game->ADS_SC = parts.ads;

    SceneObject& canvas = world.CreateObject("Canvas");
    parts.canvas = &canvas;
    SceneObject& money = canvas.AddChild("Money");
    AddPanel(money, "MoneyPanel", {340.0f, 50.0f, 400.0f, 120.0f}, kPanelColor, true);
    parts.money_text = &AddText(money, "MoneyText", "0", {380.0f, 60.0f, 320.0f, 100.0f}, 72.0f);

    BuildUpgradeMenu(canvas, *parts.game, parts);
    BuildSettings(canvas, *parts.game, parts);

    SceneObject& message = canvas.AddChild("MessagePanel");
    AddPanel(message, "Panel", {140.0f, 800.0f, 800.0f, 320.0f}, kPanelColor, true);
    parts.game->MessageText =
        &AddText(message, "MessageText", "", {180.0f, 840.0f, 720.0f, 240.0f});
    message.SetActive(false);
    parts.message_panel = &message;
    SceneObject& ui_blocker = canvas.AddChild("UI_Blocker");
    AddPanel(ui_blocker, "Blocker", kFullScreen, glm::vec4(0.0f, 0.0f, 0.0f, 0.5f), true);
    ui_blocker.SetActive(false);
    parts.game->UI_Blocker = &ui_blocker;
    parts.game->Rasvet = &world.CreateObject("Rasvet");

    BuildTutorial(canvas, *parts.game, settings.tables, parts);
    BuildHand(canvas, parts);
    BuildNewTypeNotice(canvas, *parts.game, stations, parts);
    BuildLoadingScreen(canvas, *parts.game, parts);
    BuildMarkers(world, settings.markers, parts);
    WireGame(*parts.game, player, stations, settings, parts);
    return parts;
}

WorldSprite& AddMapMarker(World& world, GameController& game, const MapMarkerSettings& marker) {
    const std::string name = "MapMarker_" + std::to_string(game.MapButtons_Sprite_Box.size() + 1);
    SceneObject& object =
        marker.point != nullptr ? marker.point->AddChild(name) : world.CreateObject(name);
    object.SetPosition(marker.position);
    auto& sprite = object.AddComponent<WorldSprite>();
    sprite.picture = kMarkerLockPicture;
    // A point's own sign carries its price; a marker standing alone carries it under its picture.
    if (marker.point == nullptr) sprite.label = std::to_string(marker.price);
    game.MapButtons_Sprite_Box.push_back(&sprite);
    game.MapButtons_Cost_Box.push_back(marker.price);
    return sprite;
}

}  // namespace loopline
