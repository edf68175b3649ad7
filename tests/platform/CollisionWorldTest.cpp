/*
 * Checks when the collision world reports that a kinematic collider and a trigger overlap, and
 * what a ray cast hits. Movers set positions in their fixed update, detection then compares the
 * shapes, and Recorders on both objects write the Enter, Stay and Exit callbacks with the step
 * number. A pair gets Enter and its first Stay on the same step, a Stay on each further step it
 * overlaps, and Exit on the first step it does not. Switching off or destroying a side ends the
 * pair with no Exit.
 */
#include "platform/CollisionWorld.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <glm/gtc/quaternion.hpp>

#include "platform/Behaviour.h"
#include "platform/Collider.h"
#include "platform/SceneObject.h"
#include "platform/World.h"
#include "support/Recorder.h"

namespace loopline {
namespace {

using test_support::LinesOf;
using test_support::Log;
using test_support::Recorder;

/// Puts its object where `path` says for the current step, as the train's mover does in its
/// fixed update before collision detection runs.
class Mover final : public Cloneable<Mover, Behaviour> {
  public:
    // Must be set before the first step, since calling an empty std::function throws. The argument
    // is the number of the running step, the same number the log stamps show.
    std::function<glm::vec3(std::uint64_t)> path;
    void FixedUpdate() override { object().SetPosition(path(world().step_count())); }
};

Recorder& Record(SceneObject& object, Log& log) {
    // The object's name becomes the label of its log lines, so objects whose lines are told apart
    // need different names.
    auto& recorder = object.AddComponent<Recorder>(log, object.name());
    recorder.record_updates = false;
    recorder.stamp = true;
    return recorder;
}

/// A static trigger box at the origin.
SceneObject& MakeZone(World& world, Log& log, glm::vec3 size = {4, 4, 4}) {
    SceneObject& zone = world.CreateObject("Zone");
    // Left non-kinematic: the reported pairs are those of a trigger with a kinematic collider.
    zone.AddComponent<BoxCollider>(size).is_trigger = true;
    Record(zone, log);
    return zone;
}

/// A kinematic unit box car.
SceneObject& MakeCar(World& world, Log& log, glm::vec3 position, std::string name = "Car") {
    SceneObject& car = world.CreateObject(std::move(name));
    car.SetPosition(position);
    car.AddComponent<BoxCollider>(glm::vec3(1.0f)).kinematic = true;
    Record(car, log);
    return car;
}

/// The trigger callbacks in a log, without the lifecycle lines.
Log TriggerLines(const Log& log) {
    // The spaces around each word keep it from matching inside a label or another word. The order
    // of the log is kept, which the check within one step depends on.
    Log lines;
    for (const std::string& line : log)
        if (line.find(" Enter ") != std::string::npos || line.find(" Stay ") != std::string::npos ||
            line.find(" Exit ") != std::string::npos)
            lines.push_back(line);
    return lines;
}
Log TriggerLines(const Log& log, std::string_view label) {
    // Narrows to one object's lines first, since every pair reports to both sides and the full log
    // interleaves them.
    return TriggerLines(LinesOf(log, label));
}

void Steps(World& world, int count) {
    // Each tick here advances the world by one step, so after n ticks on a new world the latest
    // stamp is "@n".
    for (int i = 0; i < count; ++i)
        world.Tick();
}

TEST(CollisionWorldTest, CarThroughZoneGetsEnterStayThenExitOnTheStepAfter) {
    World world;
    Log log;
    MakeZone(world, log);
    SceneObject& car = MakeCar(world, log, {-5.2f, 0, 0});
    // Step k puts the car at x = -5.2 + 0.4 k; the unit car overlaps the 4-wide zone while
    // |x| < 2.5, that is on steps 7 to 19.
    car.AddComponent<Mover>().path = [](std::uint64_t k) {
        // Step 6 gives -2.8 and step 7 gives -2.4, the first inside 2.5. Step 19 gives 2.4 and
        // step 20 gives 2.8, the first outside again.
        return glm::vec3(-5.2f + 0.4f * static_cast<float>(k), 0, 0);
    };
    Steps(world, 25);

    Log car_expected{"Car Enter Zone @7"};
    Log zone_expected{"Zone Enter Car @7"};
    for (int k = 7; k <= 19; ++k) {
        car_expected.push_back("Car Stay Zone @" + std::to_string(k));
        zone_expected.push_back("Zone Stay Car @" + std::to_string(k));
    }
    car_expected.push_back("Car Exit Zone @20");
    zone_expected.push_back("Zone Exit Car @20");
    EXPECT_EQ(TriggerLines(log, "Car"), car_expected);
    EXPECT_EQ(TriggerLines(log, "Zone"), zone_expected);
    // Within one step: every enter first, then every stay, car before zone.
    const Log step7{"Car Enter Zone @7", "Zone Enter Car @7", "Car Stay Zone @7",
                    "Zone Stay Car @7"};
    const Log all = TriggerLines(log);
    ASSERT_GE(all.size(), 4u);
    EXPECT_EQ(Log(all.begin(), all.begin() + 4), step7);
}

TEST(CollisionWorldTest, OverlapIsRealShapeContactNotBoundingBoxes) {
    struct Case {
        const char* name;
        std::function<void(SceneObject&)> make_zone;
        glm::vec3 car_position;
        float car_size;
        bool overlaps;
    };
    // The ball has radius 2. The box at 1.75 has its nearest corner at (1.5, 1.5), 2.12 from the
    // centre and so outside; at 1.6 the corner is at (1.35, 1.35), 1.91 away and inside.
    const auto sphere = [](SceneObject& o) {
        o.AddComponent<SphereCollider>(2.0f).is_trigger = true;
    };
    // Turned by 45 degrees, a half width of 2 puts a corner at 2 * 1.414 = 2.83 on the x axis.
    // Towards (2.3, 0, 2.3) there is a flat side instead, 2 from the centre, while the car is 3.25
    // away, though the bounding box covers it.
    const auto turned_box = [](SceneObject& o) {
        o.SetRotation(glm::angleAxis(glm::radians(45.0f), glm::vec3(0, 1, 0)));
        o.AddComponent<BoxCollider>(glm::vec3(4.0f)).is_trigger = true;
    };
    // The height of 6 includes both caps, so with radius 1 the upper cap is centred at y = 2. The
    // car beside it has its nearest corner at (0.8, 2.8), 1.13 from that centre and so outside.
    const auto capsule = [](SceneObject& o) {
        o.AddComponent<CapsuleCollider>(1.0f, 6.0f).is_trigger = true;
    };
    // The centre shifts the shape within its object: it spans z from 9 to 11 while the object
    // stays at the origin.
    const auto offset_box = [](SceneObject& o) {
        auto& box = o.AddComponent<BoxCollider>(glm::vec3(2.0f));
        box.is_trigger = true;
        box.center = {0, 0, 10};
    };
    const Case cases[] = {
        // Inside the sphere's bounding box, near its corner, but outside the ball.
        {"sphere, box by the corner", sphere, {1.75f, 1.75f, 0}, 0.5f, false},
        {"sphere, box inside", sphere, {0.5f, 0, 0}, 0.5f, true},
        {"sphere, box grazing in", sphere, {1.6f, 1.6f, 0}, 0.5f, true},
        // The turned box reaches x = 2.83 along its diagonal but not along the world diagonal.
        {"turned box, on its diagonal", turned_box, {2.5f, 0, 0}, 0.2f, true},
        {"turned box, by its corner", turned_box, {2.3f, 0, 2.3f}, 0.2f, false},
        {"capsule, beside the cap", capsule, {0.9f, 2.9f, 0}, 0.2f, false},
        {"capsule, beside the cylinder", capsule, {0.9f, 0, 0}, 0.2f, true},
        {"offset box, at the origin", offset_box, {0, 0, 0}, 0.5f, false},
        {"offset box, at its centre", offset_box, {0, 0, 10}, 0.5f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World world;
        Log log;
        SceneObject& zone = world.CreateObject("Zone");
        c.make_zone(zone);
        Record(zone, log);
        SceneObject& car = world.CreateObject("Car");
        car.SetPosition(c.car_position);
        car.AddComponent<BoxCollider>(glm::vec3(c.car_size)).kinematic = true;
        Record(car, log);
        Steps(world, 2);
        // A pair is held once, although both of its sides get callbacks.
        EXPECT_EQ(world.collision().overlaps().size(), c.overlaps ? 1u : 0u);
        EXPECT_EQ(TriggerLines(log, "Car"),
                  c.overlaps ? (Log{"Car Enter Zone @1", "Car Stay Zone @1", "Car Stay Zone @2"})
                             : Log{});
    }
}

TEST(CollisionWorldTest, ShapesThatOnlyTouchDoNotOverlap) {
    struct Case {
        const char* name;
        std::function<void(SceneObject&)> make_zone;
        glm::vec3 car_position;
        bool overlaps;
    };
    const auto box = [](SceneObject& o) {
        o.AddComponent<BoxCollider>(glm::vec3(4.0f)).is_trigger = true;
    };
    const auto sphere = [](SceneObject& o) {
        o.AddComponent<SphereCollider>(2.0f).is_trigger = true;
    };
    const auto capsule = [](SceneObject& o) {
        o.AddComponent<CapsuleCollider>(1.0f, 6.0f).is_trigger = true;
    };
    // The unit car's faces lie half a unit from its centre; the 4-wide box's two from its own.
    const float hair = 1e-3f;
    // The touching positions are exact in binary floating point: -2.5 + 0.5 is precisely the box's
    // face at -2. These cases therefore test a true tie, not rounding, and a tie counts as apart.
    const Case cases[] = {
        {"box, faces meet", box, {-2.5f, 0, 0}, false},
        {"box, a hair past the face", box, {-2.5f + hair, 0, 0}, true},
        {"box, edges meet", box, {2.5f, 2.5f, 0}, false},
        {"box, corners meet", box, {2.5f, 2.5f, 2.5f}, false},
        {"box, a hair past the corner", box, {2.5f - hair, 2.5f - hair, 2.5f - hair}, true},
        {"sphere, a face on the ball", sphere, {0, 0, 2.5f}, false},
        {"sphere, a hair into the ball", sphere, {0, 0, 2.5f - hair}, true},
        {"capsule, a face on the cap's top", capsule, {0, 3.5f, 0}, false},
        {"capsule, a hair into the cap", capsule, {0, 3.5f - hair, 0}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World world;
        Log log;
        SceneObject& zone = world.CreateObject("Zone");
        c.make_zone(zone);
        Record(zone, log);
        MakeCar(world, log, c.car_position);
        Steps(world, 2);
        EXPECT_EQ(world.collision().overlaps().size(), c.overlaps ? 1u : 0u);
        EXPECT_EQ(TriggerLines(log, "Car"),
                  c.overlaps ? (Log{"Car Enter Zone @1", "Car Stay Zone @1", "Car Stay Zone @2"})
                             : Log{});
    }
}

TEST(CollisionWorldTest, ACarIsInsideOnTheStepsAfterWhoseMovesItOverlaps) {
    struct Case {
        const char* name;
        glm::vec3 zone_size;
        std::function<glm::vec3(std::uint64_t)> at;  ///< the unit car's centre at step k
        Log car;
    };
    // The inner function captures by value because it is stored in a case and called long after
    // start and step have gone out of scope.
    const auto along_x = [](float start, float step) {
        return
            [=](std::uint64_t k) { return glm::vec3(start + step * static_cast<float>(k), 0, 0); };
    };
    // The unit car overlaps this zone while its centre is less than 2 + 0.5 = 2.5 away on each
    // axis. The creeping car has z = 2.495 on step 4 and 2.505 on step 5, where it exits.
    const glm::vec3 zone{4, 4, 4};
    // Faces meet at x = -2.5.
    const glm::vec3 thin{0.5f, 4, 4};
    // The thin zone and the unit car overlap while |x| < 0.75.
    const Case cases[] = {
        {"comes to rest on the edge",
         zone,
         [](std::uint64_t k) {
             // Reaches -2.5 on step 3 and is held there by the min, with the faces touching from
             // then on.
             return glm::vec3(std::min(-4.0f + 0.5f * static_cast<float>(k), -2.5f), 0, 0);
         },
         {}},
        {"enters past the edge, backs out onto it",
         zone,
         [](std::uint64_t k) { return glm::vec3(k <= 3 ? -2.0f : -2.5f, 0, 0); },
         {"Car Enter Zone @1", "Car Stay Zone @1", "Car Stay Zone @2", "Car Stay Zone @3",
          "Car Exit Zone @4"}},
        // Creeping out past a side the car hardly reaches into: it is out on the step it is,
        // however little it moved.
        {"creeps out past a side",
         zone,
         [](std::uint64_t k) { return glm::vec3(1.9f, 0, 2.455f + 0.01f * static_cast<float>(k)); },
         {"Car Enter Zone @1", "Car Stay Zone @1", "Car Stay Zone @2", "Car Stay Zone @3",
          "Car Stay Zone @4", "Car Exit Zone @5"}},
        // At 1.2 a step, the train's top speed, a car is on a thin zone for one step or two.
        {"one step on a thin zone",
         thin,
         along_x(-2.4f, 1.2f),
         {"Car Enter Zone @2", "Car Stay Zone @2", "Car Exit Zone @3"}},
        {"two steps on a thin zone",
         thin,
         along_x(-3.0f, 1.2f),
         {"Car Enter Zone @2", "Car Stay Zone @2", "Car Stay Zone @3", "Car Exit Zone @4"}},
        // A step longer than the car and the zone together carries it over without a touch.
        {"over a thin zone in one step", thin, along_x(-3.0f, 2.0f), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World world;
        Log log;
        MakeZone(world, log, c.zone_size);
        // Starts the car where its path has it at step 0, so it makes no jump on the first step.
        SceneObject& car = MakeCar(world, log, c.at(0));
        car.AddComponent<Mover>().path = c.at;
        Steps(world, 8);
        EXPECT_EQ(TriggerLines(log, "Car"), c.car);
    }
}

TEST(CollisionWorldTest, DeactivatingEitherSideEndsTheOverlapSilently) {
    struct Case {
        const char* name;
        std::function<SceneObject&(SceneObject& zone, SceneObject& car)> switched;
    };
    // The explicit reference return type is needed: without it the lambdas would return
    // SceneObject by value rather than the object in the world.
    const Case cases[] = {
        {"car", [](SceneObject&, SceneObject& car) -> SceneObject& { return car; }},
        {"zone", [](SceneObject& zone, SceneObject&) -> SceneObject& { return zone; }},
        {"car's parent",
         [](SceneObject&, SceneObject& car) -> SceneObject& { return *car.parent(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World world;
        Log log;
        SceneObject& zone = MakeZone(world, log);
        // The car sits under a parent so that one case can switch it off through the hierarchy,
        // with its own active flag untouched.
        SceneObject& train = world.CreateObject("Train");
        SceneObject& car = train.AddChild("Car");
        car.AddComponent<BoxCollider>(glm::vec3(1.0f)).kinematic = true;
        Record(car, log);
        Steps(world, 2);
        ASSERT_EQ(world.collision().overlaps().size(), 1u);

        SceneObject& switched = c.switched(zone, car);
        switched.SetActive(false);
        // The pair is dropped within SetActive itself, before another step runs.
        EXPECT_TRUE(world.collision().overlaps().empty());
        // Steps 3 to 5 add no lines, not even an Exit, so code that counts cars by Enter and Exit
        // must handle a switched-off car itself.
        Steps(world, 3);
        EXPECT_EQ(TriggerLines(log, "Car"),
                  (Log{"Car Enter Zone @1", "Car Stay Zone @1", "Car Stay Zone @2"}));
        EXPECT_EQ(TriggerLines(log, "Zone"),
                  (Log{"Zone Enter Car @1", "Zone Stay Car @1", "Zone Stay Car @2"}));

        // Switched on again inside the zone: a fresh enter on the next step.
        log.clear();
        switched.SetActive(true);
        // Five steps have run, so this one is step 6. The pair begins anew with Enter, since the
        // earlier overlap was forgotten.
        world.Step();
        EXPECT_EQ(TriggerLines(log, "Car"), (Log{"Car Enter Zone @6", "Car Stay Zone @6"}));
        EXPECT_EQ(TriggerLines(log, "Zone"), (Log{"Zone Enter Car @6", "Zone Stay Car @6"}));
    }
}

TEST(CollisionWorldTest, ReshapingAZoneKeepsTheCarsAlreadyInsideIt) {
    struct Case {
        const char* name;
        glm::vec3 new_size;
        glm::vec3 new_position;
        Log car_after;  ///< trigger lines on the step after the change
    };
    // The car is at x = 0.2, inside even the zone of half width 1, so the first two changes
    // continue with a Stay. Had the zone been removed and added again, an Enter would come first.
    // Moving it away gives a real Exit, unlike switching it off.
    const Case cases[] = {
        {"grown", {8, 8, 8}, {0, 0, 0}, {"Car Stay Zone @3"}},
        {"shrunk around the car", {2, 2, 2}, {0, 0, 0}, {"Car Stay Zone @3"}},
        {"moved away from the car", {4, 4, 4}, {20, 0, 0}, {"Car Exit Zone @3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World world;
        Log log;
        SceneObject& zone = MakeZone(world, log);
        MakeCar(world, log, {0.2f, 0, 0});
        Steps(world, 2);
        log.clear();
        auto* box = zone.GetComponent<BoxCollider>();
        box->size = c.new_size;
        zone.SetPosition(c.new_position);
        // Called once both the size and the position are set, so the collider is told of the
        // finished shape and not of one half changed.
        box->Changed();
        world.Step();
        EXPECT_EQ(TriggerLines(log, "Car"), c.car_after);
    }
}

TEST(CollisionWorldTest, ACarCreatedInsideAZoneEntersOnTheNextStep) {
    World world;
    Log log;
    MakeZone(world, log);
    Steps(world, 3);
    MakeCar(world, log, {0.5f, 0, 0});
    // Creating the car reports nothing by itself; detection, and with it Enter, waits for the next
    // step.
    EXPECT_TRUE(TriggerLines(log).empty());
    world.Step();
    EXPECT_EQ(TriggerLines(log, "Car"), (Log{"Car Enter Zone @4", "Car Stay Zone @4"}));
    EXPECT_EQ(TriggerLines(log, "Zone"), (Log{"Zone Enter Car @4", "Zone Stay Car @4"}));
}

TEST(CollisionWorldTest, StaticNonTriggerCollidersAndCarPairsNeverReport) {
    World world;
    Log log;
    SceneObject& wall = world.CreateObject("Wall");
    // Neither a trigger nor kinematic, so it forms no pair although both cars stand inside it. The
    // cars overlap each other too, being 0.2 apart.
    wall.AddComponent<BoxCollider>(glm::vec3(4.0f));
    Record(wall, log);
    MakeCar(world, log, {0, 0, 0}, "Car");
    MakeCar(world, log, {0.2f, 0, 0}, "Other");
    Steps(world, 3);
    EXPECT_TRUE(world.collision().overlaps().empty());
    // Comparing the whole log also fixes the start-up order: every Awake comes before the first
    // Start, each in order of creation, and all are stamped 0 because no step has been counted
    // yet.
    EXPECT_EQ(log, (Log{"Wall Awake @0", "Car Awake @0", "Other Awake @0", "Wall Start @0",
                        "Car Start @0", "Other Start @0"}));
}

TEST(CollisionWorldTest, CollidersRemovedBeforeTheirFirstStepLeaveNothingBehind) {
    struct Case {
        const char* name;
        bool inactive;
        bool trigger;
    };
    for (const Case c : {Case{"active car", false, false}, Case{"inactive car", true, false},
                         Case{"active zone", false, true}, Case{"inactive zone", true, true}}) {
        SCOPED_TRACE(c.name);
        World world;
        Log log;
        MakeZone(world, log);
        // Stands at the origin, inside the zone, so a car left behind in the collision world would
        // form a pair with it.
        SceneObject& gone = world.CreateObject("Gone");
        auto& box = gone.AddComponent<BoxCollider>(glm::vec3(1.0f));
        box.is_trigger = c.trigger;
        box.kinematic = !c.trigger;
        if (c.inactive) gone.SetActive(false);
        world.Destroy(gone);
        // Runs a frame without a step, so the count below shows that the collider is gone before
        // any detection has taken place.
        world.Frame();
        // The one collider left is the zone's.
        EXPECT_EQ(world.collision().collider_count(), 1u);
        Steps(world, 2);
        EXPECT_TRUE(world.collision().overlaps().empty());
    }
}

TEST(CollisionWorldTest, ACarDestroyedInsideAZoneLeavesNoPair) {
    World world;
    Log log;
    MakeZone(world, log);
    SceneObject& car = MakeCar(world, log, {0, 0, 0});
    Steps(world, 2);
    ASSERT_EQ(world.collision().overlaps().size(), 1u);
    // The car is destroyed while its pair is live. The next step must drop the pair without
    // calling Exit on either the car or a collider that is going away.
    world.Destroy(car);
    world.Step();
    EXPECT_TRUE(world.collision().overlaps().empty());
    Steps(world, 3);
    // The log ends with the Stay of step 2: destruction is as silent as deactivation.
    EXPECT_EQ(TriggerLines(log, "Car"),
              (Log{"Car Enter Zone @1", "Car Stay Zone @1", "Car Stay Zone @2"}));
    EXPECT_EQ(world.collision().collider_count(), 1u);
}

TEST(CollisionWorldTest, RayHitsTheNearestSolidColliderOnly) {
    World world;
    Log log;
    // Boxes are one unit wide and centred on the z axis, so a ray from the origin meets the front
    // face at z - 0.5: 9.5 for the box at 10.
    const auto place = [&](const char* name, float z, bool trigger, bool kinematic,
                           bool active) -> SceneObject& {
        SceneObject& o = world.CreateObject(name);
        o.SetPosition({0, 0, z});
        auto& box = o.AddComponent<BoxCollider>(glm::vec3(1.0f));
        box.is_trigger = trigger;
        box.kinematic = kinematic;
        o.SetActive(active);
        return o;
    };
    place("zone", 3, true, false, true);
    SceneObject& hidden = place("hidden", 5, false, false, false);
    SceneObject& near = place("near", 10, false, false, true);
    SceneObject& car = place("car", 15, false, true, true);
    SceneObject& far = place("far", 20, false, false, true);
    world.Tick();

    struct Case {
        const char* name;
        std::function<void()> change;
        SceneObject* expected;
        float distance;
    };
    // The changes add up, so the order of the cases matters. Each one removes what the last ray
    // hit or uncovers something nearer, until nothing solid is left.
    const Case cases[] = {
        {"nearest solid wins over zone and inactive", [] {}, &near, 9.5f},
        {"an activated object is hit", [&] { hidden.SetActive(true); }, &hidden, 4.5f},
        {"cars are hit too",
         [&] {
             hidden.SetActive(false);
             near.SetActive(false);
         },
         &car, 14.5f},
        {"behind a disabled car", [&] { car.GetComponent<Collider>()->set_enabled(false); }, &far,
         19.5f},
        {"nothing left", [&] { far.SetActive(false); }, nullptr, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.change();
        const auto hit = world.collision().RayCast(Ray{{0, 0, 0}, {0, 0, 1}});
        if (c.expected == nullptr) {
            EXPECT_FALSE(hit.has_value());
            continue;
        }
        ASSERT_TRUE(hit.has_value());
        EXPECT_EQ(&hit->collider->object(), c.expected) << hit->collider->object().name();
        EXPECT_NEAR(hit->distance, c.distance, 1e-3f);
        // The ray starts at the origin and runs along +z, so the hit point's z equals the
        // distance.
        EXPECT_NEAR(hit->point.z, c.distance, 1e-3f);
    }
    far.SetActive(true);
    // A direction that is not of unit length still measures the distance in world units.
    const auto long_ray = world.collision().RayCast(Ray{{0, 0, 0}, {0, 0, 4}});
    // With a direction of length 4 the ray's raw parameter at the face would be 19.5 / 4 = 4.875,
    // so the result must be scaled back to world units.
    ASSERT_TRUE(long_ray.has_value());
    EXPECT_NEAR(long_ray->distance, 19.5f, 1e-3f);
    // Limited by max distance.
    EXPECT_FALSE(world.collision().RayCast(Ray{{0, 0, 0}, {0, 0, 1}}, 19.0f).has_value());
    // The face at 19.5 lies between the two limits, 19.0 and 19.6, so the first cast finds nothing
    // and the second finds the far box.
    EXPECT_TRUE(world.collision().RayCast(Ray{{0, 0, 0}, {0, 0, 1}}, 19.6f).has_value());
}

}  // namespace
}  // namespace loopline
