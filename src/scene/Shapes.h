#pragma once

#include <string>

#include <glm/glm.hpp>

#include "platform/MeshShape.h"

namespace loopline {

class SceneObject;

/// Gives an object its look: one primitive in a flat colour, optionally offset and labelled.
MeshShape& AddShape(SceneObject& object, MeshShape::Kind kind, glm::vec3 size, glm::vec4 color,
                    glm::vec3 offset = glm::vec3(0.0f), std::string label = {});

}  // namespace loopline
