#pragma once

#include "platform/Behaviour.h"

namespace loopline {

/// Ends the "Active" animation of a station purchase point, so the next raise plays it again.
class SpotAnimSC final : public Cloneable<SpotAnimSC, Behaviour> {
  public:
    void EndAnim();
    bool CallOperation(std::string_view operation, std::string_view argument) override;
};

}  // namespace loopline
