#pragma once

#include <optional>

#include <glm/glm.hpp>

#include "platform/Component.h"
#include "platform/Widget.h"

namespace loopline {

struct Ray {
    glm::vec3 origin{0.0f};
    glm::vec3 direction{0.0f, 0.0f, 1.0f};
};

/// A perspective camera looking along its object's +z with +y up. Screen points are in
/// reference pixels, origin top left; the camera's picture covers `screen_size` of them from
/// `screen_origin` (a landscape window's view reaches beyond the canvas at either side).
class Camera final : public Cloneable<Camera> {
  public:
    float field_of_view = 60.0f;  ///< vertical, degrees
    float near_plane = 0.3f;
    float far_plane = 2000.0f;
    glm::vec2 screen_origin{0.0f};
    glm::vec2 screen_size = kReferenceCanvas;

    glm::vec3 forward() const;
    glm::vec3 up() const;
    glm::mat4 ViewMatrix() const;
    glm::mat4 ProjectionMatrix(float aspect) const;
    Ray ScreenPointToRay(glm::vec2 screen_point) const;
    /// Where a world point appears on the screen; none when it is behind the camera.
    std::optional<glm::vec2> WorldToScreenPoint(const glm::vec3& point) const;
};

}  // namespace loopline
