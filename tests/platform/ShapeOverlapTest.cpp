#include "platform/ShapeOverlap.h"

#include <cmath>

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

}  // namespace
}  // namespace loopline
