#pragma once

#include <string>

#include "platform/Widget.h"

namespace loopline {

/// A text label. Rich-text price labels are plain Text whose string may carry markup.
class Text final : public Cloneable<Text, Widget> {
  public:
    std::string text;
    float font_size = 48.0f;  ///< in reference pixels
    glm::vec4 color{1.0f};
};

}  // namespace loopline
