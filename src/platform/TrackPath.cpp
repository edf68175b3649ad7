#include "platform/TrackPath.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <utility>

namespace loopline {
namespace {

// Centripetal knots: unlike uniform ones, they never make cusps or loops inside a segment.
constexpr double kKnotExponent = 0.5;
// Control points closer than this are one point; a zero knot interval would divide by zero.
constexpr double kSamePointDistance = 1e-5;
// Steps used to estimate a segment's length before it is sampled.
constexpr int kLengthProbes = 32;
// A tiny spacing on a long track would cost memory without any visible gain.
constexpr double kMaxSamples = 1 << 20;
constexpr glm::vec3 kForward{0.0f, 0.0f, 1.0f};
constexpr glm::vec3 kUp{0.0f, 1.0f, 0.0f};

// One piece of the spline from p1 to p2, evaluated with the Barry-Goldman pyramid.
class SplineSegment {
  public:
    SplineSegment(const glm::dvec3& p0, const glm::dvec3& p1, const glm::dvec3& p2,
                  const glm::dvec3& p3)
        : points_{p0, p1, p2, p3} {
        for (int i = 1; i < 4; ++i) {
            knots_[i] =
                knots_[i - 1] + std::pow(glm::distance(points_[i - 1], points_[i]), kKnotExponent);
        }
    }

    // u runs from 0 at p1 to 1 at p2; slightly outside that range the curve extends smoothly.
    glm::dvec3 At(double u) const {
        const double t = knots_[1] + (knots_[2] - knots_[1]) * u;
        const auto blend = [t, this](const glm::dvec3& a, const glm::dvec3& b, int i, int j) {
            return (a * (knots_[j] - t) + b * (t - knots_[i])) / (knots_[j] - knots_[i]);
        };
        const glm::dvec3 a1 = blend(points_[0], points_[1], 0, 1);
        const glm::dvec3 a2 = blend(points_[1], points_[2], 1, 2);
        const glm::dvec3 a3 = blend(points_[2], points_[3], 2, 3);
        const glm::dvec3 b1 = blend(a1, a2, 0, 2);
        const glm::dvec3 b2 = blend(a2, a3, 1, 3);
        return blend(b1, b2, 1, 2);
    }

    glm::dvec3 Velocity(double u) const {
        constexpr double kStep = 1e-4;
        return (At(u + kStep) - At(u - kStep)) / (2.0 * kStep);
    }

