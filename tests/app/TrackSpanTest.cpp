/*
 * Checks the stretches of track that a box zone covers against a direct geometric test of single
 * points. The first test walks the loop in small steps and compares the span's answer with the
 * point's place in the zone's footprint. The second changes one property of a zone at a time and
 * compares the cached span with one built afresh, so a cache that overlooks a property fails.
 */
#include "app/TrackSpan.h"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>
#include <glm/gtc/quaternion.hpp>

#include "platform/Collider.h"
#include "platform/SceneObject.h"
#include "platform/World.h"

namespace loopline {
namespace {

/// How far the point at a distance is inside the zone's footprint: negative inside, positive
/// outside, measured in the zone's frame as a car's point is placed and turned.
float FootprintExcess(const TrackPath& track, const SceneObject& zone, const BoxCollider& box,
                      float d) {
    // The box's center is given in the zone's frame, so it comes off after the turn is undone. For
    // the offset box, the point (50, 0, 10) is (3, 0, 0) from the zone, (0, 0, 3) once turned back
    // and (0, -30, 2) from the box's center.
    const glm::vec3 local =
        glm::inverse(zone.rotation()) * (track.PointAtDistance(d) - zone.position()) - box.center;
    const glm::vec3 half = box.size * 0.5f;
    // Height is left out: that point is 30 below a center whose half height is 25, yet max(0 - 4,
    // 2 - 3) = -1 puts it inside.
    return std::max(std::abs(local.x) - half.x, std::abs(local.z) - half.z);
}

TEST(TrackSpanTest, HoldsTheDistancesWhosePointStandsInTheZoneOnEveryLap) {
    // A stadium whose straights both pass the zones placed across them.
    const TrackPath track(std::vector<glm::vec3>{
        {0, 0, 0}, {40, 0, 0}, {50, 0, 10}, {40, 0, 20}, {0, 0, 20}, {-10, 0, 10}});
    struct Case {
        const char* name;
        glm::vec3 position;
        float turn_degrees;
        glm::vec3 size;
        glm::vec3 center;
        bool on_track = true;
    };
    const Case cases[] = {
        {"on a straight", {20, 0, -2}, 0, {6, 4, 3}, {0, 0, 0}},
        {"turned, across both straights", {20, 0, 10}, 30, {4, 2, 40}, {0, 0, 0}},
        {"offset box, tall and high", {47, 0, 10}, 90, {8, 50, 6}, {0, 30, 1}},
        {"over the loop's start", {0, 0, 0}, 45, {5, 1, 5}, {0, 0, 0}},
        {"off the track", {20, 0, 10}, 0, {4, 2, 4}, {0, 0, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World world;
        SceneObject& zone = world.CreateObject("Zone");
        zone.SetPosition(c.position);
        zone.SetRotation(glm::angleAxis(glm::radians(c.turn_degrees), glm::vec3(0, 1, 0)));
        auto& box = zone.AddComponent<BoxCollider>(c.size);
        box.center = c.center;
        const TrackSpan span(track, zone, box);
        int inside = 0;
        // Starts a lap before zero and ends at three laps, so distances outside the loop's length
        // must wrap as well.
        for (float d = -track.length(); d < 3.0f * track.length(); d += 0.05f) {
            const float excess = FootprintExcess(track, zone, box, d);
            // Rounding may put a point on the edge either way.
            if (std::abs(excess) < 1e-3f) continue;
            ASSERT_EQ(span.Contains(d), excess < 0.0f) << "at " << d;
            inside += excess < 0.0f;
        }
        // Without this, a zone that misses the track by mistake would pass with every answer
        // false.
        EXPECT_EQ(inside > 0, c.on_track);
    }
}

TEST(TrackSpanTest, CacheGivesTheSpanOfTheZoneAsItStandsNow) {
    const TrackPath track(std::vector<glm::vec3>{
        {0, 0, 0}, {40, 0, 0}, {50, 0, 10}, {40, 0, 20}, {0, 0, 20}, {-10, 0, 10}});
    World world;
    SceneObject& zone = world.CreateObject("Zone");
    zone.SetPosition({20, 0, -2});
    auto& box = zone.AddComponent<BoxCollider>(glm::vec3(6, 4, 3));
    TrackSpanCache cache(track);
    const auto same_stretches = [&](const TrackSpan& span) {
        const TrackSpan fresh(track, zone, box);
        // Stops the comparison here on a mismatch, as the loop below would index past the end of a
        // shorter list.
        ASSERT_EQ(span.stretches().size(), fresh.stretches().size());
        for (std::size_t i = 0; i < fresh.stretches().size(); ++i) {
            EXPECT_EQ(span.stretches()[i].from, fresh.stretches()[i].from);
            EXPECT_EQ(span.stretches()[i].to, fresh.stretches()[i].to);
        }
    };
    const auto first = cache.For(zone, box);
    same_stretches(*first);
    // Compares what the cache handed out, not the stretches: equal spans built twice would fail.
    EXPECT_EQ(cache.For(zone, box), first) << "a zone that stayed keeps its span";

    zone.SetPosition({20, 0, 22});
    const auto moved = cache.For(zone, box);
    EXPECT_NE(moved, first);
    same_stretches(*moved);

    box.size = glm::vec3(20, 4, 3);
    const auto resized = cache.For(zone, box);
    EXPECT_NE(resized, moved);
    same_stretches(*resized);

    box.center = glm::vec3(2, 0, 0);
    same_stretches(*cache.For(zone, box));
    zone.SetRotation(glm::angleAxis(glm::radians(30.0f), glm::vec3(0, 1, 0)));
    same_stretches(*cache.For(zone, box));
}

}  // namespace
}  // namespace loopline
