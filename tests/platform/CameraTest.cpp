/*
 * Checks that a camera's two conversions, from screen point to world ray and from world point to
 * screen point, agree with each other, with the field of view and with ray casts against
 * colliders. Every test places the same turned and tilted camera in a new world, so a mistake in
 * one axis is not hidden by a view straight along it. Screen points are in canvas units with y
 * growing downwards, and screen_origin and screen_size say which rectangle the view fills.
 */
#include "platform/Camera.h"

#include <cmath>

#include <gtest/gtest.h>
#include <glm/gtc/quaternion.hpp>

#include "platform/Collider.h"
#include "platform/CollisionWorld.h"
#include "platform/SceneObject.h"
#include "platform/World.h"

namespace loopline {
namespace {

/// A camera above and behind the origin, looking down at it, as the follow camera sits.
Camera& MakeCamera(World& world) {
    SceneObject& object = world.CreateObject("Camera");
    object.SetPosition({3, 12, -15});
    // The right-hand factor acts first: the camera tilts 35 degrees about X, then turns 20 degrees
    // about the world's Y. Swapping the two would roll the horizon.
    object.SetRotation(glm::angleAxis(glm::radians(20.0f), glm::vec3(0, 1, 0)) *
                       glm::angleAxis(glm::radians(35.0f), glm::vec3(1, 0, 0)));
    return object.AddComponent<Camera>();
}

TEST(CameraTest, RayThroughTheCentreGoesAlongForward) {
    World world;
    Camera& camera = MakeCamera(world);
    const Ray ray = camera.ScreenPointToRay(camera.screen_size * 0.5f);
    EXPECT_LE(glm::distance(ray.origin, camera.object().position()), 1e-5f);
    EXPECT_LE(glm::distance(ray.direction, camera.forward()), 1e-5f);
    EXPECT_NEAR(glm::length(camera.forward()), 1.0f, 1e-5f);
}

TEST(CameraTest, TopAndBottomEdgesAreHalfTheFieldOfViewAway) {
    World world;
    Camera& camera = MakeCamera(world);
    const glm::vec2 size = camera.screen_size;
    // Keeping x in the middle makes the angle to forward purely vertical. At a corner it would be
    // more than half the field of view.
    const Ray top = camera.ScreenPointToRay({size.x * 0.5f, 0.0f});
    const Ray bottom = camera.ScreenPointToRay({size.x * 0.5f, size.y});
    const float half = camera.field_of_view * 0.5f;
    // The dot product is the cosine of the angle only because both directions have unit length.
    EXPECT_NEAR(glm::degrees(std::acos(glm::dot(top.direction, camera.forward()))), half, 1e-2f);
    EXPECT_NEAR(glm::degrees(std::acos(glm::dot(bottom.direction, camera.forward()))), half, 1e-2f);
    // Screen y grows downwards.
    EXPECT_GT(glm::dot(top.direction, camera.up()), 0.0f);
    EXPECT_LT(glm::dot(bottom.direction, camera.up()), 0.0f);
    EXPECT_NEAR(glm::length(top.direction), 1.0f, 1e-5f);
}

TEST(CameraTest, WorldToScreenPointRoundTripsThroughTheRay) {
    World world;
    Camera& camera = MakeCamera(world);
    const glm::vec2 points[] = {{540, 960}, {0, 0}, {1080, 1920}, {100, 1500}, {900, 200}};
    for (const glm::vec2 point : points) {
        // One ray covers a single screen point at every depth, so near and far points along it
        // must project back to where it began.
        for (const float distance : {1.0f, 25.0f, 400.0f}) {
            SCOPED_TRACE(testing::Message() << point.x << ", " << point.y << " at " << distance);
            const Ray ray = camera.ScreenPointToRay(point);
            const auto screen = camera.WorldToScreenPoint(ray.origin + ray.direction * distance);
            ASSERT_TRUE(screen.has_value());
            EXPECT_NEAR(screen->x, point.x, 0.05f);
            EXPECT_NEAR(screen->y, point.y, 0.05f);
        }
    }
    // A point behind the camera has no screen position. Dividing by its negative depth would give
    // a mirrored point that looks valid, hence the empty result.
    const glm::vec3 behind = camera.object().position() - camera.forward() * 5.0f;
    EXPECT_FALSE(camera.WorldToScreenPoint(behind).has_value());
}

TEST(CameraTest, AWideScreenReachingBeyondTheCanvasKeepsTheVerticalFieldAndRoundTrips) {
    World world;
    Camera& camera = MakeCamera(world);
    // Taken before the screen is widened, as the reference for the same canvas point afterwards.
    const Ray narrow_centre = camera.ScreenPointToRay(camera.screen_size * 0.5f);
    // A landscape window: the canvas column in the middle of a view three canvases wide.
    camera.screen_origin = {-1080.0f, 0.0f};
    camera.screen_size = {3240.0f, 1920.0f};
    // The view now spans x from -1080 to 2160, whose middle is -1080 + 3240 / 2 = 540, still the
    // canvas centre.
    const Ray centre = camera.ScreenPointToRay({540.0f, 960.0f});
    EXPECT_LE(glm::distance(centre.direction, narrow_centre.direction), 1e-5f);
    const Ray top = camera.ScreenPointToRay({540.0f, 0.0f});
    EXPECT_NEAR(glm::degrees(std::acos(glm::dot(top.direction, camera.forward()))),
                camera.field_of_view * 0.5f, 1e-2f);
    // The first two points lie outside the canvas but inside the wide view, so negative
    // coordinates and those above 1080 must convert as well.
    for (const glm::vec2 point : {glm::vec2(-1000, 100), glm::vec2(2100, 1800), glm::vec2(0, 0)}) {
        SCOPED_TRACE(testing::Message() << point.x << ", " << point.y);
        const Ray ray = camera.ScreenPointToRay(point);
        const auto screen = camera.WorldToScreenPoint(ray.origin + ray.direction * 30.0f);
        ASSERT_TRUE(screen.has_value());
        EXPECT_NEAR(screen->x, point.x, 0.05f);
        EXPECT_NEAR(screen->y, point.y, 0.05f);
    }
}

TEST(CameraTest, TappingWhereAnObjectAppearsPicksIt) {
    World world;
    Camera& camera = MakeCamera(world);
    for (const glm::vec3 at : {glm::vec3(0, 0, 0), glm::vec3(-6, 0, 4), glm::vec3(8, 1, 10)}) {
        SCOPED_TRACE(testing::Message() << at.x << ", " << at.y << ", " << at.z);
        SceneObject& target = world.CreateObject("target");
        target.SetPosition(at);
        target.AddComponent<BoxCollider>(glm::vec3(1.0f));
        const auto screen = camera.WorldToScreenPoint(at);
        ASSERT_TRUE(screen.has_value());
        // No tick has run since the collider was added, so the ray cast has to find it straight
        // away.
        const auto hit = world.collision().RayCast(camera.ScreenPointToRay(*screen));
        ASSERT_TRUE(hit.has_value());
        EXPECT_EQ(&hit->collider->object(), &target);
        // Takes this target out of the way so it cannot block the ray to a later one.
        target.SetActive(false);
    }
}

}  // namespace
}  // namespace loopline
