#pragma once

#include <string>

#include "platform/Widget.h"

namespace loopline {

/// A picture on the canvas, named; the renderer knows how to draw each name.
class Image final : public Cloneable<Image, Widget> {
  public:
    std::string picture;
    glm::vec4 color{1.0f};
};

}  // namespace loopline
