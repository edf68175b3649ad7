#pragma once

#include "platform/Behaviour.h"

namespace loopline {

class Animator;

/// End-of-animation actions: remove the object (money effects) or freeze its animator.
class DeativerSC final : public Cloneable<DeativerSC, Behaviour> {
  public:
    Animator* MyAnimator = nullptr;

    void DestroyVoid();
    void AnimatorDisabled();
    bool CallOperation(std::string_view operation, std::string_view argument) override;
    void RemapReferences(const CloneMap& map) override { map.Remap(MyAnimator); }
};

}  // namespace loopline
