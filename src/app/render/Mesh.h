#pragma once

#include <vector>

#include <glm/glm.hpp>

namespace loopline {

/// One corner of a flat-shaded triangle: every triangle carries its face normal and its
/// material's base colour (sRGB, as artists pick it) on all three corners.
struct MeshVertex {
    glm::vec3 position;
    glm::vec3 normal;
    glm::vec4 color{1.0f};
};

/// What the renderer draws for one model or primitive: a triangle list, three vertices per
/// triangle. A model loader fills one per model; each instance multiplies its colour by a tint.
struct MeshData {
    std::vector<MeshVertex> vertices;
};

/// Radius of the sphere about the origin that holds every vertex.
float BoundingRadius(const MeshData& mesh);

}  // namespace loopline
