#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "platform/MeshShape.h"

namespace loopline {

struct ShapeVertex {
    glm::vec3 position;
    glm::vec3 normal;
};

/// Triangles of one primitive of unit extents centred on the origin (a box of size 1, a
/// cylinder of diameter 1 and height 1 along y, ...), so that an instance scales it to its size.
std::vector<ShapeVertex> BuildShapeMesh(MeshShape::Kind kind);

}  // namespace loopline
