#pragma once

#include <vector>

#include "platform/Behaviour.h"

namespace loopline {

class Look;

/// Something that a purchase shows rises in from the ground instead of popping up whole, and
/// the figures on it walk in; shown at start-up (restored, or there from the first) it stands.
class RiseInLook final : public Cloneable<RiseInLook, Behaviour> {
  public:
    Look* MyLook = nullptr;
    std::vector<Look*> Walkers;  ///< walk in along their own z while it rises
    float RiseSeconds = 0.5f;
    float WalkSeconds = 0.9f;
    float Depth = 8.0f;      ///< how far under the ground it starts
    float WalkFrom = 14.0f;  ///< how far along its platform a walker starts

    void Start() override;
    void Update() override;
    void RemapReferences(const CloneMap& map) override;

    /// 0..1 how far it has risen.
    float risen() const { return risen_; }

  private:
    float shown_at_ = -1.0f;  ///< world seconds when the purchase showed it
    float risen_ = 1.0f;
};

}  // namespace loopline
