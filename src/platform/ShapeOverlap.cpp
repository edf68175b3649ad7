#include "platform/ShapeOverlap.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace loopline {
namespace {

/// Cross products of edges closer to parallel than this (the square of the sine of their angle)
/// point nowhere in particular once rounded.
constexpr double kParallelSineSquared = 1e-12;

/// How far a box's axes may be from square (every entry of their Gram matrix from the
/// identity's) for CentreDeepInside to speak for the separating axes.
constexpr double kSquareTolerance = 1e-5;
/// How thin, against the distance between the centres and the boxes' sizes together, the inner
/// box may be for CentreDeepInside to speak for the separating axes.
constexpr double kThinnestShare = 1e-3;

/// Half the box's extent along `axis` (of any length), times the axis's length.
double ProjectedHalf(const std::array<glm::dvec3, 3>& axes, const glm::dvec3& half,
                     const glm::dvec3& axis) {
    return half.x * std::abs(glm::dot(axes[0], axis)) + half.y * std::abs(glm::dot(axes[1], axis)) +
           half.z * std::abs(glm::dot(axes[2], axis));
}

std::array<glm::dvec3, 3> AxesOf(const OrientedBox& box) {
    return {glm::dvec3(box.axes[0]), glm::dvec3(box.axes[1]), glm::dvec3(box.axes[2])};
}

bool Square(const std::array<glm::dvec3, 3>& axes) {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j <= i; ++j) {
            const double off = glm::dot(axes[i], axes[j]) - (i == j ? 1.0 : 0.0);
            if (!(std::abs(off) <= kSquareTolerance)) return false;
        }
    return true;
}

/// Whether the centre of the inner box lies inside the outer one (`between` runs from the outer
/// centre to the inner one) in a way that leaves no separating axis to find. Along any axis the
/// inner centre then projects within the outer box's reach, give or take the axes' departure
/// from square (less than a ten-thousandth of the distance between the centres), and the inner
/// box reaches at least its smallest half size beyond its centre. With the inner box no thinner
/// than kThinnestShare of the distance and the sizes together, more than nine tenths of that
/// half size is left over on every axis, billions of times what rounding could take from it:
/// the test of any axis would find the boxes overlapping, so none need be tested.
bool CentreDeepInside(const std::array<glm::dvec3, 3>& outer_axes, const glm::dvec3& outer_half,
                      const std::array<glm::dvec3, 3>& inner_axes, const glm::dvec3& inner_half,
                      const glm::dvec3& between) {
    const double thinnest = std::min({inner_half.x, inner_half.y, inner_half.z});
    const double sizes = std::abs(outer_half.x) + std::abs(outer_half.y) + std::abs(outer_half.z) +
                         std::abs(inner_half.x) + std::abs(inner_half.y) + std::abs(inner_half.z);
    // thinnest >= kThinnestShare * (distance + sizes), squared rather than through a root.
    const double reach = thinnest / kThinnestShare - sizes;
    const double distance_squared = glm::dot(between, between);
    if (!(thinnest > 0.0 && std::isfinite(reach) && std::isfinite(distance_squared) &&
          reach >= 0.0 && reach * reach >= distance_squared))
        return false;
    for (int k = 0; k < 3; ++k)
        if (!(std::abs(glm::dot(between, outer_axes[k])) <= outer_half[k])) return false;
    return Square(outer_axes) && Square(inner_axes);
}

/// The squared distance from the box [-half, half] to the nearest point of the segment from
/// `a` to `b`, all in the box's frame. Each coordinate's distance outside the box is a
/// piecewise linear function of the segment's parameter, so the squared distance is a convex
/// quadratic between the points where a coordinate crosses a face: the least of the pieces'
/// minima is exact.
double SegmentBoxDistanceSquared(const glm::dvec3& a, const glm::dvec3& b, const glm::dvec3& half) {
    const glm::dvec3 d = b - a;
    // The ends and up to six crossings; the unused entries are ends too, so all can be sorted.
    std::array<double, 8> cuts;
    cuts.fill(1.0);
    cuts[0] = 0.0;
    std::size_t count = 2;
    for (int i = 0; i < 3; ++i) {
        if (d[i] == 0.0) continue;
        for (const double face : {-half[i], half[i]}) {
            const double t = (face - a[i]) / d[i];
            if (t > 0.0 && t < 1.0) cuts[count++] = t;
        }
    }
    std::sort(cuts.begin(), cuts.end());
    double best = std::numeric_limits<double>::infinity();
    for (std::size_t k = 0; k + 1 < count; ++k) {
        const double t0 = cuts[k];
        const double t1 = cuts[k + 1];
        const double middle = 0.5 * (t0 + t1);
        // On this piece each coordinate is below, within or above the box throughout: its
        // distance outside is offset + t * slope.
        double offset_slope = 0.0;
        double slope_squared = 0.0;
        glm::dvec3 offsets(0.0);
        glm::dvec3 slopes(0.0);
        for (int i = 0; i < 3; ++i) {
            const double x = a[i] + middle * d[i];
            if (x > half[i]) {
                offsets[i] = a[i] - half[i];
                slopes[i] = d[i];
            } else if (x < -half[i]) {
                offsets[i] = -half[i] - a[i];
                slopes[i] = -d[i];
            }
            offset_slope += offsets[i] * slopes[i];
            slope_squared += slopes[i] * slopes[i];
        }
        const double t =
            slope_squared > 0.0 ? std::clamp(-offset_slope / slope_squared, t0, t1) : t0;
        const glm::dvec3 outside = offsets + slopes * t;
        best = std::min(best, glm::dot(outside, outside));
    }
    return best;
}

