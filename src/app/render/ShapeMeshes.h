#pragma once

#include "app/render/Mesh.h"
#include "platform/MeshShape.h"

namespace loopline {

/// Triangles of one primitive of unit extents centred on the origin (a box of size 1, a
/// cylinder of diameter 1 and height 1 along y, ...), so that an instance scales it to its size.
/// The ground is a tile of one unit with a low-poly grid of faintly varied greens.
MeshData BuildShapeMesh(MeshShape::Kind kind);

}  // namespace loopline
