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
// The nearest-point grid has about this many cells per sample; fewer cells mean longer lists.
constexpr double kCellsPerSample = 0.25;
// A grid too fine for its loop would cost memory without saving any segment test.
constexpr double kMaxGridCells = 1 << 20;

glm::quat RotationFacing(const glm::vec3& direction) {
    // Straight up or down there is no horizon to keep level; any perpendicular up will do.
    const glm::vec3 up = std::abs(direction.y) > 0.9999f ? kForward : kUp;
    // The LH variant is the one whose +z (not -z) is the direction; it is a proper rotation.
    return glm::quatLookAtLH(direction, up);
}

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
    grid_ = SegmentGrid();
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
    BuildGrid();
}

double TrackPath::Wrap(float distance) const {
    const double x = distance;
    // On the first two laps the remainder needs no division and is exactly fmod's.
    if (x >= 0.0 && x < length_) return x;
    if (x >= length_ && x < 2.0 * length_) return x - length_;
    double d = std::fmod(x, length_);
    // A NaN or infinite distance comes from a bug upstream; the start of the loop is harmless.
    if (!std::isfinite(d)) d = 0.0;
    if (d < 0.0) d += length_;
    return d;
}

TrackPath::Location TrackPath::Locate(float distance) const {
    return LocateBetween(Wrap(distance), 0, cumulative_.size());
}

TrackPath::Location TrackPath::LocateFrom(float distance, Cursor& cursor) const {
    const double d = Wrap(distance);
    // Gallop from the cursor toward d until [low, high) brackets the first entry above d: a
    // step or two for a car that moved a little since its last query, a binary search's
    // worth for a jump.
    const std::size_t size = cumulative_.size();
    const std::size_t hint = std::min(cursor.segment, size - 1);
    std::size_t low = hint;
    std::size_t high = hint + 1;
    if (cumulative_[hint] <= d) {
        for (std::size_t stride = 1; high < size && cumulative_[high] <= d; stride *= 2) {
            low = high;
            high = std::min(size, low + stride);
        }
    } else {
        high = hint;
        for (std::size_t stride = 1; low > 0 && cumulative_[low] > d; stride *= 2) {
            high = low;
            low = low > stride ? low - stride : 0;
        }
    }
    const Location at = LocateBetween(d, low, high);
    cursor.segment = at.segment;
    return at;
}

TrackPath::Location TrackPath::LocateBetween(double d, std::size_t low, std::size_t high) const {
    const auto above = std::upper_bound(cumulative_.begin() + static_cast<std::ptrdiff_t>(low),
                                        cumulative_.begin() + static_cast<std::ptrdiff_t>(high), d);
    const auto last = static_cast<std::ptrdiff_t>(samples_.size()) - 1;
    const auto segment = static_cast<std::size_t>(
        std::clamp<std::ptrdiff_t>(above - cumulative_.begin() - 1, 0, last));
    const double span = cumulative_[segment + 1] - cumulative_[segment];
    const double t = span > 0.0 ? std::clamp((d - cumulative_[segment]) / span, 0.0, 1.0) : 0.0;
    return {segment, static_cast<float>(t)};
}

glm::vec3 TrackPath::PointAt(Location at) const {
    return glm::mix(samples_[at.segment], samples_[Next(at.segment)], at.t);
}

glm::vec3 TrackPath::DirectionAt(Location at) const {
    const glm::vec3 blended = glm::mix(tangents_[at.segment], tangents_[Next(at.segment)], at.t);
    const float length_squared = glm::dot(blended, blended);
    // Opposite tangents cancel at a turn-back; the sample's own tangent is still a direction.
    if (length_squared < 1e-12f) return tangents_[at.segment];
    return blended * glm::inversesqrt(length_squared);
}

glm::vec3 TrackPath::PointAtDistance(float distance) const {
    if (samples_.empty()) return glm::vec3(0.0f);
    if (length_ <= 0.0) return samples_.front();
    return PointAt(Locate(distance));
}

glm::vec3 TrackPath::DirectionAtDistance(float distance) const {
    if (length_ <= 0.0) return kForward;
    return DirectionAt(Locate(distance));
}

glm::quat TrackPath::RotationAtDistance(float distance) const {
    return RotationFacing(DirectionAtDistance(distance));
}

