/*
 * Steps a following camera once per table row and checks how much of its gap to the target is
 * left, with a new world for each row so that none inherits state. The camera's rotation must come
 * through unchanged.
 */
#include <gtest/gtest.h>

#include <glm/glm.hpp>

#include "platform/World.h"
#include "train/CamControllerSC.h"

namespace loopline {
namespace {

TEST(CamControllerSC, ClosesItsShareOfTheGapOutsideTheDeadZone) {
    struct Case {
        // Outside the dead zone one step leaves gap * (1 - speed), so 10 at 0.25 leaves 7.5; the
        // row with speed 3 ends like speed 1.
        float gap, speed, expected_gap_after;
    } cases[] = {
        {0.1f, 0.5f, 0.1f},    // inside the dead zone: still
        {0.05f, 0.5f, 0.05f},  // well inside
        {10.0f, 0.25f, 7.5f},  // a quarter of the gap
        {10.0f, 1.0f, 0.0f},   // lands on the target
        {10.0f, 3.0f, 0.0f},   // never overshoots
    };
    for (const Case& c : cases) {
        World world;
        SceneObject& target = world.CreateObject("Target");
        target.SetPosition({c.gap, 0, 0});
        SceneObject& camera = world.CreateObject("Camera");
        auto& follow = camera.AddComponent<CamControllerSC>();
        follow.Speed = c.speed;
        follow.ActiveTransform = &target;
        const glm::quat rotation = camera.rotation();
        world.Step();
        EXPECT_NEAR(glm::distance(camera.position(), target.position()), c.expected_gap_after,
                    1e-5f)
            << "gap " << c.gap << " speed " << c.speed;
        EXPECT_EQ(camera.rotation(), rotation);
    }
}

}  // namespace
}  // namespace loopline
