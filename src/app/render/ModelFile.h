#pragma once

// A glTF 2.0 binary model (.glb) as plain data for the renderer to upload: no OpenGL here, so
// the tests read every model headless.
//
// How the renderer uses it:
//
//     ModelFileResult file = ReadModelFile(scene.data.models.at("locomotive"));
//     if (!file.model) { report file.error ("FILE: reason"); draw the old shapes instead; }
//     const Model& model = *file.model;
//     // Still models: every triangle in one list, uploaded once.
//     std::vector<ModelVertex> all = model.Triangles();
//     // Models with moving parts: the body without them, and each part in its own space,
//     // drawn at object_matrix * matrices[part] with the part's turn:
//     const int wheels = model.FindNode("Wheels");
//     std::vector<ModelVertex> body = model.Triangles(0, std::array{wheels});
//     std::vector<ModelVertex> wheel = model.Triangles(model.FindNode("Wheel_1"));
//     std::vector<glm::mat4> turns(model.nodes.size(), glm::mat4(1.0f));
//     turns[wheel_index] = glm::rotate(glm::mat4(1.0f), angle, glm::vec3(1, 0, 0));
//     const std::vector<glm::mat4> matrices = model.NodeMatrices(turns);
//
// Or read ModelMesh / ModelPrimitive directly: indexed triangles per material, with the
// material's name and linear colour.
//
// Primitive colours are linear, as glTF stores them (Triangles gives sRGB); a material named
// "TypeColor"
// is meant to be tinted (the passenger's type colour). Node names that the game animates are
// listed in assets/make_models.py, beside each model.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace loopline {

/// Triangles in one flat material.
struct ModelPrimitive {
    std::vector<glm::vec3> positions;
    std::vector<glm::vec3> normals;      ///< one per position, unit length
    std::vector<std::uint32_t> indices;  ///< three per triangle, each below positions.size()
    std::string material;                ///< the material's name, empty when it has none
    glm::vec4 color{1.0f};               ///< base colour, linear, alpha in w
    glm::vec3 emissive{0.0f};            ///< glow, linear; zero for most materials
    bool double_sided = false;           ///< false: back faces may be culled
};

struct ModelMesh {
    std::string name;
    std::vector<ModelPrimitive> primitives;
};

/// One corner of a flat-shaded triangle, ready to upload.
struct ModelVertex {
    glm::vec3 position;
    glm::vec3 normal;
    glm::vec4 color;  ///< the material's base colour in sRGB, as the renderer's meshes take it
};

/// One node of the model's tree, with its transform relative to its parent.
struct ModelNode {
    std::string name;
    int parent = -1;            ///< index in Model::nodes, -1 for a root
    std::vector<int> children;  ///< indices in Model::nodes, in file order
    int mesh = -1;              ///< index in Model::meshes, -1 for an empty node
    glm::vec3 translation{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 scale{1.0f};

    glm::mat4 LocalMatrix() const;
};

/// Model-space bounds; empty (min above max) for a model without vertices.
struct ModelBounds {
    glm::vec3 min{0.0f};
    glm::vec3 max{0.0f};
};

/// A whole model: the default scene's nodes, parents always before their children.
struct Model {
    std::vector<ModelNode> nodes;
    std::vector<ModelMesh> meshes;

    /// The first node with this name, or -1.
    int FindNode(std::string_view name) const;
    /// The node's transform into model space: its parents' transforms and its own.
    glm::mat4 NodeMatrix(int node) const;
    /// Every node's transform into model space, each node's own transform followed by its
    /// entry in `turns` (one per node, or none at all for the model at rest).
    std::vector<glm::mat4> NodeMatrices(std::span<const glm::mat4> turns = {}) const;
    /// The box around every vertex of every node's mesh, in model space.
    ModelBounds Bounds() const;
    /// The triangles of `node`'s mesh and of every node below it, in `node`'s own space (its
    /// own transform left out), three corners each; the subtrees of the nodes in `skip` are
    /// left out, so a part that moves can be drawn on its own.
    std::vector<ModelVertex> Triangles(int node = 0, std::span<const int> skip = {}) const;
};

/// A model, or the one message that says why the file was refused.
struct ModelFileResult {
    std::optional<Model> model;
    std::string error;  ///< "FILE: what is wrong", empty when the model is good
};

/// Reads a .glb from memory; `file_name` only names it in the message. A model must be whole
/// in the one file: it may not name other files (buffers or images by URI).
ModelFileResult ParseModel(std::span<const std::uint8_t> bytes, const std::string& file_name);

/// Reads a .glb file.
ModelFileResult ReadModelFile(const std::string& path);

}  // namespace loopline
