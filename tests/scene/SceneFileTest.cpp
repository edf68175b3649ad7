/*
 * Checks the reading of scene files, from JSON text to a SceneFileResult with a scene or an error.
 * The tests start from the real main.json: it must be accepted as it stands, and with one fault
 * put in it must be refused with one exact message. Others place the shop by a track distance and
 * feed in text that is no scene at all. Because some messages quote numbers from main.json,
 * editing that scene can change what these tests must expect.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <vector>

#include <glm/glm.hpp>

#include <nlohmann/json.hpp>

#include "platform/TrackPath.h"
#include "scene/SceneFile.h"

namespace loopline {
namespace {

using nlohmann::json;

// A file that cannot be opened gives an empty text, which then fails in the parser.
std::string MainSceneText() {
    std::ifstream in(std::string(LOOPLINE_SOURCE_DIR) + "/scenes/main.json");
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(SceneFile, TheMainSceneIsAccepted) {
    const SceneFileResult result = ParseSceneText(MainSceneText(), "main.json");
    // Checked first so that a refusal prints its reason.
    EXPECT_EQ(result.error, "");
    ASSERT_TRUE(result.scene.has_value());
    EXPECT_EQ(result.scene->junctions.size(), 4u);
    EXPECT_GE(result.scene->stations.size(), 3u);
}

TEST(SceneFile, AnOffsetFromATrackDistanceTurnsWithTheTrack) {
    // The offset is in the track's frame: x to the side, y up, z along the way the train goes.
    json scene = json::parse(MainSceneText());
    // Builds the track from the scene's own control points, so the expected place does not come
    // from the shop data under test.
    std::vector<glm::vec3> points;
    for (const json& p : scene["track"]["control_points"])
        points.emplace_back(p[0].get<float>(), p[1].get<float>(), p[2].get<float>());
    const TrackPath track(points);
    const float at = 20.0f;
    // The heading is the chord from 19.5 to 20.5, centred on the point at 20.
    const glm::vec3 along =
        glm::normalize(track.PointAtDistance(at + 0.5f) - track.PointAtDistance(at - 0.5f));
    const glm::vec3 up{0, 1, 0};
    // With a heading of +z this gives +x, so the track's frame and the world's agree there.
    const glm::vec3 side = glm::cross(up, along);
    // A cosine under 0.5 means more than 60 degrees away from +z. Near +z an offset left unturned
    // would land in the right place and the test would prove nothing.
    ASSERT_LT(glm::dot(along, glm::vec3(0, 0, 1)), 0.5f) << "a heading that turns the offset";

    // Three different offsets, so that swapped axes show up in the position.
    scene["shop"] = {{"at", at}, {"offset", {6, 1, 3}}, {"size", {10, 6, 40}}};
    const SceneFileResult result = ParseSceneText(scene.dump(), "main.json");
    ASSERT_EQ(result.error, "");
    const ShopData& shop = result.scene->shop;
    const glm::vec3 expected = track.PointAtDistance(at) + 6.0f * side + 1.0f * up + 3.0f * along;
    EXPECT_LT(glm::distance(shop.position, expected), 0.01f)
        << shop.position.x << " " << shop.position.y << " " << shop.position.z;
    // The shop must turn too: its own +z points along the track.
    EXPECT_LT(glm::distance(shop.rotation * glm::vec3(0, 0, 1), along), 0.01f);
}

}  // namespace
}  // namespace loopline

namespace loopline {
namespace {

/// The main scene with one change applied, refused with exactly this message.
struct FaultCase {
    // Edits a copy of the main scene in place.
    std::function<void(json&)> change;
    // Without the file name, which the test puts in front.
    std::string message;
};

TEST(SceneFile, EveryFaultIsRefusedWithItsFileJsonPathAndReason) {
    const json main = json::parse(MainSceneText());
    // Paths count list entries from 0 while the names in some messages count from 1:
    // /junctions/0/Pos/3 is Pos_4. Where a case depends on a neighbouring value, the message can
    // quote it, as with the MaxSpeed of 1.2 that a MinSpeed of 2 exceeds.
    const FaultCase cases[] = {
        {[](json& s) { s.erase("train"); }, "/train: is missing"},
        {[](json& s) { s["trian"] = 1; }, "/trian: unknown key"},
        {[](json& s) {
             // One point that is itself a list of three; array() keeps the outer list, so the
             // count reported is 1.
             s["track"]["control_points"] = json::array({{0, 0, 0}});
         },
         "/track/control_points: must hold 4 to 4000 entries, has 1"},
        {[](json& s) { s["train"]["MaxSpeed"] = 0; }, "/train/MaxSpeed: must be greater than 0"},
        {[](json& s) { s["train"]["MinSpeed"] = 2; },
         "/train/MinSpeed: must not exceed MaxSpeed (1.2)"},
        {[](json& s) { s["train"]["Tormoz_Koef"] = "fast"; },
         "/train/Tormoz_Koef: must be a number"},
        {[](json& s) { s["seats"]["per_level"][4] = 1; },
         "/seats/per_level/4: must be at least the level before (5)"},
        {[](json& s) { s["seats"]["per_level"].erase(9); },
         "/seats/per_level: must hold 10 entries, has 9"},
        {[](json& s) { s["stations"][0]["platforms"][0]["slots"][1] = 2; },
         "/stations/0/platforms/0/slots/1: must be at least the level before (3)"},
        {[](json& s) {
             s["stations"][0]["platforms"][0]["offset"] = {-150, 0, 0};
         },
         "/stations/0/platforms/0/measuring_point: lies 155.11 units from a corner of the "
         "loading zone; it must be closer than 100"},
        {[](json& s) { s["stations"][1]["name"] = "Station_1"; },
         "/stations/1/name: another station is already named \"Station_1\""},
        {[](json& s) { s["stations"][2]["purchase"]["Index"] = 1; },
         "/stations/2/purchase/Index: another station purchase point already has Index 1"},
        {[](json& s) {
             s["stations"][0]["purchase"] = s["stations"][1]["purchase"];
             // A new Index keeps the copied purchase point from clashing with station 1's, so the
             // fault left is that no station is there from the start.
             s["stations"][0]["purchase"]["Index"] = 7;
         },
         "/stations: at least one station must be there from the start (no \"purchase\")"},
        {[](json& s) { s["stops"][0]["place_1_spots"] = 1; },
         "/stops/0/place_1_spots: 1 is outside 2 to 40"},
        {[](json& s) { s["stops"][0]["place_2_spots"] = 3; },
         "/stops/0/place_2_spots: must be at least place_1_spots (4)"},
        {[](json& s) { s["stops"][1]["type"] = 6; }, "/stops/1/type: 6 is outside 1 to 5"},
        {[](json& s) { s["junctions"].push_back(s["junctions"][0]); },
         "/junctions: must hold 0 to 4 entries, has 5"},
        {[](json& s) { s["junctions"][1]["Index"] = 1; },
         "/junctions/1/Index: another junction already has Index 1"},
        {[](json& s) { s["junctions"][0]["Zaderjka"] = 0; },
         "/junctions/0/Zaderjka: must be greater than 0"},
        {[](json& s) { s["junctions"][0]["Pos"][7] = 100; },
         "/junctions/0/Pos/7: Pos_8 = 100: the track there lies outside the entry zone"},
        {[](json& s) { s["junctions"][0]["Pos"][3] = 2851.5; },
         "/junctions/0/Pos/3: Pos_4 = 2851.5 lies 2.5 units past where the locomotive comes "
         "into the zone; a jump may move it by at most one step (1.7625)"},
        {[](json& s) {
             s["junctions"][2]["entry"]["position"] = {2000, 0, 2000};
         },
         "/junctions/2/entry: the track never reaches this entry zone"},
        {[](json& s) { s["flight"]["Gravity"] = 0.2; },
         "/flight: the hop lands on step 7 but the passenger reaches its target on step 10; "
         "they must end together"},
        {[](json& s) { s["flight"]["DownForse"] = 0; },
         "/flight/DownForse: must be greater than 0"},
        {[](json& s) { s["economy"]["Capacity_Cost_Box"][0] = 101; },
         "/economy/Capacity_Cost_Box/0: the first capacity level must cost at most 100, the "
         "tutorial's top-up, not 101"},
        {[](json& s) { s["economy"]["Speed_Cost_Box"][2] = -5; },
         "/economy/Speed_Cost_Box/2: -5 is outside 0 to 16777216"},
        {[](json& s) {
             s["economy"]["Wagons_Value_Box"] = {1, 2};
         },
         "/economy/Wagons_Value_Box: must hold 10 entries, has 2"},
        {[](json& s) {
             // Entry 1, the y size, is the only one of the three that is not above 0.
             s["shop"]["size"] = {10, 0, 40};
         },
         "/shop/size/1: must be greater than 0"},
        {[](json& s) {
             s["camera"]["offset"] = {0, 1e9, 0};
         },
         "/camera/offset/1: 1e+09 is outside -100000 to 100000"},
        {[](json& s) { s["camera"]["look_at"] = s["camera"]["offset"]; },
         "/camera/look_at: must differ from the offset, or the camera looks nowhere"},
        {[](json& s) { s["camera"]["field_of_view"] = 180; },
         "/camera/field_of_view: 180 is outside 1 to 170"},
    };
    for (const FaultCase& c : cases) {
        // A fresh copy each time, or the changes would pile up and an earlier fault could be
        // reported instead.
        json scene = main;
        c.change(scene);
        const SceneFileResult result = ParseSceneText(scene.dump(), "bad.json");
        EXPECT_EQ(result.error, "bad.json: " + c.message);
        // A refusal must leave no scene beside the error.
        EXPECT_FALSE(result.scene.has_value());
    }
}

TEST(SceneFile, TextThatIsNotASceneIsRefusedWithoutACrash) {
    // The last text has 4 points, enough for the count check, so the length is what gets refused;
    // its missing train and stations are not reported first.
    const struct {
        std::string text;
        std::string message;
    } cases[] = {
        {"",
         "bad.json: /: not valid JSON: parse error at line 1, column 1: syntax error while parsing "
         "value - unexpected end of "
         "input; expected '[', '{', or a literal"},
        {"[1, 2]", "bad.json: /: must be an object"},
        {std::string(100, '['), "bad.json: /: nested deeper than 64 levels"},
        {"{\"track\": {\"control_points\": [[0,0,0],[1,0,0],[1,0,1],[0,0,1]]}}",
         "bad.json: /track/control_points: the track must be at least 100 units long, is 4.18649"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseSceneText(c.text, "bad.json").error, c.message);
    // There is no text to parse here, and the path itself stands where the cases above have the
    // given name.
    EXPECT_EQ(ReadSceneFile("/nonexistent/scene.json").error,
              "/nonexistent/scene.json: cannot be opened");
}

}  // namespace
}  // namespace loopline
