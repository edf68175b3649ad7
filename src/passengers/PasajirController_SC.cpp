/*
 * Carries a passenger through a flight and, when alighting, a walk, one physics step at a time.
 * MovePogruzka sets the target and starts the flight, in which the root closes in on the target
 * while the body rises and falls on its own. The flight ends when the body drops below the root,
 * not when the root arrives. Boarding then swaps the flyer for the seated figure; alighting goes
 * on to walk and sink until the object is destroyed.
 */
#include "passengers/PasajirController_SC.h"

#include <glm/geometric.hpp>

#include "game/GameController.h"
#include "platform/Animator.h"
#include "platform/Look.h"
#include "platform/SceneObject.h"
#include "platform/World.h"

namespace loopline {

namespace {

/// Moves `from` at most `max_step` toward `to`, stopping on it.
glm::vec3 MoveTowards(glm::vec3 from, glm::vec3 to, float max_step) {
    const glm::vec3 gap = to - from;
    const float distance = glm::length(gap);
    if (distance <= max_step || distance == 0.0f) return to;
    return from + gap / distance * max_step;
}

}  // namespace

void PasajirController_SC::MovePogruzka(glm::vec3 StartPosition, SceneObject* EndPosition_New,
                                        bool PogruzkaBool, bool _Vip) {
    Pogruzka = PogruzkaBool;
    Vip = _Vip;
    MyTransform->SetPosition(StartPosition);
    EndPosition = EndPosition_New;
    DisableObject = EndPosition_New;
    object().SetRotation(EndPosition_New->rotation());
    // Needs the root already at its start: 20 units at Speed 0.1 give 2 units a step, so a target
    // at rest is reached in about 10 steps from any distance.
    RealSpeed = glm::distance(MyTransform->position(), EndPosition->position()) * Speed;
    Moove = true;
    SelectionTick();
}

void PasajirController_SC::FixedUpdate() {
    if (Moove) {
        FlightStep();
    } else if (MooveForward) {
        WalkStep();
    }
}

void PasajirController_SC::FlightStep() {
    MyTransform->SetPosition(
        MoveTowards(MyTransform->position(), EndPosition->position(), RealSpeed));
    glm::vec3 body = Y_Transform->local_position();
    // With a speed of 0.5 and Gravity 0.1 the body climbs 0.5, 0.4, 0.3, 0.2 and 0.1, peaking 1.5
    // above its start.
    body.y += Start_Speed_Y_Down;
    Y_Transform->SetLocalPosition(body);
    Start_Speed_Y_Down -= Gravity;
    if (Y_Transform->position().y < MyTransform->position().y) Land();
}

void PasajirController_SC::Land() {
    if (Pogruzka) {
        DisableObject->SetActive(true);
        world().Destroy(object());
        return;
    }
    Moove = false;
    // Its badge goes as it turns to leave, with nobody left waiting for it.
    if (auto* look = MyTransform->GetComponent<Look>()) look->badges = false;
    if (MyAnimator != nullptr) MyAnimator->SetBool("Moove", true);
    MooveForward = true;
    if (MyParentAnim != nullptr) MyParentAnim->SetBool("BounseBool", true);
    SceneObject* effect = Vip ? MoneyParticle_Vip : MoneyParticle;
    if (effect != nullptr) world().Spawn(*effect).SetPosition(MyTransform->position());
}

void PasajirController_SC::WalkStep() {
    RealZaderjka += 1.0f;
    // Without a destination the passenger stays in place but still sinks and is removed.
    if (ForwardPosition != nullptr)
        MyTransform->SetPosition(
            MoveTowards(MyTransform->position(), ForwardPosition->position(), MooveSpeed));
    // A Zaderjka of 20 starts the sinking on the 21st step.
    if (RealZaderjka > Zaderjka) {
        glm::vec3 body = Y_Transform->local_position();
        body.y -= DownForse;
        Y_Transform->SetLocalPosition(body);
    }
    if (Y_Transform->local_position().y < kRemoveHeight) world().Destroy(object());
}

void PasajirController_SC::SelectionTick() {
    if (GC != nullptr) GC->LowVibr();
}

void PasajirController_SC::RemapReferences(const CloneMap& map) {
    map.Remap(EndPosition);
    map.Remap(MyTransform);
    map.Remap(Y_Transform);
    map.Remap(MyAnimator);
    map.Remap(ForwardPosition);
    map.Remap(MyParentAnim);
    map.Remap(DisableObject);
}

}  // namespace loopline