TrackPath::Pose TrackPath::PoseAtDistance(float distance, Cursor& cursor) const {
    if (length_ <= 0.0)
        return {samples_.empty() ? glm::vec3(0.0f) : samples_.front(), kForward,
                RotationFacing(kForward)};
    const Location at = LocateFrom(distance, cursor);
    const glm::vec3 direction = DirectionAt(at);
    return {PointAt(at), direction, RotationFacing(direction)};
}

void TrackPath::BuildGrid() {
    glm::dvec2 low(std::numeric_limits<double>::infinity());
    glm::dvec2 high(-std::numeric_limits<double>::infinity());
    lowest_ = std::numeric_limits<double>::infinity();
    highest_ = -std::numeric_limits<double>::infinity();
    for (const glm::vec3& sample : samples_) {
        low = glm::min(low, glm::dvec2(sample.x, sample.z));
        high = glm::max(high, glm::dvec2(sample.x, sample.z));
        lowest_ = std::min<double>(lowest_, sample.y);
        highest_ = std::max<double>(highest_, sample.y);
    }
    const glm::dvec2 extent = high - low;
    const double count = static_cast<double>(samples_.size());
    // Square cells sized so the grid has about kCellsPerSample cells per sample over the
    // loop's bounds; a flat or thin loop gets cells no finer than its longer side allows.
    double cell = std::sqrt(extent.x * extent.y / (count * kCellsPerSample));
    cell = std::max({cell, std::max(extent.x, extent.y) / std::sqrt(kMaxGridCells),
                     std::max(extent.x, extent.y) / (count * kCellsPerSample), 1e-6});
    if (std::isfinite(cell) && std::isfinite(extent.x) && std::isfinite(extent.y)) {
        grid_.origin = low;
        grid_.cell = cell;
        grid_.columns = static_cast<std::size_t>(extent.x / cell) + 1;
        grid_.rows = static_cast<std::size_t>(extent.y / cell) + 1;
    } else {
        // Samples off every finite scale: one cell, so a query tests every segment.
        grid_.columns = 1;
        grid_.rows = 1;
    }

    // Two passes over the segments' bounds: count per cell, then fill.
    const auto cells_of = [this](std::size_t i, auto visit) {
        const glm::vec3& a = samples_[i];
        const glm::vec3& b = samples_[Next(i)];
        const std::size_t x0 = CellIndex(std::min(a.x, b.x) - grid_.origin.x, grid_.columns);
        const std::size_t x1 = CellIndex(std::max(a.x, b.x) - grid_.origin.x, grid_.columns);
        const std::size_t z0 = CellIndex(std::min(a.z, b.z) - grid_.origin.y, grid_.rows);
        const std::size_t z1 = CellIndex(std::max(a.z, b.z) - grid_.origin.y, grid_.rows);
        for (std::size_t z = z0; z <= z1; ++z)
            for (std::size_t x = x0; x <= x1; ++x)
                visit(z * grid_.columns + x);
    };
    grid_.offsets.assign(grid_.columns * grid_.rows + 1, 0);
    for (std::size_t i = 0; i < samples_.size(); ++i)
        cells_of(i, [this](std::size_t c) { ++grid_.offsets[c + 1]; });
    for (std::size_t c = 1; c < grid_.offsets.size(); ++c)
        grid_.offsets[c] += grid_.offsets[c - 1];
    grid_.segments.resize(grid_.offsets.back());
    std::vector<std::size_t> fill(grid_.offsets.begin(), grid_.offsets.end() - 1);
    for (std::size_t i = 0; i < samples_.size(); ++i)
        cells_of(i, [&](std::size_t c) { grid_.segments[fill[c]++] = i; });
}

std::size_t TrackPath::CellIndex(double offset, std::size_t cells) const {
    const double k = std::floor(offset / grid_.cell);
    if (!(k > 0.0)) return 0;
    return k >= static_cast<double>(cells - 1) ? cells - 1 : static_cast<std::size_t>(k);
}

double TrackPath::SegmentDistanceSquared(std::size_t i, const glm::dvec3& point, double& t) const {
    const glm::dvec3 a(samples_[i]);
    const glm::dvec3 ab = glm::dvec3(samples_[Next(i)]) - a;
    const double span_squared = glm::dot(ab, ab);
    t = span_squared > 0.0 ? std::clamp(glm::dot(point - a, ab) / span_squared, 0.0, 1.0) : 0.0;
    const glm::dvec3 offset = a + ab * t - point;
    return glm::dot(offset, offset);
}

