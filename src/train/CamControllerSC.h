#pragma once

#include "platform/Behaviour.h"

namespace loopline {

class SceneObject;

/// Moves its object toward a target, closing a fixed share of the gap each physics step.
class CamControllerSC final : public Cloneable<CamControllerSC, Behaviour> {
  public:
    float Speed = 0.1f;                      ///< share of the remaining gap closed per step
    SceneObject* ActiveTransform = nullptr;  ///< the target followed

    void FixedUpdate() override;

    /// Closer than this, the camera stays put.
    static constexpr float kDeadZone = 0.1f;
};

}  // namespace loopline
