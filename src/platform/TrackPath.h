#pragma once

#include <cstddef>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/Component.h"

namespace loopline {

/// The closed loop the train runs on: a centripetal Catmull-Rom spline through the scene's
/// control points, sampled once into a polyline so that every query is a binary search and a
/// lerp. Distances wrap around the loop, so a car can drive any number of laps either way.
class TrackPath final : public Cloneable<TrackPath> {
  public:
    static constexpr float kDefaultSampleSpacing = 0.25f;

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
    /// Distance along the loop, in [0, length), of the point of the polyline nearest to `point`.
    float ClosestDistance(const glm::vec3& point) const;
    /// The polyline, for the renderer; the last sample joins back to the first.
    const std::vector<glm::vec3>& samples() const { return samples_; }

  private:
    /// A spot on the polyline: from samples_[segment] toward the next sample by `t` in [0, 1].
    struct Location {
        std::size_t segment = 0;
        float t = 0.0f;
    };

    Location Locate(float distance) const;
    std::size_t Next(std::size_t index) const {
        return index + 1 == samples_.size() ? 0 : index + 1;
    }

    std::vector<glm::vec3> control_points_;
    std::vector<glm::vec3> samples_;
    std::vector<glm::vec3> tangents_;  ///< unit spline tangent at each sample
    /// Distance from samples_[0] to samples_[i]; one more entry than samples_, the whole loop.
    std::vector<double> cumulative_;
    double length_ = 0.0;
};

}  // namespace loopline
