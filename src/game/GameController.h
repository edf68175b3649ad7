#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/Behaviour.h"

namespace loopline {

/// Levels of each upgrade ladder (speed, capacity, wagons): a ladder starts at 1 and is full at
/// this one. Its price and value tables have an entry per level, and the capacity ladder a
/// platform layout and a wagon seat set per level.
inline constexpr int kLadderLevels = 10;
/// The guide's menu step tops a balance below this up by as much, so that the first capacity
/// level, which costs no more, can be paid.
inline constexpr int kTutorialTopUp = 100;

class AdsManager;
class Animator;
class Button;
class Image;
class PlayerController;
class SceneObject;
class SpotController;
class Text;
class WorldSprite;

/// The centre of the game: the wallet, the three upgrade ladders, the settings, the loading
/// screen with its consent gate, the upgrade menu and the first-run guide. The other behaviours
/// reach the economy and the advert layer through it.
class GameController final : public Cloneable<GameController, Behaviour> {
  public:
    std::string PrivacyUrl = LOOPLINE_PRIVACY_URL;  ///< the privacy page, fixed for a build
    AdsManager* ADS_SC = nullptr;                   ///< the advert and analytics layer
    PlayerController* PC = nullptr;                 ///< the train: wagons, speeds, money mirror
    SceneObject* MessagePanel = nullptr;            ///< shown by the advert layer's message
    SceneObject* SettingsMenu = nullptr;
    SceneObject* Sound_Off_Button = nullptr;      ///< active exactly while sound is on
    SceneObject* Vibration_Off_Button = nullptr;  ///< active exactly while vibration is on
    /// The loading screen's animator; flag "Active" plays the loading animation, false shows
    /// the consent screen. Its object is the loading screen.
    Animator* LoadingMenu = nullptr;
    Text* MessageText = nullptr;  ///< kept for the scene; the game never writes it
    /// The loading screen has closed once in this run; haptics stay silent until then.
    bool Loading = false;
    int Sound = 1;                      ///< 1 on, 0 off
    int Vibration = 1;                  ///< 1 on, 0 off; only 1 lets haptic signals through
    SceneObject* UI_Blocker = nullptr;  ///< kept for the scene; the game never touches it
    SceneObject* Rasvet = nullptr;      ///< kept for the scene; the game never touches it
    Text* MoneyText = nullptr;          ///< the balance in short form
    float Money = 0.0f;                 ///< the balance, always a whole number of units
    int capacity_lvl = 1;
    int speed_lvl = 1;
    int wagon_lvl = 1;
    int Type_1_Cost = 10;  ///< fare of a type-1 passenger
    int Type_2_Cost = 20;
    int Type_3_Cost = 30;
    int Type_4_Cost = 40;
    int Type_5_Cost = 50;
    /// The guide's hint object; children 0 to 3 are its four stages.
    SceneObject* ObuchObject = nullptr;
    /// The guide's overlay, up from the first menu opening until a capacity purchase.
    SceneObject* UI_Obuch_Blocker = nullptr;
    SceneObject* BuyButton_Obuch = nullptr;  ///< the guide's own capacity buy button
    bool InterBool = false;                  ///< a delayed interstitial request is pending
    /// Pictures of the speed, capacity and wagon buy controls.
    std::vector<Image*> UpgradeButtons_Image;
    /// The speed, capacity and wagon buy controls.
    std::vector<Button*> UpgradeButtons_Buttons;
    std::string UsualButtonSpite_Upgrade;  ///< buy-control picture when affordable
    std::string LockButtonSpite_Upgrade;   ///< buy-control picture when not affordable
    /// Per card slot (speed, capacity, plain wagon face, VIP wagon face): the level label.
    std::vector<Text*> UpgradeLvlText_Box;
    std::vector<Text*> Curent_Value_Text_Box;  ///< per card slot: the value at this level
    std::vector<Text*> Next_Value_Text_Box;    ///< per card slot: the value at the next level
    SceneObject* UsualCard = nullptr;          ///< the wagon card's face while wagons are added
    SceneObject* VipCard = nullptr;            ///< the wagon card's face from wagon level 5
    std::vector<Text*> Upgrade_Cost_Text_Box;  ///< per card slot: the price below 1,000
    /// Per card slot: the price in thousands, hidden until a price above 999 is shown.
    std::vector<Text*> Upgrade_Cost_Text_Box_1000;
    std::vector<int> Speed_Value_Box;  ///< card value per speed level, entry L - 1 for level L
    std::vector<int> Capacity_Value_Box;
    std::vector<int> Wagons_Value_Box;
    /// Price of leaving speed level L at entry L - 1.
    std::vector<int> Speed_Cost_Box;
    std::vector<int> Capacity_Cost_Box;
    std::vector<int> Wagons_Cost_Box;
    std::vector<SpotController*> SpotControllerBox;   ///< every station of the scene
    std::vector<WorldSprite*> MapButtons_Sprite_Box;  ///< purchase markers on the map
    std::vector<int> MapButtons_Cost_Box;             ///< price per marker, in the markers' order
    std::string MapButton_Unlock_Sprite;              ///< marker picture when affordable
    std::string MapButton_Lock_Sprite;                ///< marker picture when not affordable
    /// The upgrade menu; children 0-2 the speed, capacity and wagon cards, 3-5 their full cards.
    SceneObject* UpgradeMenu = nullptr;

    /// Start-up: restores the saved game under the loading screen.
    void Start() override;
    Routine LoadingIE();
    Routine LoadingAnimIE();
    void InterShowIE();
    void InterShow();
    Routine InterIE();
    void UpgradeLoading();
    void MoneyToString();
    void CostProverka();
    void UpgradeVoid(const std::string& Name);
    void OpenUpgradeMenu();
    void CloseUpgradeMenu();
    void OpenNewRails();
    void PassajireSend(const std::string& NamePass, bool Vip);
    void MoneyPlus(int Plus);
    void MoneyMinis(int Minus);
    void OnApplicationPause(bool paused) override;
    void ReklamaStart();
    void ReklamaStop();
    void AgreementOn();
    void AgreementOff();
    void PrivacyPolicy();
    void SoundOn();
    void SoundOff();
    void VibrationOn();
    void VibrationOff();
    void SettingsOpen();
    void SettingsClose();
    void LowVibr();
    void HighVibr();

    bool CallOperation(std::string_view operation, std::string_view argument) override;

  private:
    int ReadLevel(const char* key) const;
    void FirstRunStep();
    void MenuStep();
    void FirstPurchaseStep();
    void BuySpeed();
    void BuyCapacity();
    void BuyWagons();
    void RecordUpgrade(const char* event_name, int level);
    void ApplySpeedIncrements();
    void HandCapacityToAll();
    /// The wagon changes of the purchase that led to wagon level `step` + 1, without effects.
    void RestoreWagonStep(int step);
    void ShowNextWagon(int level);
    void MakeVip(int wagon, bool with_effect);
    void PlayWagonEffect(int wagon);
    void LadderUpdate(int ladder, int level);
    void CardUpdate(int slot, int level, const std::vector<int>& values,
                    const std::vector<int>& prices);
    void FaceSwitch();
};

}  // namespace loopline
