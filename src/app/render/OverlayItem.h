#pragma once

#include <string>

#include <glm/glm.hpp>

namespace loopline {

/// A label or world sprite of the last drawn frame, placed on the view for the UI painter.
struct OverlayItem {
    glm::vec2 view_point;        ///< 0..1 across and down the view
    float view_height = 0.0f;    ///< its size as a fraction of the view's height
    const std::string* text;     ///< the label; owned by the scene, valid until the next step
    const std::string* picture;  ///< a world sprite's picture, or null for a shape's label
    glm::vec4 color{1.0f};       ///< the labelled shape's colour (a badge in its type's colour)
    /// A price on a model's own plate, which carries the coin and the dark ground already.
    bool on_plate = false;
};

}  // namespace loopline
