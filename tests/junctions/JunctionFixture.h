#pragma once

#include <glm/glm.hpp>

#include "junctions/PovorotController.h"
#include "platform/Animator.h"
#include "scene/JunctionBuilder.h"
#include "support/GameFixture.h"

namespace loopline::testing {

/// The bypass loop with a train on it and one junction, at the switch unless placed elsewhere,
/// wired to nothing.
struct JunctionWorld : GameFixture {
    explicit JunctionWorld(JunctionSettings settings = {}, WorldOptions options = {})
        : GameFixture(std::move(options)) {
        AddTrack(BypassLoop());
        TrainSettings at_the_start;
        at_the_start.start_distance = 0.0f;
        AddTrain(at_the_start);
        if (settings.position == glm::vec3(0.0f)) settings.position = kSwitchPoint;
        junction_parts = &AddJunction(settings);
        junction = junction_parts->junction;
    }

    /// Puts the locomotive at `distance` as the junction's own jump would.
    void PlaceLocomotive(float distance) { train.locomotive_mover->PovtorCycle(distance); }
    /// A distance at which the path passes `point`.
    float DistanceAt(glm::vec3 point) const { return path->ClosestDistance(point); }

    /// The red light is on, the green off and the barrier down, or the other way round.
    bool ShowsGreen() const {
        const bool green = junction_parts->green_light->active_self();
        EXPECT_NE(green, junction_parts->red_light->active_self());
        EXPECT_EQ(green, junction_parts->barrier->GetBool("Open"));
        return green;
    }

    JunctionParts* junction_parts = nullptr;
    PovorotController* junction = nullptr;
};

}  // namespace loopline::testing
