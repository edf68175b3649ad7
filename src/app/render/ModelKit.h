#pragma once

#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "app/render/Mesh.h"

namespace loopline {

struct Model;

/// A part of a model that the renderer moves or places on its own (a wheel, a junction light,
/// the barrier, a price plate, a piece of track): its triangles in the node's own space and
/// where the node rests in the model.
struct ModelPartMesh {
    std::string node;
    glm::mat4 rest{1.0f};
    MeshData mesh;
};

/// A model split for drawing: the still body, the triangles of its "TypeColor" material (white,
/// tinted per instance) and the moving parts.
struct ModelMeshes {
    MeshData body;
    MeshData tinted;
    std::vector<ModelPartMesh> parts;
};

/// Splits a model into what the renderer uploads; the node names that move are the kit's.
ModelMeshes SplitModel(const Model& model);

}  // namespace loopline