/// The squared distance between the segments from p1 to q1 and from p2 to q2 (Ericson, Real-Time
/// Collision Detection, 5.1.9), points included.
double SegmentSegmentDistanceSquared(const glm::dvec3& p1, const glm::dvec3& q1,
                                     const glm::dvec3& p2, const glm::dvec3& q2) {
    const glm::dvec3 d1 = q1 - p1;
    const glm::dvec3 d2 = q2 - p2;
    const glm::dvec3 r = p1 - p2;
    const double a = glm::dot(d1, d1);
    const double e = glm::dot(d2, d2);
    const double f = glm::dot(d2, r);
    double s = 0.0;
    double t = 0.0;
    if (a == 0.0 && e == 0.0) return glm::dot(r, r);
    if (a == 0.0) {
        t = std::clamp(f / e, 0.0, 1.0);
    } else {
        const double c = glm::dot(d1, r);
        if (e == 0.0) {
            s = std::clamp(-c / a, 0.0, 1.0);
        } else {
            const double b = glm::dot(d1, d2);
            const double denominator = a * e - b * b;
            // Parallel segments: any s will do; the first end's.
            s = denominator > 0.0 ? std::clamp((b * f - c * e) / denominator, 0.0, 1.0) : 0.0;
            t = (b * s + f) / e;
            if (t < 0.0) {
                t = 0.0;
                s = std::clamp(-c / a, 0.0, 1.0);
            } else if (t > 1.0) {
                t = 1.0;
                s = std::clamp((b - c) / a, 0.0, 1.0);
            }
        }
    }
    const glm::dvec3 between = (p1 + d1 * s) - (p2 + d2 * t);
    return glm::dot(between, between);
}

}  // namespace

bool Overlap(const OrientedBox& first, const OrientedBox& second) {
    const std::array<glm::dvec3, 3> a = AxesOf(first);
    const std::array<glm::dvec3, 3> b = AxesOf(second);
    const glm::dvec3 ha(first.half);
    const glm::dvec3 hb(second.half);
    const glm::dvec3 between = glm::dvec3(second.centre) - glm::dvec3(first.centre);
    // A car well inside a zone, as most overlapping pairs are, needs none of the fifteen axes.
    if (CentreDeepInside(a, ha, b, hb, between) || CentreDeepInside(b, hb, a, ha, -between))
        return true;
    const auto separates = [&](const glm::dvec3& axis) {
        return std::abs(glm::dot(between, axis)) >=
               ProjectedHalf(a, ha, axis) + ProjectedHalf(b, hb, axis);
    };
    for (int i = 0; i < 3; ++i)
        if (separates(a[i]) || separates(b[i])) return false;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            const glm::dvec3 axis = glm::cross(a[i], b[j]);
            if (glm::dot(axis, axis) < kParallelSineSquared) continue;
            if (separates(axis)) return false;
        }
    return true;
}

bool Overlap(const OrientedBox& box, const Capsule& capsule) {
    const std::array<glm::dvec3, 3> axes = AxesOf(box);
    const auto local = [&](const glm::vec3& p) {
        const glm::dvec3 offset = glm::dvec3(p) - glm::dvec3(box.centre);
        return glm::dvec3(glm::dot(offset, axes[0]), glm::dot(offset, axes[1]),
                          glm::dot(offset, axes[2]));
    };
    const double radius = capsule.radius;
    return SegmentBoxDistanceSquared(local(capsule.a), local(capsule.b), glm::dvec3(box.half)) <
           radius * radius;
}

bool Overlap(const Capsule& first, const Capsule& second) {
    const double reach = static_cast<double>(first.radius) + second.radius;
    return SegmentSegmentDistanceSquared(glm::dvec3(first.a), glm::dvec3(first.b),
                                         glm::dvec3(second.a),
                                         glm::dvec3(second.b)) < reach * reach;
}

bool Overlap(const Solid& first, const Solid& second) {
    struct Visitor {
        bool operator()(const OrientedBox& x, const OrientedBox& y) const { return Overlap(x, y); }
        bool operator()(const OrientedBox& x, const Capsule& y) const { return Overlap(x, y); }
        bool operator()(const Capsule& x, const OrientedBox& y) const { return Overlap(y, x); }
        bool operator()(const Capsule& x, const Capsule& y) const { return Overlap(x, y); }
    };
    return std::visit(Visitor{}, first, second);
}

}  // namespace loopline
