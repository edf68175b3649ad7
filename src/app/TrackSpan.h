#pragma once

#include <memory>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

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

/// The spans of the zones one track's drives aim at, kept from drive to drive: the autoplay
/// lists every zone worth stopping at before each drive, and the zones stand still, so each
/// span is worked out again only when its zone's placement or box differs from the one it was
/// worked out for.
class TrackSpanCache {
  public:
    explicit TrackSpanCache(const TrackPath& track) : track_(&track) {}

    const TrackPath& track() const { return *track_; }
    /// The zone's span as TrackSpan(track, zone, box) would give it now.
    std::shared_ptr<const TrackSpan> For(const SceneObject& zone, const BoxCollider& box);

  private:
    /// What a span is made of besides the track; equal in every bit, equal spans.
    struct Placement {
        glm::vec3 position{0.0f};
        glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
        glm::vec3 center{0.0f};
        glm::vec3 size{0.0f};
    };
    static_assert(sizeof(Placement) == 13 * sizeof(float), "compared bit for bit: no padding");
    struct Entry {
        const SceneObject* zone;
        Placement placement;
        std::shared_ptr<const TrackSpan> span;
    };
    static Placement PlacementOf(const SceneObject& zone, const BoxCollider& box);
    static bool SameBits(const Placement& a, const Placement& b);

    const TrackPath* track_;
    std::vector<Entry> entries_;
};

}  // namespace loopline
