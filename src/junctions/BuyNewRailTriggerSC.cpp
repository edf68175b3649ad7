/*
 * Runs a junction's purchase point: the zone's entry and exit just move the price panel, while a
 * purchase or a saved key ends with the switch shown, the junction opened and this object
 * inactive.
 */
#include "junctions/BuyNewRailTriggerSC.h"

#include <string>

#include "game/GameController.h"
#include "junctions/PovorotController.h"
#include "platform/Animator.h"
#include "platform/SceneObject.h"
#include "platform/World.h"

namespace loopline {

void BuyNewRailTriggerSC::Start() {
    if (PovorotSC == nullptr) return;
    // Presence is enough: any value under the key means bought.
    if (!world().store().HasKey("Povorot" + std::to_string(PovorotSC->Index))) return;
    ShowBought();
    // Loading flips Polozjenie, so a second call would turn the switch back.
    PovorotSC->Loading();
    object().SetActive(false);
}

void BuyNewRailTriggerSC::EnterVoid() {
    if (BuyPanel != nullptr && BuyPanel->object().active_self()) BuyPanel->SetBool("Active", true);
}

void BuyNewRailTriggerSC::ExitVoid() {
    if (BuyPanel != nullptr && BuyPanel->object().active_self()) BuyPanel->SetBool("Active", false);
}

void BuyNewRailTriggerSC::BuyVoid() {
    ShowBought();
    // The junction writes the key that Start looks for; nothing is saved here.
    if (PovorotSC != nullptr) PovorotSC->BuyVoid();
    if (GC != nullptr) GC->InterShowIE();
    object().SetActive(false);
}

void BuyNewRailTriggerSC::ShowBought() {
    if (BuyPanel != nullptr) BuyPanel->object().SetActive(false);
    if (Strelka != nullptr) Strelka->SetActive(true);
}

}  // namespace loopline
