#pragma once

#include "platform/Behaviour.h"

namespace loopline {

class Animator;
class GameController;
class PovorotController;
class SceneObject;
class SpotController;

/// A junction's purchase point, on its purchase zone: the price panel rises while the train
/// passes, and buying opens the junction for good.
class BuyNewRailTriggerSC final : public Cloneable<BuyNewRailTriggerSC, Behaviour> {
  public:
    GameController* GC = nullptr;
    Animator* BuyPanel = nullptr;            ///< the price panel; "Active" raises it
    SceneObject* Strelka = nullptr;          ///< the junction's switch, shown once bought
    PovorotController* PovorotSC = nullptr;  ///< the junction; its Index names the saved key
    SpotController* SpotSC = nullptr;        ///< wired by the scene, not read

    /// Restores a junction bought in an earlier run.
    void Start() override;
    /// The locomotive entered the zone: raise the panel.
    void EnterVoid();
    /// The last wagon left the zone: lower the panel.
    void ExitVoid();
    /// Paid for by a press on the panel.
    void BuyVoid();

  private:
    void ShowBought();
};

}  // namespace loopline