float TrackPath::ClosestDistance(const glm::vec3& point) const {
    if (length_ <= 0.0) return 0.0f;
    // Such a point is at no finite distance from any segment: the start of the loop.
    if (!std::isfinite(point.x) || !std::isfinite(point.y) || !std::isfinite(point.z)) return 0.0f;
    const glm::dvec3 p(point);
    // Rings of cells around the point's cell (or the nearest cell of the grid), nearest first.
    // A segment not yet tested lies wholly in cells of this ring or farther out, so at least
    // ring - 1 cells from the point; one more cell allows for rounding at the cells' edges.
    // The search stops once the best distance is below that, so it ends with the segment a
    // scan of every segment would find, the first of equals included.
    const std::size_t cx = CellIndex(p.x - grid_.origin.x, grid_.columns);
    const std::size_t cz = CellIndex(p.z - grid_.origin.y, grid_.rows);
    const std::size_t last_ring = std::max({cx, grid_.columns - 1 - cx, cz, grid_.rows - 1 - cz});
    double best_distance_squared = std::numeric_limits<double>::infinity();
    std::size_t best_segment = samples_.size();
    double best_t = 0.0;
    const auto test_cell = [&](std::size_t x, std::size_t z) {
        const std::size_t c = z * grid_.columns + x;
        for (std::size_t k = grid_.offsets[c]; k < grid_.offsets[c + 1]; ++k) {
            const std::size_t i = grid_.segments[k];
            double t = 0.0;
            const double distance_squared = SegmentDistanceSquared(i, p, t);
            if (distance_squared < best_distance_squared ||
                (distance_squared == best_distance_squared && i < best_segment)) {
                best_distance_squared = distance_squared;
                best_segment = i;
                best_t = t;
            }
        }
    };
    for (std::size_t ring = 0; ring <= last_ring; ++ring) {
        if (ring >= 2) {
            const double reach = static_cast<double>(ring - 2) * grid_.cell;
            if (best_distance_squared < reach * reach * (1.0 - 1e-9)) break;
        }
        const std::size_t x0 = cx >= ring ? cx - ring : 0;
        const std::size_t x1 = std::min(grid_.columns - 1, cx + ring);
        const std::size_t z0 = cz >= ring ? cz - ring : 0;
        const std::size_t z1 = std::min(grid_.rows - 1, cz + ring);
        for (std::size_t z = z0; z <= z1; ++z) {
            const bool edge_row = z + ring == cz || z == cz + ring;
            if (edge_row) {
                for (std::size_t x = x0; x <= x1; ++x)
                    test_cell(x, z);
            } else {
                if (cx >= ring) test_cell(cx - ring, z);
                if (ring > 0 && cx + ring < grid_.columns) test_cell(cx + ring, z);
            }
        }
    }
    if (best_segment == samples_.size()) return 0.0f;
    const double best_along = cumulative_[best_segment] +
                              best_t * (cumulative_[best_segment + 1] - cumulative_[best_segment]);
    const auto along = static_cast<float>(best_along);
    return along < length() ? along : 0.0f;
}

std::vector<std::size_t> TrackPath::SegmentsOver(const glm::dvec2& low,
                                                 const glm::dvec2& high) const {
    const std::size_t x0 = CellIndex(low.x - grid_.origin.x, grid_.columns);
    const std::size_t x1 = CellIndex(high.x - grid_.origin.x, grid_.columns);
    const std::size_t z0 = CellIndex(low.y - grid_.origin.y, grid_.rows);
    const std::size_t z1 = CellIndex(high.y - grid_.origin.y, grid_.rows);
    std::vector<std::size_t> segments;
    for (std::size_t z = z0; z <= z1; ++z)
        for (std::size_t x = x0; x <= x1; ++x) {
            const std::size_t c = z * grid_.columns + x;
            segments.insert(
                segments.end(),
                grid_.segments.begin() + static_cast<std::ptrdiff_t>(grid_.offsets[c]),
                grid_.segments.begin() + static_cast<std::ptrdiff_t>(grid_.offsets[c + 1]));
        }
    // A segment over several cells is listed in each.
    std::sort(segments.begin(), segments.end());
    segments.erase(std::unique(segments.begin(), segments.end()), segments.end());
    return segments;
}

