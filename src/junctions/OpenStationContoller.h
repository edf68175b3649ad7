#pragma once

#include "platform/Behaviour.h"

namespace loopline {

class PlayerController;
class SceneObject;

/// A station's purchase point, on its own tap target: buying shows the station for good.
class OpenStationContoller final : public Cloneable<OpenStationContoller, Behaviour> {
  public:
    PlayerController* PC = nullptr;     ///< reaches the game controller
    SceneObject* OpenObject = nullptr;  ///< shown once bought
    SceneObject* OpenMesh = nullptr;    ///< shown once bought
    int Index = 0;                      ///< the purchase point's number, suffix of its saved key

    /// Restores a station bought in an earlier run.
    void Start() override;
    /// Paid for by a press on the point.
    void BuyVoid();

  private:
    void ShowBought();
};

}  // namespace loopline
