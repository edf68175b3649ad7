/*
 * Turns a flat triangle list into one vertex array and two index lists in a single pass. Ordered
 * maps keyed on the raw floats find repeats, so corners merge only when their components compare
 * equal, not when they are merely close.
 */
#include "app/render/SharedVertices.h"

#include <array>
#include <map>

namespace loopline {
namespace {

using Corner = std::array<float, 10>;
using Place = std::array<float, 3>;

Corner CornerOf(const MeshVertex& v) {
    return {v.position.x, v.position.y, v.position.z, v.normal.x, v.normal.y,
            v.normal.z,   v.color.r,    v.color.g,    v.color.b,  v.color.a};
}

}  // namespace

SharedVertices ShareVertices(const MeshData& mesh) {
    SharedVertices shared;
    std::map<Corner, std::uint32_t> corners;
    std::map<Place, std::uint32_t> places;
    shared.triangles.reserve(mesh.vertices.size());
    shared.outline.reserve(mesh.vertices.size());
    for (const MeshVertex& v : mesh.vertices) {
        const auto next = static_cast<std::uint32_t>(shared.vertices.size());
        // A known corner keeps its earlier index; a new one takes `next`, which must equal the
        // position of the push below.
        const auto [corner, new_corner] = corners.try_emplace(CornerOf(v), next);
        if (new_corner) shared.vertices.push_back(v);
        shared.triangles.push_back(corner->second);
        // The first corner stored at a place stands for every corner there.
        const auto place =
            places.try_emplace({v.position.x, v.position.y, v.position.z}, corner->second).first;
        shared.outline.push_back(place->second);
    }
    return shared;
}

}  // namespace loopline
