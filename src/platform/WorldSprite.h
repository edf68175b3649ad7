#pragma once

#include <string>

#include "platform/Component.h"

namespace loopline {

/// A picture standing in the world at its object's position (the map's purchase markers).
class WorldSprite final : public Cloneable<WorldSprite> {
  public:
    std::string picture;
    std::string label;  ///< drawn under the picture, e.g. the price
    float size = 6.0f;  ///< world units
};

}  // namespace loopline
