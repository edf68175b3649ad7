#pragma once

#include "platform/Behaviour.h"

namespace loopline {

/// Gives the object's animator a random tempo once, so a crowd does not move in step.
class AnimRandomSpeed final : public Cloneable<AnimRandomSpeed, Behaviour> {
  public:
    void Start() override;
};

}  // namespace loopline
