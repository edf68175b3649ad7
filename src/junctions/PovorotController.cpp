#include "junctions/PovorotController.h"

#include <cmath>
#include <cstdint>
#include <string>

#include "ads/AdsManager.h"
#include "game/GameController.h"
#include "platform/Animator.h"
#include "platform/Collider.h"
#include "platform/SceneObject.h"
#include "platform/World.h"
#include "train/PathMoover.h"

namespace loopline {

namespace {

void Show(SceneObject* object, bool visible) {
    if (object != nullptr) object->SetActive(visible);
}

void SetFlag(Animator* animator, const std::string& flag, bool value) {
    if (animator != nullptr) animator->SetBool(flag, value);
}

}  // namespace

void PovorotController::EnterVoid(SceneObject* Train) {
    if (Train == nullptr || Train->name() != "Train_Golova") return;
    if (BuyBool) StopRoutine("PovorotIE");
    // Held while the train passes, bought or not.
    CarutineTrue = false;

    const glm::vec3 junction = object().position();
    // The axis compares the sizes of the two z coordinates, not the coordinates themselves.
    const bool z_axis = std::abs(std::abs(junction.z) - std::abs(Train->position().z)) > 1.0f;
    const auto along = [z_axis](const glm::vec3& p) { return z_axis ? p.z : p.x; };
    float greater_side = 0.0f;
    float smaller_side = 0.0f;
    if (Polozjenie) {
        greater_side = z_axis ? Pos_1 : Pos_3;
        smaller_side = z_axis ? Pos_2 : Pos_4;
    } else {
        greater_side = z_axis ? Pos_5 : Pos_7;
        smaller_side = z_axis ? Pos_6 : Pos_8;
    }

    if (along(junction) < along(Train->position())) JumpTo(*Train, greater_side);
    // Read again: the first jump may have put the locomotive on the other side.
    if (along(junction) > along(Train->position())) JumpTo(*Train, smaller_side);
}

void PovorotController::ExitVoid() {
    if (BuyBool && !CarutineTrue) StartRoutine("PovorotIE", PovorotIE());
}

void PovorotController::TapVoid() {
    if (!BuyBool || !CarutineTrue) return;
    StopRoutine("PovorotIE");
    CarutineTrue = false;
    Switching();
    StartRoutine("PovorotIE", PovorotIE());
}

void PovorotController::BuyVoid() {
    PurchaseSteps();
    if (ObuchObject != nullptr && ObuchObject->active_self()) ObuchObject->SetActive(false);
    RecordPurchase();
    world().store().SetInt("Povorot" + std::to_string(Index), 1);
}

void PovorotController::Loading() {
    PurchaseSteps();
}

void PovorotController::Switching() {
    Polozjenie = !Polozjenie;
    SetFlag(StrelkaAnim, "Active", Polozjenie);
    // The lights swap by their own state; green and an open barrier go together.
    const bool to_green = Svetofor_KR != nullptr && Svetofor_KR->active_self();
    Show(Svetofor_KR, !to_green);
    Show(Svetofor_Zelen, to_green);
    SetFlag(ShlackbaumAnim, "Open", to_green);
}

Routine PovorotController::PovorotIE() {
    CarutineTrue = true;
    for (;;) {
        // Read for every wait, so a changed delay applies from the next one.
        co_await WaitForSeconds(Zaderjka);
        Switching();
    }
}

void PovorotController::PurchaseSteps() {
    BuyBool = true;
    // The points' flag is left alone: the first switching sets it.
    Polozjenie = !Polozjenie;
    Show(Svetofor_KR, false);
    Show(Svetofor_Zelen, true);
    if (object().child_count() > 0) object().child(object().child_count() - 1)->SetActive(false);
    Show(OpenObject, true);
    SetFlag(ShlackbaumAnim, "Open", true);
    Show(DisableEnv, false);
    if (GC != nullptr) GC->OpenNewRails();
    if (auto* tap_target = object().GetComponent<CapsuleCollider>()) tap_target->set_enabled(true);
    if (!CarutineTrue) StartRoutine("PovorotIE", PovorotIE());
}

void PovorotController::RecordPurchase() {
    if (ADS_SC == nullptr) return;
    ADS_SC->BeginRecord("Open_Rails", 1);
    ADS_SC->AddParameter("Number", static_cast<std::int32_t>(Index));
    ADS_SC->SendIventVoid();
}

void PovorotController::JumpTo(SceneObject& train, float distance) {
    if (auto* mover = train.GetComponent<PathMoover>()) mover->PovtorCycle(distance);
}

}  // namespace loopline
