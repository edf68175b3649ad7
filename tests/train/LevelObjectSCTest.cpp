/*
 * Places a locomotive, several wagons and two bystanders in one world, runs a single frame and
 * checks where each ends up. The object's name picks its role: the locomotive sits at its own
 * distance on the path, a wagon takes the locomotive's distance less an offset for its number, and
 * an unrelated name is left alone.
 */
#include <gtest/gtest.h>

#include <glm/glm.hpp>

#include "platform/TrackPath.h"
#include "platform/World.h"
#include "train/LevelObjectSC.h"

namespace loopline {
namespace {

TEST(LevelObjectSC, LaysCarsOutByName) {
    World world;
    SceneObject& track = world.CreateObject("Track");
    auto& path = track.AddComponent<TrackPath>(
        std::vector<glm::vec3>{{0, 0, 0}, {200, 0, 0}, {200, 0, 200}, {0, 0, 200}});
    SceneObject& loco = world.CreateObject("Train_Golova");
    auto& head = loco.AddComponent<LevelObjectSC>();
    head.pathCreator = &path;
    head.DistanceTravelled = 300.0f;
    SceneObject& cam = world.CreateObject("CamObject");
    head.CamObject = &cam;

    // EXPECT_EQ compares these floats exactly, so the order of subtraction matters: regrouping
    // (300 - 31.49) - 15 as 300 - 46.49 could change the last bit. Wagon 6 lies 60 behind wagon 2,
    // at 268.51 - 60 = 208.51.
    struct Case {
        const char* name;
        float expected;  ///< negative: the behaviour leaves the object alone
    } cases[] = {{"Train_Vagon_1", 300.0f - 16.49f},
                 {"Train_Vagon_2", 300.0f - 31.49f},
                 {"Train_Vagon_3", (300.0f - 31.49f) - 15.0f},
                 {"Train_Vagon_6", (300.0f - 31.49f) - 60.0f},
                 {"Decoration", -1.0f}};
    std::vector<LevelObjectSC*> wagons;
    for (const Case& c : cases) {
        SceneObject& o = world.CreateObject(c.name);
        o.SetPosition({-5, -5, -5});
        auto& w = o.AddComponent<LevelObjectSC>();
        w.pathCreator = &path;
        w.TrainVagon = &head;
        wagons.push_back(&w);
    }
    // Has the locomotive's name but no path, so it must stay where it was put.
    SceneObject& pathless = world.CreateObject("Train_Golova");
    pathless.SetPosition({-7, 0, 0});
    pathless.AddComponent<LevelObjectSC>();

    world.Frame();
    EXPECT_LT(glm::distance(loco.position(), path.PointAtDistance(300.0f)), 1e-4f);
    EXPECT_EQ(cam.position(), loco.position());
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        if (cases[i].expected < 0.0f) {
            EXPECT_EQ(wagons[i]->object().position(), glm::vec3(-5, -5, -5));
            continue;
        }
        EXPECT_EQ(wagons[i]->DistanceTravelled, cases[i].expected) << cases[i].name;
        EXPECT_LT(
            glm::distance(wagons[i]->object().position(), path.PointAtDistance(cases[i].expected)),
            1e-4f);
    }
    EXPECT_EQ(pathless.position(), glm::vec3(-7, 0, 0));
}

}  // namespace
}  // namespace loopline
