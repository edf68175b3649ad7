#include "app/render/ModelKit.h"

#include <array>
#include <string_view>

#include "app/render/ModelFile.h"

namespace loopline {

namespace {

// The nodes that the game animates, and the track's pieces that are laid along the path one by
// one, as assets/make_models.py names them.
constexpr std::array<std::string_view, 11> kMovingNodes{
    "Wheel_1", "Wheel_2",    "Wheel_3", "Wheel_4", "Light_Red", "Light_Green",
    "Barrier", "PricePlate", "Ballast", "Sleeper", "Rail"};

void Append(MeshData& mesh, const ModelVertex& v) {
    mesh.vertices.push_back({v.position, v.normal, v.color});
}

/// The tint's material is pure white; the sRGB curve may leave it a rounding short of 1.
bool IsTint(const glm::vec4& color) {
    return color.r > 0.999f && color.g > 0.999f && color.b > 0.999f;
}

}  // namespace

ModelMeshes SplitModel(const Model& model) {
    ModelMeshes out;
    std::vector<int> moving;
    for (std::string_view name : kMovingNodes) {
        const int node = model.FindNode(name);
        if (node <= 0) continue;
        moving.push_back(node);
        ModelPartMesh part{std::string(name), model.NodeMatrix(node), {}};
        for (const ModelVertex& v : model.Triangles(node))
            Append(part.mesh, v);
        if (!part.mesh.vertices.empty()) out.parts.push_back(std::move(part));
    }
    const std::vector<ModelVertex> body = model.Triangles(0, moving);
    // Corners come in threes with one material each: a pure white triangle is the tint's.
    for (std::size_t i = 0; i + 2 < body.size(); i += 3) {
        MeshData& target = IsTint(body[i].color) ? out.tinted : out.body;
        for (std::size_t k = 0; k < 3; ++k)
            Append(target, body[i + k]);
    }
    return out;
}

}  // namespace loopline
