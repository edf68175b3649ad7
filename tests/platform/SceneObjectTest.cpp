/*
 * Checks the scene tree: how transforms combine from parent to child, how active flags, components
 * and tags are looked up, and how children are reached by index or name. Local values are set on
 * objects and world values are read back, often after an ancestor has changed, because world
 * transforms are cached and must be renewed. Objects are created through a world or a parent and
 * held by reference, so the world has to outlive each use. Missing children are checked through
 * the captured program log, which is separate from the device's own log.
 */
#include "platform/SceneObject.h"
#include "support/LogCapture.h"

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <glm/gtc/quaternion.hpp>

#include "platform/Behaviour.h"
#include "platform/World.h"

namespace loopline {
namespace {

using testing::LogCapture;

constexpr float kTolerance = 1e-4f;

// A positive turn takes +z towards +x, so 90 degrees maps (0, 0, 1) to (1, 0, 0).
glm::quat AboutY(float degrees) {
    return glm::angleAxis(glm::radians(degrees), glm::vec3(0, 1, 0));
}
// A positive turn takes +y towards +z, so 90 degrees maps (0, 1, 0) to (0, 0, 1).
glm::quat AboutX(float degrees) {
    return glm::angleAxis(glm::radians(degrees), glm::vec3(1, 0, 0));
}

// Compares by distance, not per axis, and prints both vectors since glm types have no readable
// form in a failure.
void ExpectNear(const glm::vec3& actual, const glm::vec3& expected) {
    EXPECT_LE(glm::distance(actual, expected), kTolerance)
        << "actual (" << actual.x << ", " << actual.y << ", " << actual.z << ") expected ("
        << expected.x << ", " << expected.y << ", " << expected.z << ")";
}

/// Rotations equal up to the sign of the quaternion.
void ExpectSameRotation(const glm::quat& actual, const glm::quat& expected) {
    // A quaternion and its negative describe the same rotation, so the dot product of unit
    // quaternions is near 1 or -1 when they match. It is the cosine of half the angle between
    // them, so this tolerance lets through a difference of about 1.6 degrees.
    EXPECT_GE(std::abs(glm::dot(actual, expected)), 1.0f - kTolerance)
        << "actual (" << actual.w << ", " << actual.x << ", " << actual.y << ", " << actual.z
        << ") expected (" << expected.w << ", " << expected.x << ", " << expected.y << ", "
        << expected.z << ")";
}

// Two unrelated types with a common base, so a look-up by exact type can be told from one by
// Behaviour.
class Marker final : public Cloneable<Marker, Behaviour> {};
class OtherMarker final : public Cloneable<OtherMarker, Behaviour> {};

TEST(SceneObjectTest, WorldTransformComposesThroughParents) {
    struct Case {
        const char* name;
        glm::vec3 parent_position;
        glm::quat parent_rotation;
        glm::vec3 child_local;
        glm::quat child_rotation;
        glm::vec3 expected_position;
        glm::quat expected_rotation;
    };
    // The quaternion {1, 0, 0, 0} is the identity, as w comes first. In the second case the
    // parent's turn takes the child's (0, 0, 1) to (1, 0, 0), and adding the parent's (10, 0, 0)
    // gives (11, 0, 0). World rotation is the parent's times the child's, in that order, which the
    // case with turns about two different axes pins down.
    const Case cases[] = {
        {"unrotated parent",
         {10, 0, 0},
         {1, 0, 0, 0},
         {0, 0, 1},
         {1, 0, 0, 0},
         {10, 0, 1},
         {1, 0, 0, 0}},
        {"parent turned 90 about y",
         {10, 0, 0},
         AboutY(90),
         {0, 0, 1},
         {1, 0, 0, 0},
         {11, 0, 0},
         AboutY(90)},
        {"parent turned 90 about x",
         {0, 5, 0},
         AboutX(90),
         {0, 1, 0},
         AboutY(30),
         {0, 5, 1},
         AboutX(90) * AboutY(30)},
        {"both turned about y",
         {0, 0, 0},
         AboutY(180),
         {1, 2, 3},
         AboutY(45),
         {-1, 2, -3},
         AboutY(225)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World world;
        SceneObject& parent = world.CreateObject("parent");
        SceneObject& child = parent.AddChild("child");
        parent.SetLocalPosition(c.parent_position);
        parent.SetLocalRotation(c.parent_rotation);
        child.SetLocalPosition(c.child_local);
        child.SetLocalRotation(c.child_rotation);
        ExpectNear(child.position(), c.expected_position);
        ExpectSameRotation(child.rotation(), c.expected_rotation);

        // Setting the world transform back gives the same local one.
        child.SetPosition(c.expected_position);
        child.SetRotation(c.expected_rotation);
        ExpectNear(child.local_position(), c.child_local);
        ExpectSameRotation(child.local_rotation(), c.child_rotation);
    }
}

TEST(SceneObjectTest, MovingAnAncestorAfterAReadMovesTheDescendants) {
    World world;
    SceneObject& root = world.CreateObject("root");
    SceneObject& middle = root.AddChild("middle");
    SceneObject& leaf = middle.AddChild("leaf");
    middle.SetLocalPosition({0, 0, 2});
    leaf.SetLocalPosition({1, 0, 0});
    // This read matters beyond its value: it fills the cached world transforms that the moves
    // below must make stale.
    ExpectNear(leaf.position(), {1, 0, 2});

    // The cached world transforms must all go stale, whichever level moves.
    root.SetLocalPosition({0, 10, 0});
    ExpectNear(leaf.position(), {1, 10, 2});
    ExpectNear(middle.position(), {0, 10, 2});
    // The leaf's (1, 0, 0) now points along -z, so it sits at z = 2 - 1 = 1.
    middle.SetLocalRotation(AboutY(90));
    ExpectNear(leaf.position(), {0, 10, 1});
    // Two changes without a read between them. The leaf's offset becomes (0, 0, -2) and cancels
    // the middle's (0, 0, 2), so the leaf lies on the root's axis and the half turn of the root
    // leaves it there.
    leaf.SetLocalPosition({2, 0, 0});
    root.SetLocalRotation(AboutY(180));
    ExpectNear(middle.position(), {0, 10, -2});
    ExpectNear(leaf.position(), {0, 10, 0});
    // The turns add up along the chain: 180 from the root and 90 from the middle.
    ExpectSameRotation(leaf.rotation(), AboutY(270));
}

TEST(SceneObjectTest, SetPositionOnAChildOfARotatedParentLandsThere) {
    World world;
    SceneObject& parent = world.CreateObject("parent");
    parent.SetLocalPosition({3, 0, -4});
    // Turns about two axes do not commute, so undoing them in the wrong order would miss the
    // target.
    parent.SetLocalRotation(AboutY(90) * AboutX(30));
    SceneObject& child = parent.AddChild("child");
    for (const glm::vec3 target : {glm::vec3(0, 0, 0), glm::vec3(5, 1, 7), glm::vec3(-2, 3, 0)}) {
        // The target is in world space, so the parent's offset and turn have to be undone to find
        // the local position.
        child.SetPosition(target);
        ExpectNear(child.position(), target);
    }
    child.SetRotation(AboutY(10));
    ExpectSameRotation(child.rotation(), AboutY(10));
}

// The comparison is exact on purpose: SetPose must do the same arithmetic as the two calls, and a
// shortcut that only rounds differently fails. Both a child of a turned parent and an object
// without a parent are compared.
TEST(SceneObjectTest, SetPoseIsSetPositionThenSetRotationToTheBit) {
    World world;
    SceneObject& parent = world.CreateObject("parent");
    parent.SetLocalPosition({3, 0.5f, -4});
    parent.SetLocalRotation(AboutY(73) * AboutX(31));
    SceneObject& posed = parent.AddChild("posed");
    SceneObject& stepwise = parent.AddChild("stepwise");
    SceneObject& root = world.CreateObject("root");
    SceneObject& root_stepwise = world.CreateObject("root stepwise");
    for (const glm::vec3 target :
         {glm::vec3(0, 0, 0), glm::vec3(5.1f, 1, 7), glm::vec3(-2, 3, 0.3f)}) {
        // The turn changes with each target, so a pose left over from the round before cannot
        // pass.
        const glm::quat turn = AboutX(target.x * 11.0f) * AboutY(17.0f + target.z);
        posed.SetPose(target, turn);
        stepwise.SetPosition(target);
        stepwise.SetRotation(turn);
        root.SetPose(target, turn);
        root_stepwise.SetPosition(target);
        root_stepwise.SetRotation(turn);
        for (const auto& [a, b] :
             {std::pair{&posed, &stepwise}, std::pair{&root, &root_stepwise}}) {
            for (int i = 0; i < 3; ++i) {
                EXPECT_EQ(a->local_position()[i], b->local_position()[i]);
                EXPECT_EQ(a->position()[i], b->position()[i]);
            }
            // Four components, taken in glm's storage order, which does not matter as both sides
            // use the same one.
            for (int i = 0; i < 4; ++i) {
                EXPECT_EQ(a->local_rotation()[i], b->local_rotation()[i]);
                EXPECT_EQ(a->rotation()[i], b->rotation()[i]);
            }
        }
    }
}

TEST(SceneObjectTest, RotateLocalEulerTurnsAboutTheObjectsOwnAxis) {
    World world;
    SceneObject& parent = world.CreateObject("parent");
    parent.SetLocalRotation(AboutX(90));
    SceneObject& spinner = parent.AddChild("spinner");
    // This start points the object's own y axis along the parent's -x, so a turn about the
    // parent's or the world's y would give a different result from the first step on.
    spinner.SetLocalRotation(AboutX(-90) * glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 0, 1)));
    const glm::quat start = spinner.local_rotation();
    for (int i = 1; i <= 45; ++i) {
        spinner.RotateLocalEuler({0, 2, 0});
        // The turn is multiplied on the right, which makes it act about the object's own axis.
        // After step 10, for example, the total is 20 degrees.
        ExpectSameRotation(spinner.local_rotation(), start * AboutY(2.0f * i));
    }
    // 45 turns of 2 degrees about local y: local +z now points where local +x did.
    ExpectNear(spinner.local_rotation() * glm::vec3(0, 0, 1), start * glm::vec3(1, 0, 0));

