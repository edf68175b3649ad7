#include "app/TrackSpan.h"

#include <algorithm>
#include <cstring>

#include "platform/Collider.h"
#include "platform/SceneObject.h"

namespace loopline {

TrackSpan::TrackSpan(const TrackPath& track, const SceneObject& zone, const BoxCollider& box)
    : track_(&track) {
    const glm::quat rotation = zone.rotation();
    const glm::dvec3 position(zone.position());
    const glm::dvec3 across(rotation * glm::vec3(1.0f, 0.0f, 0.0f));
    const glm::dvec3 along(rotation * glm::vec3(0.0f, 0.0f, 1.0f));
    // A point is inside when its offset from the zone, in the zone's frame, is within half the
    // box's size of the box's centre on the zone's x and z.
    const TrackPath::Slab x{across, glm::dot(position, across) + box.center.x, 0.5 * box.size.x};
    const TrackPath::Slab z{along, glm::dot(position, along) + box.center.z, 0.5 * box.size.z};
    stretches_ = track.StretchesInside(x, z);
}

bool TrackSpan::Contains(float distance) const {
    const double d = track_->WrappedDistance(distance);
    const auto it = std::lower_bound(
        stretches_.begin(), stretches_.end(), d,
        [](const TrackPath::Stretch& stretch, double value) { return stretch.to < value; });
    return it != stretches_.end() && it->from <= d;
}

std::shared_ptr<const TrackSpan> TrackSpanCache::For(const SceneObject& zone,
                                                     const BoxCollider& box) {
    const Placement placement = PlacementOf(zone, box);
    auto it = std::find_if(entries_.begin(), entries_.end(),
                           [&](const Entry& entry) { return entry.zone == &zone; });
    if (it == entries_.end()) it = entries_.insert(entries_.end(), Entry{&zone, placement, {}});
    // A zone that moved or was resized since, or another zone where a destroyed one was.
    if (!it->span || !SameBits(it->placement, placement)) {
        it->placement = placement;
        it->span = std::make_shared<const TrackSpan>(*track_, zone, box);
    }
    return it->span;
}

TrackSpanCache::Placement TrackSpanCache::PlacementOf(const SceneObject& zone,
                                                      const BoxCollider& box) {
    return {zone.position(), zone.rotation(), box.center, box.size};
}

bool TrackSpanCache::SameBits(const Placement& a, const Placement& b) {
    // Bits, not values: a span made of the same bits is the same span, whatever they mean.
    return std::memcmp(&a, &b, sizeof(Placement)) == 0;
}

}  // namespace loopline
