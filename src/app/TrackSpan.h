#pragma once

#include <vector>

#include "platform/TrackPath.h"

namespace loopline {

class BoxCollider;
class SceneObject;

/// Where along the loop a car's point stands inside a zone's footprint (its box seen from
/// above: zones stand on the ground, so their height does not count). Worked out once from the
/// track's polyline when a drive begins, so that the drive's goal, asked at every step, searches
/// a few stretches instead of placing each car and turning it into the zone's frame.
class TrackSpan {
  public:
    TrackSpan(const TrackPath& track, const SceneObject& zone, const BoxCollider& box);

    /// Whether the point at this distance (wrapped as the track wraps it) is inside; the
    /// footprint's edges count as inside.
    bool Contains(float distance) const;
    const std::vector<TrackPath::Stretch>& stretches() const { return stretches_; }

  private:
    const TrackPath* track_;
    std::vector<TrackPath::Stretch> stretches_;
};

}  // namespace loopline