std::pair<glm::dvec2, glm::dvec2> TrackPath::GroundBoundsBetween(const Slab& a,
                                                                 const Slab& b) const {
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    const std::pair<glm::dvec2, glm::dvec2> everywhere{glm::dvec2(-kInfinity),
                                                       glm::dvec2(kInfinity)};
    // The space between the slabs is a prism along the planes' common direction; its four
    // edges cross the heights of the track at eight points, which bound it there. A prism that
    // lies (nearly) flat reaches too far for that to be of use: every segment is looked at.
    const glm::dvec3 along = glm::cross(a.normal, b.normal);
    const double along_squared = glm::dot(along, along);
    if (!(std::abs(along.y) > 1e-6) || !(along_squared > 1e-12)) return everywhere;
    glm::dvec2 low(kInfinity);
    glm::dvec2 high(-kInfinity);
    for (const double da : {a.offset - a.half, a.offset + a.half})
        for (const double db : {b.offset - b.half, b.offset + b.half}) {
            // The line where the planes dot(p, a.normal) = da and dot(p, b.normal) = db meet.
            const glm::dvec3 on_line =
                (da * glm::cross(b.normal, along) + db * glm::cross(along, a.normal)) /
                along_squared;
            for (const double height : {lowest_, highest_}) {
                const glm::dvec3 p = on_line + along * ((height - on_line.y) / along.y);
                low = glm::min(low, glm::dvec2(p.x, p.z));
                high = glm::max(high, glm::dvec2(p.x, p.z));
            }
        }
    if (!std::isfinite(low.x) || !std::isfinite(low.y) || !std::isfinite(high.x) ||
        !std::isfinite(high.y))
        return everywhere;
    // Rounding in the corners must not drop a segment that only grazes the box.
    const double pad = 1e-6 * (1.0 + glm::length(high - low) + glm::length(low));
    return {low - pad, high + pad};
}

std::vector<TrackPath::Stretch> TrackPath::StretchesInside(const Slab& a, const Slab& b) const {
    const auto inside = [&](const glm::dvec3& p) {
        return std::abs(glm::dot(p, a.normal) - a.offset) <= a.half &&
               std::abs(glm::dot(p, b.normal) - b.offset) <= b.half;
    };
    if (samples_.empty()) return {};
    if (length_ <= 0.0)
        return inside(glm::dvec3(samples_.front())) ? std::vector<Stretch>{{0.0, 0.0}}
                                                    : std::vector<Stretch>{};
    const auto [low, high] = GroundBoundsBetween(a, b);
    std::vector<Stretch> stretches;
    for (const std::size_t i : SegmentsOver(low, high)) {
        const glm::dvec3 start(samples_[i]);
        const glm::dvec3 end(samples_[Next(i)]);
        // Liang-Barsky: the part of the segment between each pair of planes, then both.
        double t0 = 0.0;
        double t1 = 1.0;
        for (const Slab* slab : {&a, &b}) {
            const double from = glm::dot(start, slab->normal) - slab->offset;
            const double change = glm::dot(end, slab->normal) - slab->offset - from;
            if (change == 0.0) {
                if (std::abs(from) > slab->half) t1 = -1.0;
                continue;
            }
            const double enter = (-slab->half - from) / change;
            const double leave = (slab->half - from) / change;
            t0 = std::max(t0, std::min(enter, leave));
            t1 = std::min(t1, std::max(enter, leave));
        }
        if (!(t0 <= t1)) continue;
        const double span = cumulative_[i + 1] - cumulative_[i];
        // Whole ends are the cumulative entries themselves, so pieces of neighbouring segments
        // meet exactly and join.
        stretches.push_back({t0 == 0.0 ? cumulative_[i] : cumulative_[i] + t0 * span,
                             t1 == 1.0 ? cumulative_[i + 1] : cumulative_[i] + t1 * span});
    }
    std::vector<Stretch> joined;
    for (const Stretch& stretch : stretches) {
        if (!joined.empty() && stretch.from <= joined.back().to)
            joined.back().to = std::max(joined.back().to, stretch.to);
        else
            joined.push_back(stretch);
    }
    return joined;
}

}  // namespace loopline
