#include "train/PlayerController.h"

#include "game/GameController.h"
#include "passengers/VagonController.h"
#include "platform/Animator.h"
#include "platform/ParticleEffect.h"
#include "platform/SceneObject.h"
#include "platform/World.h"
#include "train/PathMoover.h"

namespace loopline {

void PlayerController::OnPointerDown(const PointerEvent&) {
    PressDispatch();
}

void PlayerController::PressDispatch() {
    if (Hand != nullptr) Hand->SetActive(false);
    if (MainCamera == nullptr) return;
    // The press event's own position is not read: the pointer's current one is.
    ray = MainCamera->ScreenPointToRay(world().input().pointer_position());
    hit = world().collision().RayCast(ray);
    if (!hit) return;
    Accelerate();
}

void PlayerController::Accelerate() {
    MooveBool = true;
    if (Steam_Partycle != nullptr) Steam_Partycle->Play();
    for (std::size_t i = 0; i < VagonBox.size(); ++i) {
        VagonBox[i]->StopLoading();
        VagonBox[i]->StopUnLoading();
        Animator* animator = i < VagonAnimatorBox.size() ? VagonAnimatorBox[i] : nullptr;
        if (animator != nullptr && animator->object().active_in_hierarchy())
            animator->SetBool("Move", true);
    }
    if (GC != nullptr && GC->UpgradeMenu != nullptr && GC->UpgradeMenu->active_self())
        GC->CloseUpgradeMenu();
    // After the menu: a press that closes it must leave the flag clear.
    UpgradeClose = false;
    if (TrainGolovaAnim != nullptr) TrainGolovaAnim->SetBool("Active", true);
    StartVibro();
}

void PlayerController::OnPointerUp(const PointerEvent&) {
    ReleaseSteps();
}

void PlayerController::MoveStop() {
    ReleaseSteps();
}

void PlayerController::ReleaseSteps() {
    MooveBool = false;
    if (Steam_Partycle != nullptr) Steam_Partycle->Stop();
    if (TrainGolovaAnim != nullptr) TrainGolovaAnim->SetBool("Active", false);
    for (std::size_t i = 0; i < VagonBox.size() && i < VagonAnimatorBox.size(); ++i) {
        Animator* animator = VagonAnimatorBox[i];
        if (animator != nullptr && animator->object().active_in_hierarchy())
            animator->SetBool("Move", false);
    }
    StopVibro();
}

void PlayerController::OnDrag(const PointerEvent&) {}

void PlayerController::FixedUpdate() {
    // Only one bound per mode: held clamps at the top speed, released at the stopped speed.
    if (MooveBool) {
        RealSpeed = RealSpeed - Uskorenie_Koef;
        if (RealSpeed < -MaxSpeed) RealSpeed = -MaxSpeed;
    } else {
        RealSpeed = RealSpeed + Tormoz_Koef;
        if (RealSpeed > -MinSpeed) RealSpeed = -MinSpeed;
    }
    if (RealSpeed < -MinSpeed) {
        if (TrainsController != nullptr) TrainsController->MooveVoid(RealSpeed);
        if (KolesaAnimator != nullptr) KolesaAnimator->SetFloat("Speed", TrainAnimatorSpeed);
    } else if (KolesaAnimator != nullptr) {
        KolesaAnimator->SetFloat("Speed", 0.0f);
    }
}

void PlayerController::StartVibro() {
    StartRoutine("VibrIE", VibrIE());
}

void PlayerController::StopVibro() {
    StopRoutine("VibrIE");
}

Routine PlayerController::VibrIE() {
    for (;;) {
        if (GC != nullptr) GC->LowVibr();
        co_await WaitForSeconds(0.25);
    }
}

bool PlayerController::CallOperation(std::string_view operation, std::string_view) {
    if (operation == "MoveStop") {
        MoveStop();
        return true;
    }
    return false;
}

}  // namespace loopline
