/*
 * Checks a closed track loop that is built through control points and then queried by distance
 * along it. Each test builds its own paths from the shape helpers, so nothing is shared between
 * tests and their order does not matter. The expected answers come from three places: plain
 * geometry such as a circle's circumference, agreement between different queries on the same path,
 * and a brute-force scan that serves as a reference for the nearest-point search. Most comparisons
 * allow a tolerance suited to float rounding, while those between two ways of computing the same
 * answer demand exact equality.
 */
#include "platform/TrackPath.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <random>
#include <vector>

#include <gtest/gtest.h>

namespace loopline {
namespace {

// Gives count points around the y axis, starting at (radius, height, 0) and turning towards +z.
// The start is not repeated at the end, because the path closes the loop itself.
std::vector<glm::vec3> Circle(float radius, int count, float height = 0.0f) {
    std::vector<glm::vec3> points;
    for (int i = 0; i < count; ++i) {
        const float angle = 2.0f * std::numbers::pi_v<float> * static_cast<float>(i) / count;
        points.emplace_back(radius * std::cos(angle), height, radius * std::sin(angle));
    }
    return points;
}

// A loop with curves of several radii and a climb, so nothing relies on a circle's symmetry.
std::vector<glm::vec3> Oval() {
    return {{0, 0, 0}, {20, 0, -2}, {34, 1, 6}, {30, 3, 22}, {12, 2, 28}, {-6, 0, 18}, {-8, 0, 6}};
}

// A NaN in either point makes the distance NaN, which fails the comparison, so broken results
// cannot slip through. A tolerance of 0 asks for the same position.
void ExpectNear(const glm::vec3& actual, const glm::vec3& expected, float tolerance) {
    EXPECT_LE(glm::distance(actual, expected), tolerance)
        << "actual (" << actual.x << ", " << actual.y << ", " << actual.z << ") expected ("
        << expected.x << ", " << expected.y << ", " << expected.z << ")";
}

TEST(TrackPathTest, LengthOfKnownShapes) {
    // The difference is (3, 0, 4), so out and back along a two-point loop is 10.
    const glm::vec3 a(1, 2, 3), b(4, 2, 7);  // 5 apart
    struct Case {
        const char* name;
        std::vector<glm::vec3> points;
        float spacing;
        float expected;
        float tolerance;
    };
    constexpr float kPi = std::numbers::pi_v<float>;
    // The allowed error grows with the radius. The rows with fewer than two distinct points have a
    // tolerance of 0, since their length must be exactly zero.
    const Case cases[] = {
        {"circle r=1", Circle(1.0f, 24), 0.02f, 2.0f * kPi, 1e-3f},
        {"circle r=10", Circle(10.0f, 24), 0.25f, 20.0f * kPi, 1e-2f},
        {"circle r=100, 64 points", Circle(100.0f, 64), 0.25f, 200.0f * kPi, 0.1f},
        {"two points: there and back", {a, b}, 0.25f, 10.0f, 1e-4f},
        {"repeated points collapse", {a, a, b, b, a}, 0.25f, 10.0f, 1e-4f},
        {"one point", {a}, 0.25f, 0.0f, 0.0f},
        {"one point repeated", {a, a, a}, 0.25f, 0.0f, 0.0f},
        {"no points", {}, 0.25f, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        // Every row runs through the same assertions, so the trace is what tells which row failed.
        SCOPED_TRACE(c.name);
        const TrackPath path(c.points, c.spacing);
        EXPECT_NEAR(path.length(), c.expected, c.tolerance);
        // Repeats are dropped only for the geometry: {a, a, b, b, a} measures 10 like {a, b}, yet
        // the control points must come back as they were given.
        EXPECT_EQ(path.control_points(), c.points);
    }
}

TEST(TrackPathTest, PassesThroughEveryControlPointStartingAtTheFirst) {
    const TrackPath path(Oval());
    ExpectNear(path.PointAtDistance(0.0f), Oval().front(), 1e-5f);
    for (const glm::vec3& point : Oval()) {
        // Goes from point to distance and back to a point, so an error in either query shows up
        // here.
        ExpectNear(path.PointAtDistance(path.ClosestDistance(point)), point, 1e-3f);
    }
}

TEST(TrackPathTest, SamplesAreAboutTheRequestedSpacingApart) {
    for (const float spacing : {0.1f, 0.25f, 2.0f}) {
        SCOPED_TRACE(spacing);
        const TrackPath path(Oval(), spacing);
        const auto& samples = path.samples();
        ASSERT_GT(samples.size(), 2u);
        // The margin is a tenth of the expected count plus 8. A loop 120 long at spacing 2 should
        // have 60 samples, give or take 14; the fixed part matters mostly for coarse spacings with
        // few samples.
        EXPECT_NEAR(static_cast<float>(samples.size()), path.length() / spacing,
                    0.1f * path.length() / spacing + 8.0f);
        for (std::size_t i = 0; i < samples.size(); ++i) {
            // The modulo pairs the last sample with the first, so the closing gap is held to the
            // same limit as the others.
            EXPECT_LE(glm::distance(samples[i], samples[(i + 1) % samples.size()]), 1.6f * spacing);
        }
    }
}

TEST(TrackPathTest, BadSpacingFallsBackToTheDefault) {
    const TrackPath reference(Oval());
    for (const float spacing : {0.0f, -1.0f, std::nanf(""), INFINITY}) {
        SCOPED_TRACE(spacing);
        const TrackPath path(Oval(), spacing);
        EXPECT_EQ(path.samples().size(), reference.samples().size());
        // Exact equality is fair here because the same points at the same spacing must lead to the
        // same sampling.
        EXPECT_EQ(path.length(), reference.length());
    }
}

TEST(TrackPathTest, DistanceWrapsAroundTheLoop) {
    const TrackPath path(Oval());
    const float length = path.length();
    struct Case {
        const char* name;
        float distance;
        float equivalent;
        float tolerance;  // the float input itself is only as exact as its magnitude allows
    };
    // The control points alone are about 115 apart in total around the loop, so a thousand laps
    // passes 65536, where neighbouring floats are 1/128 (about 0.008) apart. That is why those
    // rows allow 5e-2 while a single lap allows 1e-4.
    const Case cases[] = {
        {"one lap back", 7.5f - length, 7.5f, 1e-4f},
        {"just below zero", -0.3f, length - 0.3f, 1e-4f},
        {"three laps", 7.5f + 3.0f * length, 7.5f, 1e-3f},
        {"three laps back", 7.5f - 3.0f * length, 7.5f, 1e-3f},
        {"exactly one lap", length, 0.0f, 1e-4f},
        {"a thousand laps", 7.5f + 1000.0f * length, 7.5f, 5e-2f},
        {"a thousand laps back", 7.5f - 1000.0f * length, 7.5f, 5e-2f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectNear(path.PointAtDistance(c.distance), path.PointAtDistance(c.equivalent),
                   c.tolerance);
        // Both directions are unit vectors, so the dot product is the cosine of the angle between
        // them; 0.999 allows about 2.6 degrees.
        EXPECT_GT(
            glm::dot(path.DirectionAtDistance(c.distance), path.DirectionAtDistance(c.equivalent)),
            0.999f);
    }
}

TEST(TrackPathTest, NoJumpAcrossTheSeam) {
    const TrackPath path(Oval());
    const float length = path.length();
    const glm::vec3 start = path.PointAtDistance(0.0f);
    for (const float offset : {1e-3f, 1e-2f, 0.1f}) {
        SCOPED_TRACE(offset);
        const glm::vec3 before = path.PointAtDistance(length - offset);
        const glm::vec3 after = path.PointAtDistance(offset);
        // Close to the start and about 2 * offset apart, as anywhere else on the track.
        EXPECT_LE(glm::distance(before, start), offset * 1.01f + 1e-4f);
        EXPECT_LE(glm::distance(after, start), offset * 1.01f + 1e-4f);
        // The upper limits alone would pass if both queries stuck at the start point. For an
        // offset of 0.1 the two points must be at least 0.1899 apart, so the track really has to
        // move on through the seam.
        EXPECT_GE(glm::distance(before, after), offset * 1.9f - 1e-4f);
    }
    EXPECT_GT(glm::dot(path.DirectionAtDistance(length - 0.01f), path.DirectionAtDistance(0.01f)),
              0.999f);
}

TEST(TrackPathTest, DirectionAndRotationFollowTheTrack) {
    const TrackPath path(Oval());
    for (float d = 0.0f; d < path.length(); d += 1.37f) {
        SCOPED_TRACE(d);
        const glm::vec3 direction = path.DirectionAtDistance(d);
        EXPECT_NEAR(glm::length(direction), 1.0f, 1e-5f);
        // A chord centred on d approximates the tangent there. At d = 0 it reaches back to -0.5,
        // so this also leans on distances wrapping below zero.
        const glm::vec3 chord = path.PointAtDistance(d + 0.5f) - path.PointAtDistance(d - 0.5f);
        EXPECT_GT(glm::dot(direction, glm::normalize(chord)), 0.995f);

        const glm::quat rotation = path.RotationAtDistance(d);
        EXPECT_NEAR(glm::length(rotation), 1.0f, 1e-5f);
        // The rotation carries the local +Z axis onto the direction of travel.
        ExpectNear(rotation * glm::vec3(0, 0, 1), direction, 1e-4f);
        // Up stays up: the car's own up axis has no sideways lean.
        const glm::vec3 up = rotation * glm::vec3(0, 1, 0);
        const glm::vec3 right = rotation * glm::vec3(1, 0, 0);
        // A level right axis alone would also fit a car lying on its roof; a positive up.y rules
        // that out.
        EXPECT_GT(up.y, 0.0f);
        EXPECT_NEAR(right.y, 0.0f, 1e-5f);
        ExpectNear(glm::cross(right, up), rotation * glm::vec3(0, 0, 1), 1e-4f);
    }
}

TEST(TrackPathTest, RotationFacingPlusZIsIdentity) {
    const TrackPath path({{0, 0, 0}, {0, 0, 10}});
    // The loop runs out to z = 10 and back, so 5 is the middle of the outward leg, where travel is
    // along +Z.
    const glm::quat rotation = path.RotationAtDistance(5.0f);
    // A quaternion and its negative are the same rotation, hence the absolute value. The
    // constructor takes w first, so this is the identity.
    EXPECT_NEAR(std::abs(glm::dot(rotation, glm::quat(1, 0, 0, 0))), 1.0f, 1e-5f);
}

TEST(TrackPathTest, ClosestDistanceRoundTrips) {
    const TrackPath path(Circle(10.0f, 24, 2.0f));
    const float length = path.length();
    for (float d = 0.0f; d < length; d += 0.77f) {
        SCOPED_TRACE(d);
        const glm::vec3 point = path.PointAtDistance(d);
        const float found = path.ClosestDistance(point);
        EXPECT_GE(found, 0.0f);
        // The result lies in [0, length): the seam is reported as 0, never as the length.
        EXPECT_LT(found, length);
        const float gap = std::abs(found - d);
        // Takes the shorter way round the loop. If d is 0 and the answer is just under the length,
        // the gap is nearly a full lap although the two places almost coincide.
        EXPECT_LE(std::min(gap, length - gap), 1e-3f);
        // Lifted off the track and pushed outward, the point still maps to the same spot.
        const glm::vec3 off_track = point * 1.05f + glm::vec3(0, 0.5f, 0);
        // Scaling moves the point straight out from the circle's axis, from radius 10 to 10.5, and
        // the height goes from 2 to 2.6. Neither shifts the nearest place along the loop, though
        // the limit is looser than for a point on the track.
        const float found_off = path.ClosestDistance(off_track);
        const float gap_off = std::abs(found_off - d);
        EXPECT_LE(std::min(gap_off, length - gap_off), 0.05f);
    }
}

// A walk of distances as a car makes them (small steps either way, jumps, laps, wraps below
// zero, nonsense), for each of several loops: the pose found from a cursor is exactly the one
// the plain queries give, whatever the cursor held before.
TEST(TrackPathTest, PoseFromACursorIsExactlyThePlainQueries) {
    struct Case {
        const char* name;
        std::vector<glm::vec3> points;
    };
    const Case cases[] = {{"oval", Oval()},
                          {"circle", Circle(10.0f, 24, 2.0f)},
                          {"turn-back", {{0, 0, 0}, {0, 0, 10}}},
                          {"long loop", Circle(900.0f, 60)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TrackPath path(c.points);
        const float length = path.length();
        std::vector<float> walk;
        for (float d = -length; d < 3.0f * length; d += 0.37f)
            walk.push_back(d);
        for (float d = 2.0f * length; d > -2.0f * length; d -= 1.3f)
            walk.push_back(d);
        // The fixed seed keeps the jumps the same from run to run, so a failure can be repeated.
        std::mt19937 random(5);
        std::uniform_real_distribution<float> anywhere(-50.0f * length, 50.0f * length);
        for (int i = 0; i < 500; ++i)
            walk.push_back(anywhere(random));
        for (const float d : {0.0f, -0.0f, length, 2.0f * length, -length, 1e30f, -1e30f,
                              std::nanf(""), INFINITY, -INFINITY})
            walk.push_back(d);
        // The second start is far beyond any sample index, so a cursor must be treated as a hint
        // and never used as an index unchecked.
        for (const std::size_t start : {std::size_t{0}, std::size_t{1} << 40}) {
            // The cursor outlives the inner loop on purpose: each query begins from whatever the
            // one before left in it, including the jumps and the non-finite distances.
            TrackPath::Cursor cursor{start};
            for (const float d : walk) {
                const TrackPath::Pose pose = path.PoseAtDistance(d, cursor);
                // Equality is exact, and since NaN never equals itself it also demands finite
                // poses for the nonsense distances. ASSERT stops at the first mismatch instead of
                // reporting thousands.
                ASSERT_EQ(pose.point, path.PointAtDistance(d)) << d;
                ASSERT_EQ(pose.direction, path.DirectionAtDistance(d)) << d;
                ASSERT_EQ(pose.rotation, path.RotationAtDistance(d)) << d;
            }
        }
    }
}

// The scan of every segment that ClosestDistance once was, kept as the reference its index
// must match: the same nearest segment, the first of equals, the same distance along.
float ScanClosestDistance(const TrackPath& path, const glm::vec3& point) {
    const std::vector<glm::vec3>& samples = path.samples();
    const std::size_t count = samples.size();
    // Holds one entry more than there are samples: entry i is the distance to sample i and the
    // last is the whole closed length, so reading i + 1 is valid for the closing segment too.
    std::vector<double> cumulative{0.0};
    for (std::size_t i = 0; i < count; ++i)
        cumulative.push_back(
            cumulative.back() +
            glm::distance(glm::dvec3(samples[i]), glm::dvec3(samples[(i + 1) % count])));
    // A non-finite query point gives offsets that are infinite or NaN, and neither is less than
    // infinity. No segment is then ever chosen and the answer stays 0.
    double best_distance_squared = std::numeric_limits<double>::infinity();
    double best_along = 0.0;
    for (std::size_t i = 0; i < count; ++i) {
        const glm::dvec3 a(samples[i]);
        const glm::dvec3 ab = glm::dvec3(samples[(i + 1) % count]) - a;
        const double span_squared = glm::dot(ab, ab);
        // Projects the point onto the segment as a fraction and clamps it to the ends. With a at
        // the origin, ab = (2, 0, 0) and the point (3, 1, 0), 6 / 4 = 1.5 becomes 1, the far end.
        // A segment of no length takes 0, which avoids dividing by zero.
        const double t =
            span_squared > 0.0
                ? std::clamp(glm::dot(glm::dvec3(point) - a, ab) / span_squared, 0.0, 1.0)
                : 0.0;
        const glm::dvec3 offset = a + ab * t - glm::dvec3(point);
        const double distance_squared = glm::dot(offset, offset);
        // Strictly less, so a later segment at the same distance does not replace an earlier one.
        // With <= the ties in the stadium would resolve differently.
        if (distance_squared < best_distance_squared) {
            best_distance_squared = distance_squared;
            // Interpolates between the segment's ends: from 10 to 10.25 with t = 0.4 gives 10.1.
            best_along = cumulative[i] + t * (cumulative[i + 1] - cumulative[i]);
        }
    }
    const auto along = static_cast<float>(best_along);
    // The end of the closing segment is the start of the loop, and rounding to float can also
    // reach the length; both become 0. An empty path has length 0 and ends here as well.
    return along < path.length() ? along : 0.0f;
}

TEST(TrackPathTest, ClosestDistanceFindsWhatAScanOfEverySegmentFinds) {
    struct Case {
        const char* name;
        std::vector<glm::vec3> points;
    };
    // The stadium's two straights are parallel, so points between them tie.
    const Case cases[] = {
        {"oval", Oval()},
        {"circle", Circle(10.0f, 24, 2.0f)},
        {"turn-back", {{0, 0, 0}, {0, 0, 10}}},
        {"stadium", {{0, 0, 0}, {40, 0, 0}, {50, 0, 10}, {40, 0, 20}, {0, 0, 20}, {-10, 0, 10}}},
        {"long loop", Circle(900.0f, 60)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TrackPath path(c.points);
        // Includes the stadium's centre, a point straight above it, and one very far from every
        // loop.
        std::vector<glm::vec3> queries{glm::vec3(0.0f), glm::vec3(20, 0, 10), glm::vec3(20, 5, 10),
                                       glm::vec3(1e6f, 0, -1e6f)};
        // Picks at most about 200 samples however long the loop is; with 460 samples the stride is
        // 3. The added 1 keeps the stride from being 0 on short loops, which would never end.
        const std::size_t stride = path.samples().size() / 200 + 1;
        for (std::size_t i = 0; i < path.samples().size(); i += stride) {
            queries.push_back(path.samples()[i]);
            queries.push_back(path.samples()[i] * 1.1f + glm::vec3(0, 3, 0));
        }
        glm::vec3 low(std::numeric_limits<float>::max());
        // lowest() is the most negative float; min() would be a tiny positive number and would
        // spoil the maximum for negative coordinates.
        glm::vec3 high(std::numeric_limits<float>::lowest());
        for (const glm::vec3& sample : path.samples()) {
            low = glm::min(low, sample);
            high = glm::max(high, sample);
        }
        // The extra unit gives flat loops some thickness, as the turn-back loop has no extent at
        // all in x or y.
        const glm::vec3 size = high - low + glm::vec3(1.0f);
        std::mt19937 random(11);
        // Spans three box sizes per axis: with low = 0 and size = 10 the queries run from -10 to
        // 20, so they fall both inside and well outside the loop's bounds.
        std::uniform_real_distribution<float> unit(-1.0f, 2.0f);
        for (int i = 0; i < 300; ++i)
            queries.push_back(low + size * glm::vec3(unit(random), unit(random), unit(random)));
        for (const glm::vec3& query : queries)
            ASSERT_EQ(path.ClosestDistance(query), ScanClosestDistance(path, query))
                << query.x << ", " << query.y << ", " << query.z;
    }
}

TEST(TrackPathTest, StretchesInsideHoldExactlyThePointsBetweenBothSlabs) {
    // The normal must be made unit length before the offset is taken, so that offset and half are
    // both true distances. A normal of (1, 0, 0), centre x = 20 and half 5 describe x from 15 to
    // 25.
    const auto slab = [](glm::dvec3 normal, glm::dvec3 centre, double half) {
        normal = glm::normalize(normal);
        return TrackPath::Slab{normal, glm::dot(normal, centre), half};
    };
    const std::vector<glm::vec3> stadium{{0, 0, 0},   {40, 0, 0}, {50, 0, 10},
                                         {40, 0, 20}, {0, 0, 20}, {-10, 0, 10}};
    struct Case {
        const char* name;
        std::vector<glm::vec3> points;
        TrackPath::Slab a;
        TrackPath::Slab b;
        std::size_t stretches;
        // Set only for loops whose start lies within both slabs, where one region is reported as
        // two pieces.
        bool through_start = false;
    };
    const Case cases[] = {
        {"one straight", stadium, slab({1, 0, 0}, {20, 0, 0}, 5), slab({0, 0, 1}, {20, 0, 0}, 3),
         1},
        // Both straights (which bow out to z = -2.6 and 22.6) pass under a box that spans the
        // stadium's width.
        {"both straights", stadium, slab({1, 0, 0}, {20, 0, 10}, 5),
         slab({0, 0, 1}, {20, 0, 10}, 14), 2},
        // The loop starts inside: one piece ends at its length, the other starts at 0.
        {"over the start", stadium, slab({1, 0, 1}, {0, 0, 0}, 4), slab({-1, 0, 1}, {0, 0, 0}, 4),
         2, true},
        {"beside the track", stadium, slab({1, 0, 0}, {20, 0, 10}, 5),
         slab({0, 0, 1}, {20, 0, 10}, 4), 0},
        {"all of it", Circle(10.0f, 24), slab({1, 0, 0}, {0, 0, 0}, 11),
         slab({0, 0, 1}, {0, 0, 0}, 11), 1},
        // A leaning region on a climbing loop: the bounds must follow the lean with height.
        {"leaning", Oval(), slab({1, 0.6, 0.2}, {33, 2, 14}, 3),
         slab({0.1, 0.5, 1}, {33, 2, 14}, 3), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TrackPath path(c.points);
        const auto stretches = path.StretchesInside(c.a, c.b);
        // A row that expects none is settled by the walk along the loop further down, not by the
        // count.
        if (c.stretches > 0) {
            EXPECT_EQ(stretches.size(), c.stretches);
        }
        for (std::size_t i = 0; i < stretches.size(); ++i) {
            EXPECT_LE(stretches[i].from, stretches[i].to);
            if (i > 0) {
                // Stretches come in order along the loop with a real gap between them, so two that
                // touch count as an error.
                EXPECT_LT(stretches[i - 1].to, stretches[i].from);
            }
        }
        if (c.through_start) {
            EXPECT_EQ(stretches.front().from, 0.0);
            // The stretch ends are doubles while the length is a float, so the end is rounded the
            // same way before comparing.
            EXPECT_EQ(static_cast<float>(stretches.back().to), path.length());
        }
        // Every point of the loop but those within rounding of a slab's face.
        int inside_points = 0;
        for (double d = 0.0; d < path.length(); d += 0.01) {
            const glm::dvec3 p(path.PointAtDistance(static_cast<float>(d)));
            // Negative within the slab, positive outside, in distance from the nearer face. For
            // offset 20 and half 5, x = 22 gives 2 - 5 = -3 and x = 27 gives 7 - 5 = 2.
            const double ea = std::abs(glm::dot(p, c.a.normal) - c.a.offset) - c.a.half;
            const double eb = std::abs(glm::dot(p, c.b.normal) - c.b.offset) - c.b.half;
            if (std::abs(ea) < 1e-4 || std::abs(eb) < 1e-4) continue;
            const bool expected = ea < 0.0 && eb < 0.0;
            // Near the end, d can round up to the length as a float and wrap to the start. Looking
            // up the wrapped value keeps the distance in step with the point queried above.
            const double wrapped = path.WrappedDistance(static_cast<float>(d));
            const bool found = std::any_of(stretches.begin(), stretches.end(), [&](const auto& s) {
                return s.from <= wrapped && wrapped <= s.to;
            });
            ASSERT_EQ(found, expected) << "at " << d;
            inside_points += expected;
        }
        // Guards against a walk that proves nothing: a row that expects stretches must have met at
        // least one point inside, and a row that expects none must have an empty list if it met no
        // such point.
        EXPECT_EQ(inside_points > 0, c.stretches > 0 || !stretches.empty());
    }
}

TEST(TrackPathTest, DegeneratePathsAnswerWithoutNaN) {
    const glm::vec3 only(3, 1, -2);
    struct Case {
        const char* name;
        std::vector<glm::vec3> points;
        glm::vec3 point;
    };
    // With no points the path sits at the origin, and with one it stays on that point at every
    // distance.
    const Case cases[] = {{"no points", {}, glm::vec3(0.0f)}, {"one point", {only}, only}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TrackPath path(c.points);
        for (const float d : {0.0f, 5.0f, -5.0f, 1e30f, std::nanf("")}) {
            EXPECT_EQ(path.PointAtDistance(d), c.point);
            EXPECT_EQ(path.DirectionAtDistance(d), glm::vec3(0, 0, 1));
            const glm::quat rotation = path.RotationAtDistance(d);
            // A w of 1 or -1 is no turn at all, which agrees with the +Z direction expected above.
            EXPECT_NEAR(std::abs(rotation.w), 1.0f, 1e-6f);
        }
        EXPECT_EQ(path.ClosestDistance(glm::vec3(7, 7, 7)), 0.0f);
        TrackPath::Cursor cursor;
        const TrackPath::Pose pose = path.PoseAtDistance(5.0f, cursor);
        EXPECT_EQ(pose.point, c.point);
        EXPECT_EQ(pose.direction, path.DirectionAtDistance(5.0f));
        EXPECT_EQ(pose.rotation, path.RotationAtDistance(5.0f));
    }
}

TEST(TrackPathTest, NonFiniteDistanceGivesAPointOnTheTrack) {
    const TrackPath path(Oval());
    for (const float d : {std::nanf(""), INFINITY, -INFINITY}) {
        // Zero tolerance: a non-finite distance must land exactly where distance 0 does.
        ExpectNear(path.PointAtDistance(d), path.PointAtDistance(0.0f), 0.0f);
    }
    for (const float v : {std::nanf(""), INFINITY, -INFINITY}) {
        // The scan answers 0 for such points because no segment ever beats its infinite starting
        // distance, so the path must answer 0 too.
        EXPECT_EQ(path.ClosestDistance(glm::vec3(v, 0, 0)), ScanClosestDistance(path, {v, 0, 0}));
        EXPECT_EQ(path.ClosestDistance(glm::vec3(0, v, 1)), ScanClosestDistance(path, {0, v, 1}));
    }
}

TEST(TrackPathTest, CloneAndResampleAreIndependent) {
    TrackPath path(Circle(10.0f, 24));
    const std::unique_ptr<Component> copy = path.Clone();
    // The original is reshaped only after cloning. If the two shared their samples, the clone
    // would now measure 2 pi instead of 20 pi.
    path.SetControlPoints(Circle(1.0f, 24), 0.02f);
    // The cast relies on Clone returning an object of the same type behind the Component pointer.
    const auto& cloned = static_cast<const TrackPath&>(*copy);
    EXPECT_NEAR(cloned.length(), 20.0f * std::numbers::pi_v<float>, 1e-2f);
    EXPECT_NEAR(path.length(), 2.0f * std::numbers::pi_v<float>, 1e-3f);
    ExpectNear(cloned.PointAtDistance(0.0f), glm::vec3(10, 0, 0), 1e-5f);
}

}  // namespace
}  // namespace loopline
