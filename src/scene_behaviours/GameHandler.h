#pragma once

#include "platform/Behaviour.h"

namespace loopline {

/// Watches the keyboard for the debug screenshot.
class GameHandler final : public Cloneable<GameHandler, Behaviour> {
  public:
    void Update() override;
};

}  // namespace loopline
