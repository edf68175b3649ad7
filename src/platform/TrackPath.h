#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/Component.h"

namespace loopline {

/// The closed loop the train runs on: a centripetal Catmull-Rom spline through the scene's
/// control points, sampled once into a polyline so that every query is a search of its
/// cumulative lengths and a lerp. Distances wrap around the loop, so a car can drive any number
/// of laps either way.
class TrackPath final : public Cloneable<TrackPath> {
  public:
    static constexpr float kDefaultSampleSpacing = 0.25f;

    /// Where one caller's last query landed. A caller that moves along the loop in small steps
    /// keeps one, so that its next query walks from there instead of searching the whole loop.
    /// Only a hint: every query gives the same answer with any cursor.
    struct Cursor {
        std::size_t segment = 0;
    };
    /// A car's placement at one distance: what PointAtDistance, DirectionAtDistance and
    /// RotationAtDistance give there.
    struct Pose {
        glm::vec3 point{0.0f};
        glm::vec3 direction{0.0f, 0.0f, 1.0f};
        glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    };
    /// The points between two parallel planes: those p with |dot(p, normal) - offset| <= half.
    struct Slab {
        glm::dvec3 normal{0.0, 0.0, 1.0};  ///< of unit length
        double offset = 0.0;
        double half = 0.0;
    };
    /// A piece of the loop from one distance along it to another, from <= to, both in
    /// [0, length].
    struct Stretch {
        double from = 0.0;
        double to = 0.0;
    };

    TrackPath() = default;
    explicit TrackPath(std::vector<glm::vec3> control_points,
                       float sample_spacing = kDefaultSampleSpacing);

    /// Resamples the loop. A spacing that is not a positive number falls back to the default.
    void SetControlPoints(std::vector<glm::vec3> control_points,
                          float sample_spacing = kDefaultSampleSpacing);
    const std::vector<glm::vec3>& control_points() const { return control_points_; }

    /// Total arc length of the closed loop; 0 with fewer than two distinct points.
    float length() const { return static_cast<float>(length_); }
    glm::vec3 PointAtDistance(float distance) const;
    /// Maps local +z to the direction of travel with +y kept up.
    glm::quat RotationAtDistance(float distance) const;
    /// Unit tangent in the direction of travel.
    glm::vec3 DirectionAtDistance(float distance) const;
    /// The point, the direction and the rotation in one query, starting from the cursor.
    Pose PoseAtDistance(float distance, Cursor& cursor) const;
    /// Distance along the loop, in [0, length), of the point of the polyline nearest to `point`.
    float ClosestDistance(const glm::vec3& point) const;
    /// The pieces of the polyline that lie between both slabs (an upright zone's footprint, for
    /// one), in order along the loop, pieces that meet joined. A piece through the loop's start
    /// comes as two, one ending at length and one starting at 0.
    std::vector<Stretch> StretchesInside(const Slab& a, const Slab& b) const;
    /// A distance wrapped into [0, length), as every query wraps it.
    double WrappedDistance(float distance) const { return Wrap(distance); }
    /// The polyline, for the renderer; the last sample joins back to the first.
    const std::vector<glm::vec3>& samples() const { return samples_; }

  private:
    /// A spot on the polyline: from samples_[segment] toward the next sample by `t` in [0, 1].
    struct Location {
        std::size_t segment = 0;
        float t = 0.0f;
    };

    /// A uniform grid over the loop's ground plane (x and z): each cell lists the segments whose
    /// bounds touch it, so a nearest-point query looks at the segments around the point only.
    struct SegmentGrid {
        glm::dvec2 origin{0.0};
        double cell = 1.0;
        std::size_t columns = 0;
        std::size_t rows = 0;
        /// Cell c holds segments[offsets[c]] up to segments[offsets[c + 1]].
        std::vector<std::size_t> offsets;
        std::vector<std::size_t> segments;
    };

    double Wrap(float distance) const;
    Location Locate(float distance) const;
    Location LocateFrom(float distance, Cursor& cursor) const;
    /// The location of a wrapped distance d, given that the first cumulative entry above d is
    /// among [low, high), or is `high` itself.
    Location LocateBetween(double d, std::size_t low, std::size_t high) const;
    glm::vec3 PointAt(Location at) const;
    glm::vec3 DirectionAt(Location at) const;
    std::size_t Next(std::size_t index) const {
        return index + 1 == samples_.size() ? 0 : index + 1;
    }
    void BuildGrid();
    /// The segments listed in the grid's cells over the ground box from `low` to `high`, each
    /// once, in loop order.
    std::vector<std::size_t> SegmentsOver(const glm::dvec2& low, const glm::dvec2& high) const;
    /// The ground box (x and z) of the part of the space between both slabs at the heights of
    /// the track's samples: no sample between the slabs lies outside it.
    std::pair<glm::dvec2, glm::dvec2> GroundBoundsBetween(const Slab& a, const Slab& b) const;
    /// The grid column or row of an offset from the grid's origin, clamped to the grid.
    std::size_t CellIndex(double offset, std::size_t cells) const;
    /// The squared distance from `point` to segment i, and how far along it (0 to 1) the
    /// nearest spot lies.
    double SegmentDistanceSquared(std::size_t i, const glm::dvec3& point, double& t) const;

    std::vector<glm::vec3> control_points_;
    std::vector<glm::vec3> samples_;
    std::vector<glm::vec3> tangents_;  ///< unit spline tangent at each sample
    /// Distance from samples_[0] to samples_[i]; one more entry than samples_, the whole loop.
    std::vector<double> cumulative_;
    double length_ = 0.0;
    SegmentGrid grid_;
    double lowest_ = 0.0;   ///< the lowest sample's height
    double highest_ = 0.0;  ///< the highest sample's height
};

}  // namespace loopline
