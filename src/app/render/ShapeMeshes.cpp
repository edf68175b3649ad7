#include "app/render/ShapeMeshes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace loopline {

namespace {

// Few sides: the look is low-poly on purpose, and the software renderer stays fast.
constexpr int kSides = 10;
constexpr int kRings = 4;

void AddTriangle(std::vector<MeshVertex>& out, glm::vec3 a, glm::vec3 b, glm::vec3 c) {
    const glm::vec3 cross = glm::cross(b - a, c - a);
    // Rings that meet (a sphere's equator) leave slivers with no area and no normal.
    if (glm::dot(cross, cross) < 1e-12f) return;
    const glm::vec3 n = glm::normalize(cross);
    out.push_back({a, n});
    out.push_back({b, n});
    out.push_back({c, n});
}

void AddQuad(std::vector<MeshVertex>& out, glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d) {
    AddTriangle(out, a, b, c);
    AddTriangle(out, a, c, d);
}

std::vector<MeshVertex> Box() {
    std::vector<MeshVertex> out;
    const float h = 0.5f;
    const glm::vec3 p[8] = {{-h, -h, -h}, {h, -h, -h}, {h, h, -h}, {-h, h, -h},
                            {-h, -h, h},  {h, -h, h},  {h, h, h},  {-h, h, h}};
    AddQuad(out, p[0], p[3], p[2], p[1]);  // back
    AddQuad(out, p[4], p[5], p[6], p[7]);  // front
    AddQuad(out, p[0], p[4], p[7], p[3]);  // left
    AddQuad(out, p[1], p[2], p[6], p[5]);  // right
    AddQuad(out, p[3], p[7], p[6], p[2]);  // top
    AddQuad(out, p[0], p[1], p[5], p[4]);  // bottom
    return out;
}

glm::vec3 Ring(float angle, float radius, float y) {
    return {radius * std::cos(angle), y, radius * std::sin(angle)};
}

/// A solid of revolution about y through the profile (radius, y) from bottom to top.
std::vector<MeshVertex> Lathe(const std::vector<glm::vec2>& profile) {
    std::vector<MeshVertex> out;
    const float step = 2.0f * std::numbers::pi_v<float> / kSides;
    for (std::size_t i = 0; i + 1 < profile.size(); ++i) {
        const glm::vec2 lo = profile[i];
        const glm::vec2 hi = profile[i + 1];
        for (int s = 0; s < kSides; ++s) {
            const float a0 = step * static_cast<float>(s);
            const float a1 = a0 + step;
            const glm::vec3 b0 = Ring(a0, lo.x, lo.y), b1 = Ring(a1, lo.x, lo.y);
            const glm::vec3 t0 = Ring(a0, hi.x, hi.y), t1 = Ring(a1, hi.x, hi.y);
            if (lo.x <= 0.0f) {
                AddTriangle(out, b0, t1, t0);
            } else if (hi.x <= 0.0f) {
                AddTriangle(out, b0, b1, t0);
            } else {
                AddQuad(out, b0, b1, t1, t0);
            }
        }
    }
    // Triangles were wound for an outward normal seen from outside with a y-up lathe; a
    // clockwise ring order flips them, so fix every normal to point away from the axis.
    for (std::size_t i = 0; i < out.size(); i += 3) {
        const glm::vec3 centre =
            (out[i].position + out[i + 1].position + out[i + 2].position) / 3.0f;
        if (glm::dot(out[i].normal, centre) < 0.0f) {
            std::swap(out[i + 1], out[i + 2]);
            const glm::vec3 flipped = -out[i].normal;
            for (int k = 0; k < 3; ++k)
                out[i + k].normal = flipped;
        }
    }
    return out;
}

/// Two half ellipses of radii (rx, ry) centred at y_low and y_high, joined by a straight side.
std::vector<glm::vec2> RoundedProfile(float rx, float ry, float y_low, float y_high) {
    std::vector<glm::vec2> profile;
    const float half_pi = std::numbers::pi_v<float> * 0.5f;
    for (int r = 0; r <= kRings / 2; ++r) {
        const float a = -half_pi + half_pi * static_cast<float>(r) / (kRings / 2);
        profile.push_back({rx * std::cos(a), y_low + ry * std::sin(a)});
    }
    for (int r = 0; r <= kRings / 2; ++r) {
        const float a = half_pi * static_cast<float>(r) / (kRings / 2);
        profile.push_back({rx * std::cos(a), y_high + ry * std::sin(a)});
    }
    return profile;
}

/// A passenger: a rounded body in the lower two thirds and a head on top, in a unit box.
std::vector<MeshVertex> Figure() {
    std::vector<MeshVertex> out = Lathe({{0.0f, -0.5f},
                                         {0.36f, -0.5f},
                                         {0.44f, -0.28f},
                                         {0.46f, 0.0f},
                                         {0.34f, 0.12f},
                                         {0.0f, 0.16f}});
    // Built about the origin, where the lathe turns its normals outward, then lifted.
    std::vector<MeshVertex> head = Lathe(RoundedProfile(0.3f, 0.17f, 0.0f, 0.0f));
    for (MeshVertex& v : head)
        v.position.y += 0.33f;
    out.insert(out.end(), head.begin(), head.end());
    return out;
}

/// A stable pseudo-random number in [0, 1) per grid corner.
float Jitter(int x, int z) {
    std::uint32_t h =
        static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(z) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return static_cast<float>((h ^ (h >> 16)) & 0xffffu) / 65536.0f;
}

/// A unit square tile whose top is a grid of triangles, each a slightly different shade, with
/// corners nudged up and down a little so the light catches the facets. Edges stay at height
/// 0 so neighbouring tiles meet without a seam.
std::vector<MeshVertex> GroundTile() {
    constexpr int kCells = 8;
    std::vector<MeshVertex> out;
    auto corner = [](int x, int z) {
        const bool edge = x == 0 || z == 0 || x == kCells || z == kCells;
        const float lift = edge ? 0.0f : (Jitter(x, z) - 0.5f) * 0.004f;
        return glm::vec3(static_cast<float>(x) / kCells - 0.5f, lift,
                         static_cast<float>(z) / kCells - 0.5f);
    };
    for (int z = 0; z < kCells; ++z)
        for (int x = 0; x < kCells; ++x) {
            const glm::vec3 a = corner(x, z), b = corner(x + 1, z), c = corner(x + 1, z + 1),
                            d = corner(x, z + 1);
            const std::size_t first = out.size();
            AddTriangle(out, a, c, b);
            AddTriangle(out, a, d, c);
            for (std::size_t i = first; i < out.size(); ++i) {
                const float shade =
                    0.96f + 0.06f * Jitter(x * 2 + static_cast<int>(i - first) / 3, z * 7 + 101);
                out[i].color = glm::vec4(shade, shade, shade, 1.0f);
            }
        }
    return out;
}

}  // namespace

float BoundingRadius(const MeshData& mesh) {
    float most = 0.0f;
    for (const MeshVertex& v : mesh.vertices)
        most = std::max(most, glm::length(v.position));
    return most;
}

MeshData BuildShapeMesh(MeshShape::Kind kind) {
    switch (kind) {
        case MeshShape::Kind::kBox:
            return {Box()};
        case MeshShape::Kind::kCylinder:
            return {Lathe({{0.0f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {0.0f, 0.5f}})};
        case MeshShape::Kind::kSphere:
            return {Lathe(RoundedProfile(0.5f, 0.5f, 0.0f, 0.0f))};
        case MeshShape::Kind::kCone:
            return {Lathe({{0.0f, -0.5f}, {0.5f, -0.5f}, {0.0f, 0.5f}})};
        case MeshShape::Kind::kCapsule:
            // Caps a quarter of the height each, so that a size of (1, 2, 1) keeps round ends.
            return {Lathe(RoundedProfile(0.5f, 0.25f, -0.25f, 0.25f))};
        case MeshShape::Kind::kFigure:
            return {Figure()};
        case MeshShape::Kind::kGround:
            return {GroundTile()};
    }
    return {Box()};
}

}  // namespace loopline
