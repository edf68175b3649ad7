/*
 * Derives view and projection matrices from the object's pose and the lens fields, and maps
 * between screen points and world space. Both mappings use the same field of view and screen
 * rectangle, so a ray cast through a projected point passes through the original one.
 */
#include "platform/Camera.h"

#include <glm/gtc/matrix_transform.hpp>

#include "platform/SceneObject.h"

namespace loopline {

glm::vec3 Camera::forward() const {
    return object().rotation() * glm::vec3(0, 0, 1);
}

glm::vec3 Camera::up() const {
    return object().rotation() * glm::vec3(0, 1, 0);
}

glm::mat4 Camera::ViewMatrix() const {
    const glm::vec3 eye = object().position();
    return glm::lookAt(eye, eye + forward(), up());
}

glm::mat4 Camera::ProjectionMatrix(float aspect) const {
    return glm::perspective(glm::radians(field_of_view), aspect, near_plane, far_plane);
}

Ray Camera::ScreenPointToRay(glm::vec2 screen_point) const {
    const glm::vec2 on_screen = screen_point - screen_origin;
    // Runs from -1 at the left edge to 1 at the right: three quarters across gives 0.5.
    const float ndc_x = 2.0f * on_screen.x / screen_size.x - 1.0f;
    const float ndc_y = 1.0f - 2.0f * on_screen.y / screen_size.y;
    const float tan_half = std::tan(glm::radians(field_of_view) * 0.5f);
    const float aspect = screen_size.x / screen_size.y;
    const glm::vec3 f = forward();
    const glm::vec3 u = up();
    // Matches the sideways axis of lookAt: unrotated, forward +z and up +y give -x.
    const glm::vec3 right = glm::normalize(glm::cross(f, u));
    const glm::vec3 direction = f + right * (ndc_x * tan_half * aspect) + u * (ndc_y * tan_half);
    return Ray{object().position(), glm::normalize(direction)};
}

std::optional<glm::vec2> Camera::WorldToScreenPoint(const glm::vec3& point) const {
    const glm::vec4 clip =
        ProjectionMatrix(screen_size.x / screen_size.y) * ViewMatrix() * glm::vec4(point, 1.0f);
    // Here w is the depth along forward; dividing by a negative one would mirror a point behind
    // the camera onto the screen.
    if (clip.w <= 0.0f) return std::nullopt;
    const glm::vec3 ndc = glm::vec3(clip) / clip.w;
    return screen_origin +
           glm::vec2((ndc.x + 1.0f) * 0.5f * screen_size.x, (1.0f - ndc.y) * 0.5f * screen_size.y);
}

}  // namespace loopline