  private:
    std::array<glm::dvec3, 4> points_;
    std::array<double, 4> knots_{};
};

std::vector<glm::dvec3> DistinctPoints(const std::vector<glm::vec3>& control_points) {
    std::vector<glm::dvec3> points;
    points.reserve(control_points.size());
    for (const glm::vec3& point : control_points) {
        if (points.empty() ||
            glm::distance(points.back(), glm::dvec3(point)) > kSamePointDistance) {
            points.emplace_back(point);
        }
    }
    // The loop closes by itself, so a last point repeating the first is not a segment.
    while (points.size() > 1 &&
           glm::distance(points.back(), points.front()) <= kSamePointDistance) {
        points.pop_back();
    }
    return points;
}

}  // namespace

TrackPath::TrackPath(std::vector<glm::vec3> control_points, float sample_spacing) {
    SetControlPoints(std::move(control_points), sample_spacing);
}

void TrackPath::SetControlPoints(std::vector<glm::vec3> control_points, float sample_spacing) {
    control_points_ = std::move(control_points);
    samples_.clear();
    tangents_.clear();
    cumulative_.assign(1, 0.0);
    length_ = 0.0;
    if (!(sample_spacing > 0.0f) || !std::isfinite(sample_spacing)) {
        sample_spacing = kDefaultSampleSpacing;
    }

    const std::vector<glm::dvec3> points = DistinctPoints(control_points_);
    const std::size_t count = points.size();
    if (count == 0) return;
    if (count == 1) {
        samples_.emplace_back(points.front());
        tangents_.push_back(kForward);
        cumulative_.push_back(0.0);
        return;
    }

    std::vector<SplineSegment> segments;
    std::vector<double> estimates;
    segments.reserve(count);
    estimates.reserve(count);
    double total_estimate = 0.0;
    for (std::size_t i = 0; i < count; ++i) {
        const SplineSegment& segment =
            segments.emplace_back(points[(i + count - 1) % count], points[i],
                                  points[(i + 1) % count], points[(i + 2) % count]);
        double estimate = 0.0;
        for (int k = 0; k < kLengthProbes; ++k) {
            estimate += glm::distance(segment.At(static_cast<double>(k) / kLengthProbes),
                                      segment.At(static_cast<double>(k + 1) / kLengthProbes));
        }
        estimates.push_back(estimate);
        total_estimate += estimate;
    }

    const double spacing = std::max<double>(sample_spacing, total_estimate / kMaxSamples);
    for (std::size_t i = 0; i < count; ++i) {
        const int steps = std::max(1, static_cast<int>(std::ceil(estimates[i] / spacing)));
        for (int k = 0; k < steps; ++k) {
            const double u = static_cast<double>(k) / steps;
            samples_.emplace_back(segments[i].At(u));
            const glm::dvec3 velocity = segments[i].Velocity(u);
            const double speed = glm::length(velocity);
            tangents_.push_back(speed > 1e-9 ? glm::vec3(velocity / speed) : glm::vec3(0.0f));
        }
    }

    cumulative_.reserve(samples_.size() + 1);
    for (std::size_t i = 0; i < samples_.size(); ++i) {
        const double step = glm::distance(glm::dvec3(samples_[i]), glm::dvec3(samples_[Next(i)]));
        cumulative_.push_back(cumulative_.back() + step);
    }
    length_ = cumulative_.back();

    // Where the spline stops to turn back (a two-point loop), follow the polyline instead.
    for (std::size_t i = 0; i < samples_.size(); ++i) {
        if (glm::dot(tangents_[i], tangents_[i]) > 0.5f) continue;
        const std::size_t previous = i == 0 ? samples_.size() - 1 : i - 1;
        const glm::vec3 chord = samples_[Next(i)] - samples_[previous];
        tangents_[i] = glm::dot(chord, chord) > 0.0f ? glm::normalize(chord) : kForward;
    }
}

TrackPath::Location TrackPath::Locate(float distance) const {
    double d = std::fmod(static_cast<double>(distance), length_);
    // A NaN or infinite distance comes from a bug upstream; the start of the loop is harmless.
    if (!std::isfinite(d)) d = 0.0;
    if (d < 0.0) d += length_;

    const auto above = std::upper_bound(cumulative_.begin(), cumulative_.end(), d);
    const auto last = static_cast<std::ptrdiff_t>(samples_.size()) - 1;
    const auto segment = static_cast<std::size_t>(
        std::clamp<std::ptrdiff_t>(above - cumulative_.begin() - 1, 0, last));
    const double span = cumulative_[segment + 1] - cumulative_[segment];
    const double t = span > 0.0 ? std::clamp((d - cumulative_[segment]) / span, 0.0, 1.0) : 0.0;
    return {segment, static_cast<float>(t)};
}

glm::vec3 TrackPath::PointAtDistance(float distance) const {
    if (samples_.empty()) return glm::vec3(0.0f);
    if (length_ <= 0.0) return samples_.front();
    const Location at = Locate(distance);
    return glm::mix(samples_[at.segment], samples_[Next(at.segment)], at.t);
}

glm::vec3 TrackPath::DirectionAtDistance(float distance) const {
    if (length_ <= 0.0) return kForward;
    const Location at = Locate(distance);
    const glm::vec3 blended = glm::mix(tangents_[at.segment], tangents_[Next(at.segment)], at.t);
    const float length_squared = glm::dot(blended, blended);
    // Opposite tangents cancel at a turn-back; the sample's own tangent is still a direction.
    if (length_squared < 1e-12f) return tangents_[at.segment];
    return blended * glm::inversesqrt(length_squared);
}

glm::quat TrackPath::RotationAtDistance(float distance) const {
    const glm::vec3 direction = DirectionAtDistance(distance);
    // Straight up or down there is no horizon to keep level; any perpendicular up will do.
    const glm::vec3 up = std::abs(direction.y) > 0.9999f ? kForward : kUp;
    // The LH variant is the one whose +z (not -z) is the direction; it is a proper rotation.
    return glm::quatLookAtLH(direction, up);
}

float TrackPath::ClosestDistance(const glm::vec3& point) const {
    if (length_ <= 0.0) return 0.0f;
    double best_distance_squared = std::numeric_limits<double>::infinity();
    double best_along = 0.0;
    for (std::size_t i = 0; i < samples_.size(); ++i) {
        const glm::dvec3 a(samples_[i]);
        const glm::dvec3 ab = glm::dvec3(samples_[Next(i)]) - a;
        const double span_squared = glm::dot(ab, ab);
        const double t =
            span_squared > 0.0
                ? std::clamp(glm::dot(glm::dvec3(point) - a, ab) / span_squared, 0.0, 1.0)
                : 0.0;
        const glm::dvec3 offset = a + ab * t - glm::dvec3(point);
        const double distance_squared = glm::dot(offset, offset);
        if (distance_squared < best_distance_squared) {
            best_distance_squared = distance_squared;
            best_along = cumulative_[i] + t * (cumulative_[i + 1] - cumulative_[i]);
        }
    }
    const auto along = static_cast<float>(best_along);
    return along < length() ? along : 0.0f;
}

}  // namespace loopline
