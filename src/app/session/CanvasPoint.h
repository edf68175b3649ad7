#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <glm/glm.hpp>

namespace loopline {

class Camera;
class World;

/// Where a player would put a finger to press the named object, in reference pixels: the middle
/// of a widget's rect, or where the camera shows the middle of an object's collider. Empty,
/// with the reason in `error`, when there is no such object or it is not on the canvas. Tests
/// and the hosts' own commands press there through the real event road.
std::optional<glm::vec2> CanvasPointOf(const World& world, const Camera& camera,
                                       std::string_view name, std::string& error);

}  // namespace loopline
