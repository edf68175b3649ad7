#pragma once

#include "platform/Behaviour.h"

namespace loopline {

/// Spins a decoration about its own axes; degrees per physics step.
class RotateSC final : public Cloneable<RotateSC, Behaviour> {
  public:
    float X_Speed = 0.0f;
    float Y_Speed = 0.0f;
    float Z_Speed = 0.0f;

    void FixedUpdate() override;
};

}  // namespace loopline
