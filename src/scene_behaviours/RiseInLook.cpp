#include "scene_behaviours/RiseInLook.h"

#include <algorithm>
#include <cmath>

#include "platform/Look.h"
#include "platform/World.h"

namespace loopline {

namespace {

/// Overshoots a little and settles: a landing rather than a lift.
float EaseOutBack(float t) {
    constexpr float c = 1.7f;
    const float u = t - 1.0f;
    return 1.0f + (c + 1.0f) * u * u * u + c * u * u;
}

}  // namespace

void RiseInLook::Start() {
    // Start-up shows what was bought before; only a purchase during play rises in.
    if (world().clock().seconds() > 0.0) shown_at_ = static_cast<float>(world().clock().seconds());
}

void RiseInLook::Update() {
    if (LooksUnread()) return;
    if (MyLook == nullptr) return;
    const float since =
        shown_at_ < 0.0f ? 1e6f : static_cast<float>(world().clock().seconds()) - shown_at_;
    const float rise = std::clamp(since / RiseSeconds, 0.0f, 1.0f);
    risen_ = rise;
    const float eased = EaseOutBack(rise);
    MyLook->offset = {0.0f, -Depth * (1.0f - eased), 0.0f};
    MyLook->scale = glm::vec3(1.0f, std::max(0.05f, eased), 1.0f);
    const float walk = std::clamp(since / WalkSeconds, 0.0f, 1.0f);
    const float left = 1.0f - walk * (2.0f - walk);  // slows as it arrives
    for (Look* walker : Walkers) {
        if (walker == nullptr) continue;
        // Steps bob the figures as they come.
        const float bob = walk < 1.0f ? 0.25f * std::abs(std::sin(since * 18.0f)) : 0.0f;
        walker->offset = {0.0f, bob, -WalkFrom * left};
    }
}

void RiseInLook::RemapReferences(const CloneMap& map) {
    map.Remap(MyLook);
    for (Look*& walker : Walkers)
        map.Remap(walker);
}

}  // namespace loopline
