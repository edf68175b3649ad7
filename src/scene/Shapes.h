#pragma once

#include <string>

#include <glm/glm.hpp>

#include "platform/MeshShape.h"

namespace loopline {

class SceneObject;

/// Gives an object its look: one primitive in a flat colour, optionally offset and labelled.
MeshShape& AddShape(SceneObject& object, MeshShape::Kind kind, glm::vec3 size, glm::vec4 color,
                    glm::vec3 offset = glm::vec3(0.0f), std::string label = {});

/// Gives an object a model with no primitive behind it (a building, a sign): drawn only where
/// the renderer has loaded the scene's models.
MeshShape& AddModelOnly(SceneObject& object, std::string model);

/// Paints a stop zone onto the track bed in the colour of what it is for: a band as long as
/// the zone and a little wider than the ballast, just above it, under the sleepers and rails.
MeshShape& AddZoneMark(SceneObject& zone, glm::vec3 zone_size, glm::vec4 color,
                       std::string label = {});

}  // namespace loopline
