#pragma once

#include <array>
#include <cmath>
#include <vector>

#include <glm/glm.hpp>

#include "junctions/PovorotController.h"
#include "platform/Animator.h"
#include "platform/Collider.h"
#include "platform/SceneObject.h"
#include "platform/TrackPath.h"
#include "platform/World.h"
#include "scene/JunctionBuilder.h"
#include "scene/TrainBuilder.h"
#include "train/PathMoover.h"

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

/// The world of the bypass loop with a train on it and one junction at the switch.
struct JunctionWorld {
    explicit JunctionWorld(JunctionSettings settings = {}, WorldOptions options = {})
        : world(std::move(options)) {
        path = &BuildTrackPath(world, BypassLoop());
        TrainSettings train_settings;
        train_settings.start_distance = 0.0f;
        train = BuildTrain(world, *path, train_settings);
        if (settings.position == glm::vec3(0.0f)) settings.position = kSwitchPoint;
        junction_parts = BuildJunction(world, settings, {});
        junction = junction_parts.junction;
    }

    /// Puts the locomotive at `distance` as the junction's own jump would.
    void PlaceLocomotive(float distance) { train.locomotive_mover->PovtorCycle(distance); }
    /// A distance at which the path passes `point`.
    float DistanceAt(glm::vec3 point) const { return path->ClosestDistance(point); }
    float LocomotiveDistance() const { return train.locomotive_mover->DistanceTravelled; }

    /// The red light is on, the green off and the barrier down, or the other way round.
    bool ShowsGreen() const {
        const bool green = junction_parts.green_light->active_self();
        EXPECT_NE(green, junction_parts.red_light->active_self());
        EXPECT_EQ(green, junction_parts.barrier->GetBool("Open"));
        return green;
    }

    void Ticks(int count) {
        for (int i = 0; i < count; ++i)
            world.Tick();
    }

    World world;
    TrackPath* path = nullptr;
    TrainParts train;
    JunctionParts junction_parts;
    PovorotController* junction = nullptr;
};

}  // namespace loopline::testing
