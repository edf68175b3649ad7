#pragma once

#include <variant>

#include <glm/glm.hpp>

namespace loopline {

/// A box in world space: its centre, its axes (the columns, of unit length) and half its size
/// along each.
struct OrientedBox {
    glm::vec3 centre{0.0f};
    glm::mat3 axes{1.0f};
    glm::vec3 half{0.5f};
};

/// The points within `radius` of the segment from `a` to `b`: a capsule, or a sphere when the
/// ends are the same point.
struct Capsule {
    glm::vec3 a{0.0f};
    glm::vec3 b{0.0f};
    float radius = 0.5f;
};

/// A collider's shape where it stands.
using Solid = std::variant<OrientedBox, Capsule>;

// Two solids overlap when they share a point inside both: the depth of the overlap is more than
// zero. Solids that only touch (faces, edges or corners meeting, a sphere resting on a face) do
// not overlap, so a car that stands exactly on a zone's edge is outside it.

/// Separating axes: the boxes' face normals and the cross products of their edges. Edges within
/// a millionth of a radian of parallel give no axis of their own; the face normals stand in for
/// it, which may call boxes overlapping that are apart by that angle times their size.
bool Overlap(const OrientedBox& first, const OrientedBox& second);
/// The nearest point of the segment to the box, nearer than the radius.
bool Overlap(const OrientedBox& box, const Capsule& capsule);
/// The nearest points of the two segments, nearer than the radii together.
bool Overlap(const Capsule& first, const Capsule& second);
bool Overlap(const Solid& first, const Solid& second);

}  // namespace loopline
