/*
 * Runs the economy and the screens around it. Start reads the saved levels, balance and settings,
 * and UpgradeLoading then replays what those levels did to the train, wagons and stations.
 * UpgradeVoid raises a level through one of the Buy methods, each of which ends in a debit.
 * Balance changes go on to MoneyToString, which refreshes the label, the affordability pictures
 * and the train's copy. The store key Obuch marks the guide's menu step as done and lets adverts
 * through; Loading holds back LowVibr and HighVibr until the loading screen first closes.
 */
#include "game/GameController.h"

#include <cmath>

#include "ads/AdsManager.h"
#include "game/NumberFormat.h"
#include "passengers/SpotController.h"
#include "passengers/VagonController.h"
#include "platform/Animator.h"
#include "platform/Button.h"
#include "platform/Image.h"
#include "platform/Log.h"
#include "platform/ParticleEffect.h"
#include "platform/SceneObject.h"
#include "platform/Text.h"
#include "platform/World.h"
#include "platform/WorldSprite.h"
#include "train/PlayerController.h"

namespace loopline {

namespace {

/// A full ladder stands at its last level.
constexpr int kTopLevel = kLadderLevels;

// The values double as indexes: a ladder's card is that child of UpgradeMenu, and its full card
// stands three places later.
enum Ladder { kSpeed = 0, kCapacity = 1, kWagons = 2 };

}  // namespace

// The levels must be read before UpgradeLoading replays them and before MoneyToString prices the
// buttons from them.
void GameController::Start() {
    // Numbers are formatted by FormatFixed, which never consults the process locale: the run is
    // en-US from the first frame whatever the machine is set to.
    LoadingMenu->object().SetActive(true);
    if (!world().store().HasKey("Obuch")) FirstRunStep();
    for (VagonController* wagon : PC->VagonBox)
        wagon->Loading();
    for (SpotController* station : SpotControllerBox)
        station->Loadging();
    capacity_lvl = ReadLevel("capacity_lvl");
    speed_lvl = ReadLevel("speed_lvl");
    wagon_lvl = ReadLevel("wagon_lvl");
    UpgradeLoading();
    PreferenceStore& store = world().store();
    Money = store.HasKey("Money") ? store.GetFloat("Money", 0.0f) : 0.0f;
    MoneyToString();
    Sound = store.HasKey("Sound") ? store.GetInt("Sound", 1) : 1;
    Vibration = store.HasKey("Vibration") ? store.GetInt("Vibration", 1) : 1;
    // SoundOff and VibrationOff are called here for the buttons. They store the same 0 again, and
    // no haptic plays because Loading is still false.
    if (Sound == 0) SoundOff();
    if (Vibration == 0) VibrationOff();
    if (store.HasKey("ConsentAccept") && store.GetInt("ConsentAccept", 0) == 1) {
        LoadingMenu->SetBool("Active", true);
        StartRoutine("LoadingIE", LoadingIE());
    }
}

Routine GameController::LoadingIE() {
    co_await WaitForSeconds(1.0);
    // On a first run the key is missing, and MenuStep initialises the adverts instead.
    if (world().store().HasKey("Obuch")) ADS_SC->AdsInitialize();
    Loading = true;
    LoadingMenu->SetBool("Active", false);
    LoadingMenu->object().SetActive(false);
    StopRoutine("LoadingIE");
}

// Closes the screen when consent is given again in the same run. Unlike LoadingIE it leaves the
// adverts and Loading alone, as the first closing dealt with both.
Routine GameController::LoadingAnimIE() {
    co_await WaitForSeconds(1.0);
    LoadingMenu->SetBool("Active", false);
    LoadingMenu->object().SetActive(false);
    StopRoutine("LoadingAnimIE");
}

void GameController::InterShowIE() {
    // Requests made during the one-second wait are dropped, so a burst of them ends in one advert
    // call.
    if (!world().store().HasKey("Obuch") || InterBool) return;
    InterBool = true;
    StartRoutine("InterIE", InterIE());
}

void GameController::InterShow() {
    if (world().store().HasKey("Obuch")) ADS_SC->InterserstitalAdsShow();
}

Routine GameController::InterIE() {
    co_await WaitForSeconds(1.0);
    InterBool = false;
    ADS_SC->InterserstitalAdsShow();
}

void GameController::UpgradeLoading() {
    LadderUpdate(kSpeed, speed_lvl);
    // Level 1 is the train's own speed, so level 4 takes three increments. They add up, so a
    // second run of this loop would count them twice.
    for (int level = 1; level < speed_lvl; ++level)
        ApplySpeedIncrements();
    HandCapacityToAll();
    LadderUpdate(kCapacity, capacity_lvl);
    // Starting at step 0 means that even wagon level 1 activates the wagon at index 1.
    for (int step = 0; step < wagon_lvl; ++step)
        RestoreWagonStep(step);
    LadderUpdate(kWagons, wagon_lvl);
    InterShowIE();
}

// Code that alters Money must call this afterwards, or the label, the buttons and PC->Money keep
// the old balance. A null label skips only the text.
void GameController::MoneyToString() {
    if (MoneyText != nullptr) MoneyText->text = FormatMoney(Money);
    CostProverka();
    PC->Money = Money;
}

void GameController::CostProverka() {
    const std::vector<int>* prices[] = {&Speed_Cost_Box, &Capacity_Cost_Box, &Wagons_Cost_Box};
    const int levels[] = {speed_lvl, capacity_lvl, wagon_lvl};
    for (std::size_t k = 0; k < 3; ++k) {
        const std::vector<int>& table = *prices[k];
        // The price of leaving level L is entry L - 1: at speed level 3 the balance is compared
        // with entry 2. A ladder past its table, or without a picture or button, is left as it is.
        const std::size_t index = static_cast<std::size_t>(levels[k] - 1);
        if (index >= table.size() || k >= UpgradeButtons_Image.size() ||
            k >= UpgradeButtons_Buttons.size())
            continue;
        const bool affordable = Money >= static_cast<float>(table[index]);
        UpgradeButtons_Image[k]->picture =
            affordable ? UsualButtonSpite_Upgrade : LockButtonSpite_Upgrade;
        UpgradeButtons_Buttons[k]->interactable = affordable;
    }
    for (std::size_t i = 0; i < MapButtons_Cost_Box.size() && i < MapButtons_Sprite_Box.size();
         ++i) {
        const bool affordable = Money >= static_cast<float>(MapButtons_Cost_Box[i]);
        MapButtons_Sprite_Box[i]->picture =
            affordable ? MapButton_Unlock_Sprite : MapButton_Lock_Sprite;
    }
}

// The Buy method runs before the record is sent, so analytics get the level just reached. The
// balance is not compared with the price here; CostProverka does that when it sets the buttons'
// interactable flag.
void GameController::UpgradeVoid(const std::string& Name) {
    // A full ladder has no card to buy from; a call that still arrives (a stray binding, an
    // edited store) would read past the tables, so it gets only the pulse of an unknown name.
    const bool full = (Name == "Speed" && speed_lvl >= kTopLevel) ||
                      (Name == "Capacity" && capacity_lvl >= kTopLevel) ||
                      (Name == "Wagons" && wagon_lvl >= kTopLevel);
    if (full) {
        HighVibr();
        return;
    }
    // The new level and its debit are saved together: a kill between them must not give the
    // level for free, nor take the money for nothing.
    const PreferenceStore::Group purchase(world().store());
    if (Name == "Speed") {
        BuySpeed();
        RecordUpgrade("Upgrade_Speed", speed_lvl);
    } else if (Name == "Capacity") {
        BuyCapacity();
        RecordUpgrade("Upgrade_Capacity", capacity_lvl);
    } else if (Name == "Wagons") {
        BuyWagons();
        RecordUpgrade("Upgrade_Wagons", wagon_lvl);
    }
    HighVibr();
}

void GameController::OpenUpgradeMenu() {
    if (UpgradeMenu->active_self()) return;
    // MenuStep stores the key tested here, so the guide's step runs only at the first opening.
    if (!world().store().HasKey("Obuch")) MenuStep();
    UpgradeMenu->SetActive(true);
    LowVibr();
}

void GameController::CloseUpgradeMenu() {
    UpgradeMenu->SetActive(false);
    PC->UpgradeClose = true;
    InterShow();
}

void GameController::OpenNewRails() {
    for (SpotController* station : SpotControllerBox)
        station->OpenNewRails();
}

// The table is built on each call because the fares are fields. A name outside the five pays
// nothing; a VIP pays double, so a fare of 30 brings 60.
void GameController::PassajireSend(const std::string& NamePass, bool Vip) {
    const std::pair<const char*, int> fares[] = {
        {"Stickman_Type_1_Vagon", Type_1_Cost}, {"Stickman_Type_2_Vagon", Type_2_Cost},
        {"Stickman_Type_3_Vagon", Type_3_Cost}, {"Stickman_Type_4_Vagon", Type_4_Cost},
        {"Stickman_Type_5_Vagon", Type_5_Cost},
    };
    for (const auto& [name, fare] : fares) {
        if (NamePass != name) continue;
        MoneyPlus(Vip ? fare * 2 : fare);
        return;
    }
}

void GameController::MoneyPlus(int Plus) {
    Money += static_cast<float>(Plus);
    world().store().SetFloat("Money", Money);
    MoneyToString();
}

void GameController::MoneyMinis(int Minus) {
    Money -= static_cast<float>(Minus);
    world().store().SetFloat("Money", Money);
    MoneyToString();
}

void GameController::OnApplicationPause(bool paused) {
    // A paused app may be ended without another call, so the store is saved now.
    if (paused) world().store().Save();
}

void GameController::ReklamaStart() {
    PC->MoveStop();
}

void GameController::ReklamaStop() {}

void GameController::AgreementOn() {
    LoadingMenu->SetBool("Active", true);
    if (!Loading) {
        StartRoutine("LoadingIE", LoadingIE());
    } else {
        StartRoutine("LoadingAnimIE", LoadingAnimIE());
    }
    world().store().SetInt("ConsentAccept", 1);
    // The one signal that does not wait for the loading screen: the player just touched it.
    if (Vibration == 1) world().haptics().SelectionTick();
}

// The stored 0 makes the next start wait for consent again. Loading stays true, so AgreementOn
// will then pick the shorter LoadingAnimIE.
void GameController::AgreementOff() {
    world().store().SetInt("ConsentAccept", 0);
    LoadingMenu->object().SetActive(true);
    SettingsMenu->SetActive(false);
    LowVibr();
}

void GameController::PrivacyPolicy() {
    world().device().OpenUrl(PrivacyUrl);
    LowVibr();
}

void GameController::SoundOn() {
    Sound_Off_Button->SetActive(true);
    Sound = 1;
    world().store().SetInt("Sound", 1);
    LowVibr();
}

void GameController::SoundOff() {
    Sound_Off_Button->SetActive(false);
    Sound = 0;
    world().store().SetInt("Sound", 0);
    LowVibr();
}

void GameController::VibrationOn() {
    Vibration_Off_Button->SetActive(true);
    // Set before LowVibr, so that the tick confirms the switch.
    Vibration = 1;
    world().store().SetInt("Vibration", 1);
    LowVibr();
}

void GameController::VibrationOff() {
    Vibration_Off_Button->SetActive(false);
    Vibration = 0;
    world().store().SetInt("Vibration", 0);
}

void GameController::SettingsOpen() {
    SettingsMenu->SetActive(true);
    LowVibr();
}

void GameController::SettingsClose() {
    SettingsMenu->SetActive(false);
    LowVibr();
}

void GameController::LowVibr() {
    if (Vibration == 1 && Loading) world().haptics().SelectionTick();
}

void GameController::HighVibr() {
    if (Vibration == 1 && Loading) world().haptics().SuccessPulse();
}

// Runs a method by its exact name. UpgradeVoid is handled apart because it takes the argument,
// which the others ignore. A new operation needs an entry in the table to be reachable by name;
// false means that nothing ran.
bool GameController::CallOperation(std::string_view operation, std::string_view argument) {
    using Operation = void (GameController::*)();
    static constexpr std::pair<std::string_view, Operation> kOperations[] = {
        {"InterShowIE", &GameController::InterShowIE},
        {"InterShow", &GameController::InterShow},
        {"OpenUpgradeMenu", &GameController::OpenUpgradeMenu},
        {"CloseUpgradeMenu", &GameController::CloseUpgradeMenu},
        {"OpenNewRails", &GameController::OpenNewRails},
        {"ReklamaStart", &GameController::ReklamaStart},
        {"ReklamaStop", &GameController::ReklamaStop},
        {"AgreementOn", &GameController::AgreementOn},
        {"AgreementOff", &GameController::AgreementOff},
        {"PrivacyPolicy", &GameController::PrivacyPolicy},
        {"SoundOn", &GameController::SoundOn},
        {"SoundOff", &GameController::SoundOff},
        {"VibrationOn", &GameController::VibrationOn},
        {"VibrationOff", &GameController::VibrationOff},
        {"SettingsOpen", &GameController::SettingsOpen},
        {"SettingsClose", &GameController::SettingsClose},
        {"LowVibr", &GameController::LowVibr},
        {"HighVibr", &GameController::HighVibr},
    };
    if (operation == "UpgradeVoid") {
        UpgradeVoid(std::string(argument));
        return true;
    }
    for (const auto& [name, call] : kOperations) {
        if (operation != name) continue;
        (this->*call)();
        return true;
    }
    return false;
}

int GameController::ReadLevel(const char* key) const {
    const PreferenceStore& store = world().store();
    if (!store.HasKey(key)) return 1;
    const int level = store.GetInt(key, 1);
    if (level >= 1 && level <= kTopLevel) return level;
    // Only purchases write levels, so this store was edited or damaged; a level outside the
    // ladder would read past the price and value tables.
    LogMessage("preference \"", key, "\" holds ", level, ", outside 1..", kTopLevel, "; using ",
               level < 1 ? 1 : kTopLevel);
    // Clamped for this run and not written back: a stored 0 is used as 1, and a stored 14 as 10.
    return level < 1 ? 1 : kTopLevel;
}

void GameController::FirstRunStep() {
    ObuchObject->SetActive(true);
    BuyButton_Obuch->SetActive(false);
}

void GameController::MenuStep() {
    UI_Obuch_Blocker->SetActive(true);
    BuyButton_Obuch->SetActive(true);
    // The ordinary capacity card gives way to the guide's own button until FirstPurchaseStep
    // brings it back.
    UpgradeMenu->SetChildActive({1}, false);
    ObuchObject->SetChildActive({2}, false);
    ObuchObject->SetChildActive({3}, true);
    // In memory only: the next credit or debit writes the whole balance.
    const float top_up = static_cast<float>(kTutorialTopUp);
    // A balance of 40 becomes 140, while 100 or more is left alone.
    if (Money < top_up) Money += top_up;
    MoneyToString();
    // From here on InterShow and InterShowIE let adverts through. LoadingIE skipped the
    // initialisation while the key was missing, so it is done now.
    world().store().SetInt("Obuch", 1);
    ADS_SC->AdsInitialize();
}

void GameController::FirstPurchaseStep() {
    UI_Obuch_Blocker->SetActive(false);
    // At the top level the full card stands alone where the capacity card was.
    if (capacity_lvl < kTopLevel) UpgradeMenu->SetChildActive({1}, true);
}

void GameController::BuySpeed() {
    ++speed_lvl;
    world().store().SetInt("speed_lvl", speed_lvl);
    LadderUpdate(kSpeed, speed_lvl);
    if (PC->Train_PS != nullptr) PC->Train_PS->Play();
    ApplySpeedIncrements();
    // The level has already risen, so the price is that of the level just left: going from 3 to 4
    // charges entry 2. The debit comes last because its refresh must compare the new balance with
    // the next level's price.
    MoneyMinis(Speed_Cost_Box[static_cast<std::size_t>(speed_lvl - 2)]);
}

void GameController::BuyCapacity() {
    ++capacity_lvl;
    world().store().SetInt("capacity_lvl", capacity_lvl);
    for (SpotController* station : SpotControllerBox)
        station->CapasityUpgrade(capacity_lvl);
    for (std::size_t i = 0; i < PC->VagonBox.size(); ++i) {
        // Stations take the level itself and wagons a zero-based one: level 3 reaches them as 3
        // and 2.
        PC->VagonBox[i]->CapasityReloading(capacity_lvl - 1);
        PlayWagonEffect(static_cast<int>(i));
    }
    LadderUpdate(kCapacity, capacity_lvl);
    FirstPurchaseStep();
    MoneyMinis(Capacity_Cost_Box[static_cast<std::size_t>(capacity_lvl - 2)]);
}

void GameController::BuyWagons() {
    ++wagon_lvl;
    world().store().SetInt("wagon_lvl", wagon_lvl);
    // Up to level 5 a purchase shows the wagon at the level's index; beyond it, one wagon turns
    // VIP. Level 5 does both, with wagon 5 appearing and wagon 0 turning VIP. Level 6 turns wagon
    // 1, and level 10 wagon 5.
    if (wagon_lvl <= 5) {
        ShowNextWagon(wagon_lvl);
        PlayWagonEffect(wagon_lvl);
        if (wagon_lvl == 5) {
            FaceSwitch();
            MakeVip(0, true);
        }
    } else {
        MakeVip(wagon_lvl - 5, true);
    }
    LadderUpdate(kWagons, wagon_lvl);
    MoneyMinis(Wagons_Cost_Box[static_cast<std::size_t>(wagon_lvl - 2)]);
}

void GameController::RecordUpgrade(const char* event_name, int level) {
    ADS_SC->BeginRecord(event_name, 1);
    ADS_SC->AddParameter("Lvl", level);
    ADS_SC->SendIventVoid();
}

// Adds one level's step to the train's present values, so it must run exactly once per level
// gained, whether bought or replayed at start-up.
void GameController::ApplySpeedIncrements() {
    PC->MaxSpeed += kSpeedLevelStep.MaxSpeed;
    PC->MinSpeed += kSpeedLevelStep.MinSpeed;
    PC->Uskorenie_Koef += kSpeedLevelStep.Uskorenie_Koef;
    PC->Tormoz_Koef += kSpeedLevelStep.Tormoz_Koef;
    PC->TrainAnimatorSpeed += kSpeedLevelStep.TrainAnimatorSpeed;
}

void GameController::HandCapacityToAll() {
    for (SpotController* station : SpotControllerBox)
        station->CapasityUpgrade(capacity_lvl);
    for (VagonController* wagon : PC->VagonBox)
        wagon->CapasityReloading(capacity_lvl - 1);
}

// Mirrors BuyWagons without its effects, so the two must change together. Step 4 matches level 5,
// and step 6 turns wagon 2 VIP as level 7 does.
void GameController::RestoreWagonStep(int step) {
    if (step == 4) {
        FaceSwitch();
        MakeVip(0, false);
    }
    if (step <= 4) {
        ShowNextWagon(step + 1);
    } else {
        MakeVip(step - 4, false);
    }
}

// LastVagon moves from the wagon at level - 1 to the one at level. Level 5 reaches index 5, so
// VagonBox needs at least six entries.
void GameController::ShowNextWagon(int level) {
    PC->VagonBox[static_cast<std::size_t>(level - 1)]->LastVagon = false;
    VagonController* shown = PC->VagonBox[static_cast<std::size_t>(level)];
    shown->object().SetActive(true);
    shown->LastVagon = true;
}

void GameController::MakeVip(int wagon, bool with_effect) {
    if (with_effect) PlayWagonEffect(wagon);
    VagonController* vip = PC->VagonBox[static_cast<std::size_t>(wagon)];
    // The body's looks: the plain one, then the VIP one. A wagon without them still earns as VIP.
    if (SceneObject* looks = vip->object().ChildAt({0, 1})) {
        looks->SetChildActive({0}, false);
        looks->SetChildActive({1}, true);
    }
    vip->VipVoid();
}

void GameController::PlayWagonEffect(int wagon) {
    const std::size_t index = static_cast<std::size_t>(wagon);
    if (index < PC->Vagon_PS_Box.size() && PC->Vagon_PS_Box[index] != nullptr)
        PC->Vagon_PS_Box[index]->Play();
}

void GameController::LadderUpdate(int ladder, int level) {
    // A full ladder must return here: it has no next value, and CardUpdate would read one entry
    // past a ten-entry table.
    if (level == kTopLevel) {
        UpgradeMenu->SetChildActive({static_cast<std::size_t>(ladder)}, false);
        UpgradeMenu->SetChildActive({static_cast<std::size_t>(ladder + 3)}, true);
        return;
    }
    switch (ladder) {
        case kSpeed:
            CardUpdate(0, level, Speed_Value_Box, Speed_Cost_Box);
            break;
        case kCapacity:
            CardUpdate(1, level, Capacity_Value_Box, Capacity_Cost_Box);
            break;
        // The wagon card has two faces, slots 2 and 3. Both are filled, so the one FaceSwitch
        // reveals is already up to date.
        default:
            CardUpdate(2, level, Wagons_Value_Box, Wagons_Cost_Box);
            CardUpdate(3, level, Wagons_Value_Box, Wagons_Cost_Box);
            break;
    }
}

void GameController::CardUpdate(int slot, int level, const std::vector<int>& values,
                                const std::vector<int>& prices) {
    const std::size_t s = static_cast<std::size_t>(slot);
    // At level 4 the card shows value entries 3 and 4 and price entry 3. The next value is read
    // too, so the level must be below the top.
    const std::size_t at = static_cast<std::size_t>(level - 1);
    UpgradeLvlText_Box[s]->text = "LVL " + std::to_string(level);
    // The VIP face keeps its scene text until the first wagon has turned VIP.
    if (slot != 3 || level >= 6) Curent_Value_Text_Box[s]->text = std::to_string(values[at]);
    Next_Value_Text_Box[s]->text = std::to_string(values[at + 1]);
    const int price = prices[at];
    // A price of 1500 appears as 1.5K in the second label, while 999 stays whole in the first.
    if (price > 999) {
        Upgrade_Cost_Text_Box_1000[s]->text =
            FormatFixed(static_cast<float>(price) / 1000.0f, 1) + "K";
        Upgrade_Cost_Text_Box[s]->object().SetActive(false);
        Upgrade_Cost_Text_Box_1000[s]->object().SetActive(true);
    } else {
        Upgrade_Cost_Text_Box[s]->text = std::to_string(price);
    }
}

void GameController::FaceSwitch() {
    UsualCard->SetActive(false);
    VipCard->SetActive(true);
}

}  // namespace loopline
