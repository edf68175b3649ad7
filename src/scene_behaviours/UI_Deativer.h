#pragma once

#include "platform/Behaviour.h"

namespace loopline {

/// Hides its own object from an animation event or a control.
class UI_Deativer final : public Cloneable<UI_Deativer, Behaviour> {
  public:
    void Disable();
    bool CallOperation(std::string_view operation, std::string_view argument) override;
};

}  // namespace loopline