    // The three angles apply about z, then x, then y.
    SceneObject& other = world.CreateObject("other");
    // Three different angles, given in the order x, y, z, so that swapping any two axes or factors
    // would show. In the expected product the rightmost factor acts first.
    other.RotateLocalEuler({30, 40, 50});
    ExpectSameRotation(
        other.local_rotation(),
        AboutY(40) * AboutX(30) * glm::angleAxis(glm::radians(50.0f), glm::vec3(0, 0, 1)));
}

TEST(SceneObjectTest, ActiveInHierarchyFollowsEveryAncestor) {
    World world;
    SceneObject& root = world.CreateObject("root");
    SceneObject& middle = root.AddChild("middle");
    SceneObject& leaf = middle.AddChild("leaf");
    struct Case {
        bool root, middle, leaf;
    };
    // The cases run on the same three objects, so each starts from the flags the one before left.
    // The last turns everything on again, to show that no object stays off after an ancestor was
    // inactive.
    const Case cases[] = {
        {true, true, true},   {false, true, true},  {true, false, true},  {true, true, false},
        {false, false, true}, {true, false, false}, {false, true, false}, {true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.root << c.middle << c.leaf);
        root.SetActive(c.root);
        middle.SetActive(c.middle);
        leaf.SetActive(c.leaf);
        EXPECT_EQ(root.active_in_hierarchy(), c.root);
        EXPECT_EQ(middle.active_in_hierarchy(), c.root && c.middle);
        EXPECT_EQ(leaf.active_in_hierarchy(), c.root && c.middle && c.leaf);
        // An inactive ancestor must not touch the object's own flag, which is what lets it come
        // back later.
        EXPECT_EQ(leaf.active_self(), c.leaf);
    }
    // A child made under an inactive parent starts inactive in the hierarchy.
    middle.SetActive(false);
    SceneObject& late = middle.AddChild("late");
    EXPECT_TRUE(late.active_self());
    EXPECT_FALSE(late.active_in_hierarchy());
    // Nothing is set on the new child itself: its own flag was on all along and only the ancestor
    // held it back.
    middle.SetActive(true);
    EXPECT_TRUE(late.active_in_hierarchy());
}

// The search begins at the object itself and climbs, so the middle object finds its own marker
// before the root's. It does not go down: the leaf's other marker is invisible from the middle.
// The plain GetComponent does not climb at all.
TEST(SceneObjectTest, GetComponentInParentFindsTheNearest) {
    World world;
    SceneObject& root = world.CreateObject("root");
    SceneObject& middle = root.AddChild("middle");
    SceneObject& leaf = middle.AddChild("leaf");
    auto& root_marker = root.AddComponent<Marker>();
    auto& middle_marker = middle.AddComponent<Marker>();
    auto& leaf_other = leaf.AddComponent<OtherMarker>();

    EXPECT_EQ(leaf.GetComponentInParent<Marker>(), &middle_marker);
    EXPECT_EQ(middle.GetComponentInParent<Marker>(), &middle_marker);
    EXPECT_EQ(root.GetComponentInParent<Marker>(), &root_marker);
    EXPECT_EQ(leaf.GetComponentInParent<OtherMarker>(), &leaf_other);
    EXPECT_EQ(middle.GetComponentInParent<OtherMarker>(), nullptr);
    EXPECT_EQ(leaf.GetComponent<Marker>(), nullptr);
    // A look-up by base type accepts any derived component.
    EXPECT_EQ(leaf.GetComponent<Behaviour>(), &leaf_other);
}

// Look-ups are remembered per type: a component added later must still be found, and a base
// type's answer stays the first component of it.
TEST(SceneObjectTest, GetComponentSeesComponentsAddedAfterALookUp) {
    World world;
    SceneObject& object = world.CreateObject("object");
    // These two failed look-ups have to come before the first component is added, since a
    // remembered "none" is what must not survive the adding.
    EXPECT_EQ(object.GetComponent<Marker>(), nullptr);
    EXPECT_EQ(object.GetComponent<Behaviour>(), nullptr);
    auto& other = object.AddComponent<OtherMarker>();
    EXPECT_EQ(object.GetComponent<Marker>(), nullptr);
    EXPECT_EQ(object.GetComponent<Behaviour>(), &other);
    auto& marker = object.AddComponent<Marker>();
    EXPECT_EQ(object.GetComponent<Marker>(), &marker);
    EXPECT_EQ(object.GetComponent<OtherMarker>(), &other);
    // The marker is a Behaviour too, but the other one was added first and stays the answer.
    EXPECT_EQ(object.GetComponent<Behaviour>(), &other);
    EXPECT_EQ(object.GetComponent<Marker>(), &marker);
    EXPECT_EQ(object.behaviours(), (std::vector<Behaviour*>{&other, &marker}));
}

TEST(SceneObjectTest, TagNumbersFollowTheTagTexts) {
    World world;
    SceneObject& zone = world.CreateObject("zone");
    // A new object already carries this tag, before any call to set_tag.
    EXPECT_EQ(zone.tag_id(), world.TagId("Untagged"));
    zone.set_tag("Shop_Trigger");
    SceneObject& other = world.CreateObject("other");
    other.set_tag("Zagruzka_Trigger");
    EXPECT_EQ(zone.tag_id(), world.TagId("Shop_Trigger"));
    EXPECT_EQ(other.tag_id(), world.TagId("Zagruzka_Trigger"));
    EXPECT_NE(zone.tag_id(), other.tag_id());
    EXPECT_NE(zone.tag_id(), world.TagId("Untagged"));
    // A spawned copy takes over the number of the object it was made from.
    EXPECT_EQ(world.Spawn(zone).tag_id(), zone.tag_id());
    zone.set_tag("Untagged");
    EXPECT_EQ(zone.tag_id(), world.TagId("Untagged"));
}

TEST(SceneObjectTest, ChildrenKeepTheirOrder) {
    World world;
    SceneObject& parent = world.CreateObject("parent");
    // Each name is the child's expected index, so the loop below can compare the two directly.
    for (const char* name : {"0", "1", "2", "3"})
        parent.AddChild(name);
    ASSERT_EQ(parent.child_count(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(parent.child(i)->name(), std::to_string(i));
        EXPECT_EQ(parent.child(i)->parent(), &parent);
    }
    parent.child(2)->AddChild("deep");
    // The search goes deeper than the direct children, and a name found nowhere gives null.
    EXPECT_EQ(parent.FindDescendant("deep"), parent.child(2)->child(0));
    EXPECT_EQ(parent.FindDescendant("missing"), nullptr);
}

TEST(SceneObjectTest, ChildAtFollowsTheIndicesOrNamesThePathTheSceneLacks) {
    World world;
    // The wagon is itself a child, so the expected messages show that paths start at the root and
    // not at the object asked.
    SceneObject& wagon = world.CreateObject("Train").AddChild("Train_Vagon_2");
    SceneObject& body = wagon.AddChild("Body");
    body.AddChild("Seats");
    SceneObject& looks = body.AddChild("Looks");
    SceneObject& plain = looks.AddChild("Plain");
    struct Case {
        const char* what;
        std::initializer_list<std::size_t> indices;
        SceneObject* found;
        const char* line;  ///< the debug log's line, or null for none
    };
    // Each index picks a child of the object reached so far. For {0, 0, 3, 2} the walk gets
    // through Body and Seats and stops at the missing 3; the message still lists the unused 2, and
    // names the last object reached with its number of children.
    const Case cases[] = {
        {"one step", {0}, &body, nullptr},
        {"down three", {0, 1, 0}, &plain, nullptr},
        {"no indices is the object itself", {}, &wagon, nullptr},
        {"missing at the end",
         {0, 1, 1},
         nullptr,
         "missing scene object Train/Train_Vagon_2/Body/Looks/#1 "
         "(Train/Train_Vagon_2/Body/Looks has 1 child)"},
        {"missing on the way",
         {0, 0, 3, 2},
         nullptr,
         "missing scene object Train/Train_Vagon_2/Body/Seats/#3/#2 "
         "(Train/Train_Vagon_2/Body/Seats has 0 children)"},
        {"past the first level",
         {5},
         nullptr,
         "missing scene object Train/Train_Vagon_2/#5 (Train/Train_Vagon_2 has 1 child)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new capture for each case, so the lines compared come from this one call.
        LogCapture messages;
        EXPECT_EQ(wagon.ChildAt(c.indices), c.found);
        if (c.line == nullptr) {
            EXPECT_TRUE(messages.lines().empty());
        } else {
            EXPECT_EQ(messages.lines(), std::vector<std::string>{c.line});
        }
    }
}

TEST(SceneObjectTest, SetChildActiveSwitchesAPresentChildAndSkipsAMissingOne) {
    World world;
    SceneObject& hint = world.CreateObject("ObuchObject");
    SceneObject& stage = hint.AddChild("Stage_0");
    LogCapture messages;
    hint.SetChildActive({0}, false);
    EXPECT_FALSE(stage.active_self());
    EXPECT_TRUE(messages.lines().empty());
    // The call must neither fail nor create anything: it logs one line and goes on.
    hint.SetChildActive({3}, true);
    EXPECT_EQ(
        messages.lines(),
        std::vector<std::string>{"missing scene object ObuchObject/#3 (ObuchObject has 1 child)"});
    // A broken scene is the program's message, not a line of the game's debug log.
    EXPECT_TRUE(world.device().log().empty());
    // Asking for index 3 to be switched on must not have fallen back to the child that does exist.
    EXPECT_FALSE(stage.active_self());
}

}  // namespace
}  // namespace loopline
