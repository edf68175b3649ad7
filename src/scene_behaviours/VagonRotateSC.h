#pragma once

#include "platform/Behaviour.h"

namespace loopline {

/// Rocking parameters of a wagon, kept for the scene's authors; the game neither reads nor
/// writes them.
class VagonRotateSC final : public Cloneable<VagonRotateSC, Behaviour> {
  public:
    float SpeedZ = 0.0f;
    bool RotateBool = false;
    float MixZ = 0.0f;
    float MaxZ = 0.0f;
    float RealRotate = 0.0f;
};

}  // namespace loopline
