#pragma once

#include <cstdint>
#include <vector>

#include "app/render/Mesh.h"

namespace loopline {

/// A triangle list drawn through indices, each distinct corner stored once, so the GL shades a
/// corner that several triangles share once instead of once per triangle. The software
/// renderers that the window and the page meet shade every corner they are given.
struct SharedVertices {
    std::vector<MeshVertex> vertices;
    /// The triangles as given, three indices each.
    std::vector<std::uint32_t> triangles;
    /// The same triangles with corners at one place made one, whatever their normal or
    /// colour: the sun's pass reads positions alone.
    std::vector<std::uint32_t> outline;
};

SharedVertices ShareVertices(const MeshData& mesh);

}  // namespace loopline
