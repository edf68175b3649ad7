#pragma once

#include <cmath>
#include <vector>

#include <glm/glm.hpp>

#include "platform/TrackPath.h"

namespace loopline::testing {

/// A main loop with one bypass, laid out as one closed path that runs the main line from the
/// rejoin point C back to the switch A twice: A, main to C, main back to A (copy 1), bypass to
/// C, main back to A (copy 2), wrap. The stretch x = 20, z 300 -> 100 is the same rails on both
/// copies, and the junction's entry zone sits on it.
inline std::vector<glm::vec3> BypassLoop() {
    std::vector<glm::vec3> points;
    // Control points every few units keep the spline on the straight lines between corners.
    const auto line = [&points](glm::vec3 from, glm::vec3 to) {
        const int pieces = static_cast<int>(std::ceil(glm::distance(from, to) / 10.0f));
        for (int i = 0; i < pieces; ++i)
            points.push_back(glm::mix(from, to, static_cast<float>(i) / pieces));
    };
    const glm::vec3 a{100, 0, 100};
    const glm::vec3 c{300, 0, 100};
    const auto main_back = [&] {
        line(c, {380, 0, 100});
        line({380, 0, 100}, {380, 0, 300});
        line({380, 0, 300}, {20, 0, 300});
        line({20, 0, 300}, {20, 0, 100});
        line({20, 0, 100}, a);
    };
    line(a, c);
    main_back();
    line(a, {150, 0, 40});
    line({150, 0, 40}, {250, 0, 40});
    line({250, 0, 40}, c);
    main_back();
    return points;
}

inline constexpr glm::vec3 kSwitchPoint{100, 0, 100};
/// On the shared stretch, the locomotive's way into the junction.
inline constexpr glm::vec3 kEntryPoint{20, 0, 200};

/// Every distance along the loop at which the path passes within `radius` of `point`, one per
/// pass, in increasing order.
inline std::vector<float> PassesNear(const TrackPath& path, glm::vec3 point, float radius = 1.0f) {
    std::vector<float> passes;
    const float step = 0.05f;
    bool inside = false;
    float best = 0.0f;
    float best_gap = radius;
    for (float d = 0.0f; d < path.length(); d += step) {
        const float gap = glm::distance(path.PointAtDistance(d), point);
        if (gap < radius) {
            if (!inside || gap < best_gap) {
                best = d;
                best_gap = gap;
            }
            inside = true;
        } else if (inside) {
            passes.push_back(best);
            inside = false;
            best_gap = radius;
        }
    }
    if (inside) passes.push_back(best);
    return passes;
}

}  // namespace loopline::testing
