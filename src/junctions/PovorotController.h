#pragma once

#include "platform/Behaviour.h"

namespace loopline {

class AdsManager;
class Animator;
class GameController;
class PlayerController;
class SceneObject;

/// A rail junction: re-routes the locomotive on entry by its switch position and the side it
/// comes from, and once bought switches points, lights and barrier on a timer and on a tap.
class PovorotController final : public Cloneable<PovorotController, Behaviour> {
  public:
    AdsManager* ADS_SC = nullptr;  ///< receives the purchase record
    GameController* GC = nullptr;
    PlayerController* PC = nullptr;      ///< wired by the scene, not read
    SceneObject* StreklaTest = nullptr;  ///< wired by the scene, not read
    bool Polozjenie = false;             ///< the switch position; picks the pair of jump targets
    float Zaderjka = 3.0f;               ///< seconds between automatic switchings
    float Pos_New_First_Cycle_Train = 0.0f;    ///< authoring value, not read
    float Pos_New_First_Perehod_Train = 0.0f;  ///< authoring value, not read
    float Pos_New_Two_Cycle_Train = 0.0f;      ///< authoring value, not read
    float Pos_New_Two_Perehod_Train = 0.0f;    ///< authoring value, not read
    float Pos_1 = 0.0f;  ///< jump target: position true, z axis, locomotive on the greater side
    float Pos_2 = 0.0f;  ///< jump target: position true, z axis, locomotive on the smaller side
    float Pos_3 = 0.0f;  ///< jump target: position true, x axis, greater side
    float Pos_4 = 0.0f;  ///< jump target: position true, x axis, smaller side
    float Pos_5 = 0.0f;  ///< jump target: position false, z axis, greater side
    float Pos_6 = 0.0f;  ///< jump target: position false, z axis, smaller side
    float Pos_7 = 0.0f;  ///< jump target: position false, x axis, greater side
    float Pos_8 = 0.0f;  ///< jump target: position false, x axis, smaller side
    SceneObject* DisableEnv = nullptr;  ///< scenery hidden by the purchase
    Animator* StrelkaAnim = nullptr;    ///< the switch points; "Active" follows Polozjenie
    bool BuyBool = false;               ///< the junction is bought
    int Index = 0;  ///< the junction's number: suffix of its saved key, its analytics number

  private:
    bool CarutineTrue = false;  ///< the switching timer runs

  public:
    Animator* ShlackbaumAnim = nullptr;     ///< the barrier; "Open" while the light is green
    SceneObject* ObuchObject = nullptr;     ///< the tutorial hint at this junction
    int Rotate_After_Buy = 0;               ///< authoring value, not read
    SceneObject* OpenObject = nullptr;      ///< shown by the purchase
    SceneObject* Svetofor_KR = nullptr;     ///< the red light
    SceneObject* Svetofor_Zelen = nullptr;  ///< the green light

    /// A car entered an entry zone: only the locomotive is re-routed, and the switch holds.
    void EnterVoid(SceneObject* Train);
    /// The last wagon left an exit zone: the switch runs again.
    void ExitVoid();
    /// A press on the bought junction: switch at once and restart the wait.
    void TapVoid();
    /// Bought through its purchase point: open it, record and save the purchase.
    void BuyVoid();
    /// Bought in an earlier run: open it without recording or saving.
    void Loading();

    bool carutine_true() const { return CarutineTrue; }

  private:
    void Switching();
    Routine PovorotIE();
    void PurchaseSteps();
    void RecordPurchase();
    /// Moves the locomotive to `distance` by its own path mover.
    static void JumpTo(SceneObject& train, float distance);
};

}  // namespace loopline
