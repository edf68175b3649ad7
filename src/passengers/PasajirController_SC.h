#pragma once

#include <glm/glm.hpp>

#include "platform/Behaviour.h"

namespace loopline {

class Animator;
class GameController;
class SceneObject;

/// A flying passenger: hops from where it stood to a seat (boarding) or to a drop-off spot
/// (alighting), then walks away, sinks and removes itself.
class PasajirController_SC final : public Cloneable<PasajirController_SC, Behaviour> {
  public:
    GameController* GC = nullptr;        ///< gives the selection tick at launch
    SceneObject* EndPosition = nullptr;  ///< the flight's target, followed every step
    bool Moove = false;                  ///< the flight is under way
    float Speed = 0.1f;                  ///< share of the start distance covered per physics step
    float RealSpeed = 0.0f;   ///< distance per physics step toward the target, fixed at launch
    float MooveSpeed = 0.1f;  ///< walking distance per physics step after landing
    /// The body's vertical speed: the upward speed at launch, less Gravity every step.
    float Start_Speed_Y_Down = 0.5f;
    float Gravity = 0.1f;                ///< loss of vertical speed per physics step
    SceneObject* MyTransform = nullptr;  ///< the root that travels
    SceneObject* Y_Transform = nullptr;  ///< the body; its local height is the hop and the sinking
    Animator* MyAnimator = nullptr;      ///< gets "Moove" on an alighting landing
    bool MooveForward = false;           ///< the passenger walks away
    SceneObject* ForwardPosition = nullptr;    ///< where it walks to
    Animator* MyParentAnim = nullptr;          ///< gets "BounseBool" on an alighting landing
    float RealZaderjka = 0.0f;                 ///< physics steps walked so far
    float Zaderjka = 20.0f;                    ///< walking steps before the sinking starts
    float DownForse = 0.1f;                    ///< sinking distance per physics step
    SceneObject* MoneyParticle = nullptr;      ///< money effect template, ordinary wagon
    SceneObject* MoneyParticle_Vip = nullptr;  ///< money effect template, VIP wagon
    bool Vip = false;                          ///< the flight belongs to a VIP wagon
    SceneObject* DisableObject = nullptr;      ///< the seated figure a boarding landing shows
    bool Pogruzka = false;  ///< boarding flight (true) or alighting flight (false)

    void MovePogruzka(glm::vec3 StartPosition, SceneObject* EndPosition_New, bool PogruzkaBool,
                      bool _Vip);
    void FixedUpdate() override;
    void RemapReferences(const CloneMap& map) override;

    /// Below this local height of the body a walking passenger is gone.
    static constexpr float kRemoveHeight = -15.0f;

  private:
    void FlightStep();
    void Land();
    void WalkStep();
    void SelectionTick();
};

}  // namespace loopline
