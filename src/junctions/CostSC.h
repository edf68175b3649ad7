#pragma once

#include "platform/Behaviour.h"

namespace loopline {

/// The price tag on a purchase point's tap target.
class CostSC final : public Cloneable<CostSC, Behaviour> {
  public:
    int Cost = 0;  ///< whole money units charged when the point is bought
};

}  // namespace loopline
