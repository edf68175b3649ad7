#include "train/PlayerController.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "game/GameController.h"
#include "junctions/BuyNewRailTriggerSC.h"
#include "junctions/CostSC.h"
#include "junctions/OpenStationContoller.h"
#include "junctions/PovorotController.h"
#include "passengers/VagonController.h"
#include "platform/Animator.h"
#include "platform/Collider.h"
#include "platform/ParticleEffect.h"
#include "platform/SceneObject.h"
#include "platform/World.h"
#include "train/PathMoover.h"

namespace loopline {

namespace {

/// Where a junction's purchase zone sits among the children of its panel's grandparent.
constexpr std::size_t kPurchaseZoneChild = 5;

}  // namespace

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
    SceneObject& target = hit->collider->object();
    const std::string& tag = target.tag();
    if (tag == "NewSpotOpen" || tag == "BuyNewRailTriggerPanel") {
        const CostSC* price = target.GetComponent<CostSC>();
        if (price == nullptr || GC == nullptr) return;
        const int cost = price->Cost;
        if (Money < static_cast<float>(cost)) {
            GC->LowVibr();
            // Both kinds of purchase point shake their price sign, the tap target's child 0.
            SceneObject* shortfall = target.ChildAt({0});
            Animator* shake = shortfall != nullptr ? shortfall->GetComponent<Animator>() : nullptr;
            if (shake != nullptr) shake->SetBool("Active", true);
            return;
        }
        // The purchase point does its work before the wallet is debited; its key and the debit
        // are saved together, so a kill between them never gives the purchase for free.
        const PreferenceStore::Group purchase(world().store());
        if (tag == "NewSpotOpen") {
            auto* station = target.GetComponent<OpenStationContoller>();
            if (station == nullptr) return;
            station->BuyVoid();
        } else {
            SceneObject* holder = target.parent() != nullptr ? target.parent()->parent() : nullptr;
            SceneObject* zone = holder != nullptr ? holder->ChildAt({kPurchaseZoneChild}) : nullptr;
            auto* junction = zone != nullptr ? zone->GetComponent<BuyNewRailTriggerSC>() : nullptr;
            if (junction == nullptr) return;
            junction->BuyVoid();
        }
        GC->MoneyMinis(cost);
        GC->HighVibr();
    } else if (tag == "Povorot") {
        if (auto* junction = target.GetComponent<PovorotController>()) junction->TapVoid();
        // Given whether or not the junction switched.
        if (GC != nullptr) GC->LowVibr();
    } else {
        Accelerate();
    }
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
    RealSpeed = NextSpeed(RealSpeed, MooveBool);
    if (RealSpeed < -MinSpeed) {
        if (TrainsController != nullptr) TrainsController->MooveVoid(RealSpeed);
        if (KolesaAnimator != nullptr) KolesaAnimator->SetFloat("Speed", TrainAnimatorSpeed);
    } else if (KolesaAnimator != nullptr) {
        KolesaAnimator->SetFloat("Speed", 0.0f);
    }
}

float PlayerController::NextSpeed(float speed, bool held) const {
    // Only one bound per mode: held clamps at the top speed, released at the stopped speed.
    if (held) {
        speed = speed - Uskorenie_Koef;
        if (speed < -MaxSpeed) speed = -MaxSpeed;
    } else {
        speed = speed + Tormoz_Koef;
        if (speed > -MinSpeed) speed = -MinSpeed;
    }
    return speed;
}

float PlayerController::StopDistance(int steps) const {
    StopQuestion question;
    question.speed = RealSpeed;
    question.max_speed = MaxSpeed;
    question.min_speed = MinSpeed;
    question.speed_up = Uskorenie_Koef;
    question.slow_down = Tormoz_Koef;
    question.steps = steps;
    question.held = MooveBool;
    question.asked = true;
    if (question.Same(last_stop_)) return last_stop_.answer;
    float speed = RealSpeed;
    float travel = 0.0f;
    auto step = [&](bool held) {
        speed = NextSpeed(speed, held);
        const bool moving = speed < -MinSpeed;
        if (moving) travel -= speed;
        return moving;
    };
    for (int i = 0; i < steps; ++i)
        step(MooveBool);
    // A train without brakes never stops; a hundred thousand steps stand for never.
    for (int i = 0; i < 100000 && step(false); ++i) {
    }
    question.answer = travel;
    last_stop_ = question;
    return travel;
}

bool PlayerController::StopQuestion::Same(const StopQuestion& other) const {
    // Bits, not values, so that a NaN asked twice is the same question. (No std::bit_cast: the
    // browser build's standard library lacks it.)
    const auto bits = [](float value) {
        std::uint32_t word = 0;
        std::memcpy(&word, &value, sizeof(word));
        return word;
    };
    return asked && other.asked && steps == other.steps && held == other.held &&
           bits(speed) == bits(other.speed) && bits(max_speed) == bits(other.max_speed) &&
           bits(min_speed) == bits(other.min_speed) && bits(speed_up) == bits(other.speed_up) &&
           bits(slow_down) == bits(other.slow_down);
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
