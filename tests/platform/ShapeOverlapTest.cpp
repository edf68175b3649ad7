#include "platform/ShapeOverlap.h"

#include <array>
#include <cmath>
#include <random>

#include <gtest/gtest.h>
#include <glm/gtc/quaternion.hpp>

namespace loopline {
namespace {

OrientedBox Box(glm::vec3 centre, glm::vec3 turn_axis = {0, 1, 0}, float turn_degrees = 0.0f,
                glm::vec3 half = glm::vec3(0.5f)) {
    return {centre, glm::mat3_cast(glm::angleAxis(glm::radians(turn_degrees), turn_axis)), half};
}

TEST(ShapeOverlapTest, TwoBoxesApartOnlyAlongTheirEdgesCrossProduct) {
    // Each cube turned 45 degrees presents an edge to the other: one along z, one along y. No
    // face normal parts them; x, the edges' cross product, does once the centres are more than
    // two half-diagonals apart.
    const float reach = std::sqrt(2.0f);
    const OrientedBox first = Box({0, 0, 0}, {0, 0, 1}, 45.0f);
    struct Case {
        const char* name;
        float gap;
        bool overlaps;
    };
    for (const Case c : {Case{"apart", 0.01f, false}, Case{"crossed", -0.01f, true}}) {
        SCOPED_TRACE(c.name);
        const OrientedBox second = Box({reach + c.gap, 0, 0}, {0, 1, 0}, 45.0f);
        EXPECT_EQ(Overlap(first, second), c.overlaps);
        EXPECT_EQ(Overlap(Solid(second), Solid(first)), c.overlaps);
    }
}

TEST(ShapeOverlapTest, ACapsuleOverlapsABoxWhenItsSegmentComesNearerThanItsRadius) {
    const OrientedBox box = Box({0, 0, 0});
    // Along the line through the corner (0.5, 0.5, 0.5) at 0.3 from it, outward along the
    // corner's diagonal, and square to that diagonal: the corner is its nearest point.
    const glm::vec3 out = glm::normalize(glm::vec3(1, 1, 1));
    const glm::vec3 across = glm::normalize(glm::vec3(1, -1, 0));
    const glm::vec3 past_corner = glm::vec3(0.5f) + out * 0.3f;
    struct Case {
        const char* name;
        glm::vec3 a;
        glm::vec3 b;
        float radius;
        bool overlaps;
        bool touching = false;  ///< exactly, which only axis-aligned numbers can say
    };
    const Case cases[] = {
        {"over the top face, short of it", {-2, 1.2f, 0}, {2, 1.2f, 0}, 0.69f, false},
        {"over the top face, reaching it", {-2, 1.2f, 0}, {2, 1.2f, 0}, 0.71f, true},
        {"beside an edge, short of it", {1, 1, -2}, {1, 1, 2}, 0.70f, false},
        {"beside an edge, reaching it", {1, 1, -2}, {1, 1, 2}, 0.71f, true},
        {"past the corner, short of it", past_corner - across * 2.0f, past_corner + across, 0.29f,
         false},
        {"past the corner, reaching it", past_corner - across * 2.0f, past_corner + across, 0.31f,
         true},
        {"through the box, thin", {-2, 0.1f, 0.2f}, {2, -0.1f, 0}, 0.01f, true},
        {"ending short of the face", {3, 0, 0}, {1.0f, 0, 0}, 0.49f, false},
        {"a sphere resting on the face", {0, 0, 1}, {0, 0, 1}, 0.5f, false, true},
        {"a sphere sunk into the face", {0, 0, 0.99f}, {0, 0, 0.99f}, 0.5f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Capsule capsule{c.a, c.b, c.radius};
        EXPECT_EQ(Overlap(box, capsule), c.overlaps);
        if (c.touching) continue;
        // A box turned and moved with the capsule gives the same answer.
        const glm::quat turn =
            glm::angleAxis(glm::radians(30.0f), glm::normalize(glm::vec3(1, 2, 3)));
        const glm::vec3 shift{100, -20, 7};
        const OrientedBox moved{shift, glm::mat3_cast(turn), box.half};
        EXPECT_EQ(
            Overlap(Solid(Capsule{turn * c.a + shift, turn * c.b + shift, c.radius}), Solid(moved)),
            c.overlaps);
    }
}

TEST(ShapeOverlapTest, CapsulesAndSpheresOverlapNearerThanTheirRadiiTogether) {
    struct Case {
        const char* name;
        Capsule first;
        Capsule second;
        bool overlaps;
    };
    const Case cases[] = {
        {"parallel, touching", {{0, 0, 0}, {0, 4, 0}, 0.5f}, {{1, 1, 0}, {1, 3, 0}, 0.5f}, false},
        {"parallel, closer",
         {{0, 0, 0}, {0, 4, 0}, 0.5f},
         {{0.9f, 1, 0}, {0.9f, 3, 0}, 0.5f},
         true},
        {"crossed a unit apart, reaching",
         {{-2, 0, 0}, {2, 0, 0}, 0.6f},
         {{0, 1, -2}, {0, 1, 2}, 0.5f},
         true},
        {"crossed a unit apart, short",
         {{-2, 0, 0}, {2, 0, 0}, 0.4f},
         {{0, 1, -2}, {0, 1, 2}, 0.5f},
         false},
        // In line, end to end: the nearest points are the ends, not the lines' crossing.
        {"in line, ends apart", {{0, 0, 0}, {1, 0, 0}, 0.4f}, {{2, 0, 0}, {3, 0, 0}, 0.5f}, false},
        {"spheres touching", {{0, 0, 0}, {0, 0, 0}, 1.0f}, {{0, 2, 0}, {0, 2, 0}, 1.0f}, false},
        {"spheres overlapping",
         {{0, 0, 0}, {0, 0, 0}, 1.0f},
         {{0, 1.9f, 0}, {0, 1.9f, 0}, 1.0f},
         true},
        {"sphere by a capsule's side",
         {{0, 0, 0}, {0, 0, 0}, 1.0f},
         {{1.4f, -3, 0}, {1.4f, 3, 0}, 0.5f},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Overlap(c.first, c.second), c.overlaps);
        EXPECT_EQ(Overlap(Solid(c.second), Solid(c.first)), c.overlaps);
    }
}

/// The boxes' fifteen separating axes, every one tested: what Overlap answers for two boxes.
bool OverlapOnEveryAxis(const OrientedBox& first, const OrientedBox& second) {
    const std::array<glm::dvec3, 3> a{glm::dvec3(first.axes[0]), glm::dvec3(first.axes[1]),
                                      glm::dvec3(first.axes[2])};
    const std::array<glm::dvec3, 3> b{glm::dvec3(second.axes[0]), glm::dvec3(second.axes[1]),
                                      glm::dvec3(second.axes[2])};
    const glm::dvec3 ha(first.half);
    const glm::dvec3 hb(second.half);
    const glm::dvec3 between = glm::dvec3(second.centre) - glm::dvec3(first.centre);
    const auto reach = [](const std::array<glm::dvec3, 3>& axes, const glm::dvec3& half,
                          const glm::dvec3& axis) {
        return half.x * std::abs(glm::dot(axes[0], axis)) +
               half.y * std::abs(glm::dot(axes[1], axis)) +
               half.z * std::abs(glm::dot(axes[2], axis));
    };
    const auto separates = [&](const glm::dvec3& axis) {
        return std::abs(glm::dot(between, axis)) >= reach(a, ha, axis) + reach(b, hb, axis);
    };
    for (int i = 0; i < 3; ++i)
        if (separates(a[i]) || separates(b[i])) return false;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            const glm::dvec3 axis = glm::cross(a[i], b[j]);
            if (glm::dot(axis, axis) < 1e-12) continue;
            if (separates(axis)) return false;
        }
    return true;
}

TEST(ShapeOverlapTest, BoxesAnswerAsEveryAxisTestedWouldWhereverTheyStand) {
    // Cars of many sizes in zones of many sizes, turned every way, from deep inside to just
    // outside, thin ones and touching ones: the answer never depends on how it was found.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    std::uniform_real_distribution<float> size(0.0f, 1.0f);
    const auto turn = [&] {
        return glm::mat3_cast(
            glm::normalize(glm::quat(unit(random), unit(random), unit(random), unit(random))));
    };
    int inside = 0;
    for (int i = 0; i < 20000; ++i) {
        const float zone_scale = i % 3 == 0 ? 1.0f : 40.0f;
        const OrientedBox zone{glm::vec3(unit(random), unit(random), unit(random)) * 100.0f,
                               i % 5 == 0 ? glm::mat3(1.0f) : turn(),
                               glm::vec3(size(random), size(random), size(random)) * zone_scale};
        // Thin cars (a face of a hundred-thousandth) now and then.
        glm::vec3 car_half = glm::vec3(0.2f) + glm::vec3(size(random), size(random), size(random));
        if (i % 7 == 0) car_half[i % 3] = 1e-5f;
        // Offsets up to a little beyond the zone's reach along its own axes.
        const glm::vec3 local(unit(random) * 1.3f, unit(random) * 1.3f, unit(random) * 1.3f);
        const glm::vec3 offset = zone.axes * (local * zone.half);
        const OrientedBox car{zone.centre + offset, i % 4 == 0 ? zone.axes : turn(), car_half};
        inside += std::abs(local.x) < 1.0f && std::abs(local.y) < 1.0f && std::abs(local.z) < 1.0f;
        ASSERT_EQ(Overlap(zone, car), OverlapOnEveryAxis(zone, car)) << "case " << i;
        ASSERT_EQ(Overlap(car, zone), OverlapOnEveryAxis(car, zone)) << "case " << i;
    }
    EXPECT_GT(inside, 5000);
    // Boxes that only touch, face to face, one inside the other's face: not overlapping.
    const OrientedBox outer = Box({0, 0, 0}, {0, 1, 0}, 0.0f, glm::vec3(2.0f));
    const OrientedBox flat = Box({0, 2.5f, 0}, {0, 1, 0}, 0.0f, glm::vec3(1.0f, 0.5f, 1.0f));
    EXPECT_FALSE(Overlap(outer, flat));
    EXPECT_FALSE(Overlap(flat, outer));
}

}  // namespace
}  // namespace loopline
