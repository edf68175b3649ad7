/*
 * Checks the models and scenery of scene files, first in the parsed data, then in the objects
 * BuildScene makes from it. Parsing tests change a copy of main.json and compare positions or
 * error messages; the test of model files writes its scene into a SceneFolder. The layout tests
 * load the real scene with its model files and measure bounds against object positions, so that
 * scenery stays off the track and buildings, and passenger figures stand inside the wagon and on
 * the platform. Changing main.json or a model can therefore fail them.
 */
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "app/render/ModelFile.h"
#include "passengers/PlaceController.h"
#include "platform/MeshShape.h"
#include "platform/SceneObject.h"
#include "platform/TrackPath.h"
#include "platform/World.h"
#include "scene/SceneFile.h"
#include "scene/SceneLoader.h"
#include "scene/StationBuilder.h"

namespace loopline {
namespace {

using nlohmann::json;

const std::filesystem::path kSource(LOOPLINE_SOURCE_DIR);

// A missing or broken file makes the parser throw, which fails the calling test at once.
json MainScene() {
    std::ifstream in(kSource / "scenes" / "main.json");
    return json::parse(in);
}

/// A scene file in a fresh folder of its own, so model paths start there.
class SceneFolder {
  public:
    // The folder's name holds the running test's name and the process id, so tests running side by
    // side do not share it. It must be made inside a test body, since current_test_info() is null
    // when no test is running.
    SceneFolder() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        folder_ =
            std::filesystem::temp_directory_path() /
            ("loopline-models-" + std::string(info->name()) + "-" + std::to_string(::getpid()));
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_ / "scenes");
    }
    ~SceneFolder() { std::filesystem::remove_all(folder_); }

    // Writes to the same path on every call, replacing the scene before it, and returns that path
    // for ReadSceneFile.
    std::string Write(const json& scene) const {
        const std::filesystem::path path = folder_ / "scenes" / "scene.json";
        std::ofstream(path) << scene.dump();
        return path.string();
    }
    // The name is relative to the folder and may hold folders of its own: "art/loco.glb" creates
    // art first. Binary mode keeps model bytes unchanged.
    void WriteFile(const std::string& name, const std::string& text) const {
        std::filesystem::create_directories((folder_ / name).parent_path());
        std::ofstream(folder_ / name, std::ios::binary) << text;
    }
    const std::filesystem::path& path() const { return folder_; }

  private:
    std::filesystem::path folder_;
};

TEST(SceneModels, TheMainSceneNamesAReadableModelForEveryObjectKind) {
    const std::string path = (kSource / "scenes" / "main.json").string();
    const SceneFileResult result = ReadSceneFile(path);
    ASSERT_TRUE(result.scene) << result.error;
    const SceneData& scene = *result.scene;
    for (const std::string_view kind : kModelKinds) {
        ASSERT_TRUE(scene.models.count(std::string(kind))) << kind;
        const std::filesystem::path file = scene.models.at(std::string(kind));
        EXPECT_TRUE(std::filesystem::exists(file)) << file;
        // canonical() resolves ".." and links on both sides, so two spellings of one folder
        // compare equal.
        EXPECT_EQ(std::filesystem::canonical(file).parent_path(),
                  std::filesystem::canonical(kSource / "assets"))
            << "paths start at the scene file's folder";
    }
    // Trees, rocks, houses and fences, both along the track and away from it.
    const json main = MainScene();
    std::size_t expected = 0;
    std::size_t along = 0;
    for (const json& entry : main["scenery"]) {
        // A row stands for as many pieces as its count says, and an entry without one is a single
        // piece: the total must match the expanded list, not the number of JSON entries.
        const std::size_t count = entry.value("count", 1);
        expected += count;
        if (entry.contains("at")) along += count;
    }
    EXPECT_EQ(scene.scenery.size(), expected);
    EXPECT_GT(along, 0u);
    EXPECT_GT(expected - along, 0u);
    for (const std::string name :
         {"tree_round", "tree_pine", "rock", "house", "house_yellow", "fence"})
        EXPECT_TRUE(std::any_of(scene.scenery.begin(), scene.scenery.end(),
                                [&](const SceneryData& s) { return s.model == name; }))
            << name;
}

TEST(SceneModels, ARowAlongTheTrackFollowsItAndAYawTurnsFromIt) {
    json scene = MainScene();
    // The parser refuses a model that is no object kind and that no scenery uses. With only a
    // fence row left, these five must go.
    for (const char* unused : {"house", "house_yellow", "rock", "tree_pine", "tree_round"})
        scene["models"].erase(unused);
    scene["scenery"] = json::array({json{{"model", "fence"},
                                         {"at", 100},
                                         {"offset", {9, 0, 0}},
                                         {"count", 3},
                                         {"spacing", 6},
                                         {"yaw", 90},
                                         {"scale", 2}}});
    const SceneFileResult result = ParseSceneText(scene.dump(), "row.json");
    ASSERT_TRUE(result.scene) << result.error;
    const auto& pieces = result.scene->scenery;
    ASSERT_EQ(pieces.size(), 3u);
    // The main scene's track runs along +x from (260, 0, 100) there; its side x is world -z.
    for (std::size_t k = 0; k < 3; ++k) {
        // The row starts at 260 + 100 = 360 on x and each piece stands 6 further, at 360, 366 and
        // 372. The side offset of 9 runs along -z and turns z = 100 into 91.
        EXPECT_NEAR(glm::distance(pieces[k].position, glm::vec3(360.0f + 6.0f * k, 0.0f, 91.0f)),
                    0.0f, 0.05f)
            << k;
        // Unturned, a piece faces along the track, +x here; the yaw of 90 degrees turns it to -z,
        // towards the offset side.
        const glm::vec3 forward = pieces[k].rotation * glm::vec3(0.0f, 0.0f, 1.0f);
        EXPECT_NEAR(glm::distance(forward, glm::vec3(0.0f, 0.0f, -1.0f)), 0.0f, 1e-3f) << k;
        EXPECT_EQ(pieces[k].scale, 2.0f);
    }
}

TEST(SceneModels, EveryFaultIsRefusedWithItsJsonPath) {
    struct Case {
        std::function<void(json&)> change;
        std::string message;
    };
    const Case cases[] = {
        {[](json& s) { s["models"] = 1; }, "/models: must be an object"},
        {[](json& s) { s["models"]["big tree"] = "a.glb"; },
         "/models/big tree: a model name may hold only letters, digits, \"_\" and \"-\""},
        {[](json& s) { s["models"]["rock"] = "/etc/passwd"; },
         "/models/rock: must be a path relative to the scene file's folder, not /etc/passwd"},
        {[](json& s) { s["models"]["rock"] = "../assets/rock.png"; },
         "/models/rock: must name a .glb file, not ../assets/rock.png"},
        {[](json& s) { s["models"]["rock"] = 3; }, "/models/rock: must be a text"},
        {[](json& s) { s["models"]["windmill"] = "../assets/rock.glb"; },
         "/models/windmill: is neither an object kind (locomotive, wagon, wagon_vip, passenger, "
         "station, shop, stop_1, stop_2, stop_3, stop_4, stop_5, junction, purchase_point, "
         "track) nor used by the scenery"},
        {[](json& s) { s["scenery"][0]["model"] = "windmill"; },
         "/scenery/0/model: no model named \"windmill\" in /models"},
        {[](json& s) { s["scenery"][0].erase("spacing"); }, "/scenery/0/spacing: is missing"},
        {[](json& s) { s["scenery"][0]["scale"] = 0; }, "/scenery/0/scale: must be greater than 0"},
        {[](json& s) {
             s["scenery"][0]["position"] = {1, 0, 1};
         },
         "/scenery/0/position: cannot be given with \"at\""},
        {[](json& s) {
             // Appended after the existing entries, so its index in the path is the old length of
             // the list.
             s["scenery"].push_back({{"model", "rock"}, {"position", {1, 0, 1}}, {"count", 2}});
         },
         "/scenery/" + std::to_string(MainScene()["scenery"].size()) +
             "/count: needs \"at\": a row runs along the track"},
        {[](json& s) {
             s["scenery"] = json::array();
             // Rows 0 to 19 hold 20 x 1000 = 20000 pieces, which is still allowed; row 20 goes
             // past the limit and is the one named.
             for (int k = 0; k < 21; ++k)
                 s["scenery"].push_back(
                     {{"model", "fence"}, {"at", 0}, {"count", 1000}, {"spacing", 1}});
         },
         "/scenery/20: the scenery would hold more than 20000 pieces"},
        {[](json& s) { s.erase("models"); },
         "/scenery/0/model: no model named \"fence\" in /models"},
    };
    const json main = MainScene();
    // Several cases edit entry 0 and need it to be a row with a count, a spacing and "at".
    ASSERT_TRUE(main["scenery"][0].contains("count")) << "the cases expect a fence row first";
    for (const Case& c : cases) {
        json scene = main;
        c.change(scene);
        const SceneFileResult result = ParseSceneText(scene.dump(), "bad.json");
        EXPECT_EQ(result.error, "bad.json: " + c.message);
        EXPECT_FALSE(result.scene.has_value());
    }
}

// One scene path is tried three times while the file behind it changes: absent, then wrong, then a
// real model. The scene stays the same, so the outcome depends on the model file alone.
TEST(SceneModels, AModelFileThatIsMissingOrNotAModelStopsTheScene) {
    SceneFolder folder;
    json scene = MainScene();
    // The scenery names models that the next line removes, and would be refused for that instead.
    scene.erase("scenery");
    // The path starts at the scenes folder and climbs out of it, so it means art/loco.glb beside
    // scenes; the messages below give it in that resolved form.
    scene["models"] = {{"locomotive", "../art/loco.glb"}};
    // Missing.
    EXPECT_EQ(ReadSceneFile(folder.Write(scene)).error,
              (folder.path() / "scenes" / "scene.json").string() + ": /models/locomotive: " +
                  (folder.path() / "art" / "loco.glb").string() + " cannot be opened");
    // There, but not a glTF binary.
    folder.WriteFile("art/loco.glb", "{\"asset\": {}}");
    EXPECT_EQ(ReadSceneFile(folder.Write(scene)).error,
              (folder.path() / "scenes" / "scene.json").string() + ": /models/locomotive: " +
                  (folder.path() / "art" / "loco.glb").string() + " is not a glTF binary file");
    // A real one.
    std::ifstream real(kSource / "assets" / "locomotive.glb", std::ios::binary);
    std::ostringstream bytes;
    bytes << real.rdbuf();
    folder.WriteFile("art/loco.glb", bytes.str());
    const SceneFileResult good = ReadSceneFile(folder.Write(scene));
    EXPECT_TRUE(good.scene) << good.error;
}

TEST(SceneModels, ASceneWithoutModelsStillLoadsAndScenerySitsInTheTreeWithItsModel) {
    World bare_world;
    json bare = MainScene();
    bare.erase("models");
    // Scenery has to go along with the models, or its rows would name models that no longer exist.
    bare.erase("scenery");
    const SceneFileResult plain = ParseSceneText(bare.dump(), "plain.json");
    ASSERT_TRUE(plain.scene) << plain.error;
    EXPECT_TRUE(plain.scene->models.empty());
    const LoadedScene without = BuildScene(bare_world, *plain.scene);
    // Without scenery there is no empty parent object, only a null pointer, which users of the
    // loaded scene must expect.
    EXPECT_EQ(without.scenery, nullptr);

    World world;
    const SceneFileResult main = ParseSceneText(MainScene().dump(), "main.json");
    ASSERT_TRUE(main.scene) << main.error;
    const LoadedScene built = BuildScene(world, *main.scene);
    ASSERT_NE(built.scenery, nullptr);
    // The counts must agree before the loop takes child k for scenery entry k; the children keep
    // the order of the list.
    ASSERT_EQ(built.scenery->child_count(), main.scene->scenery.size());
    for (std::size_t k = 0; k < main.scene->scenery.size(); ++k) {
        const SceneObject& piece = *built.scenery->child(k);
        const auto* shape = piece.GetComponent<MeshShape>();
        ASSERT_NE(shape, nullptr) << piece.name();
        EXPECT_EQ(shape->model, main.scene->scenery[k].model);
        EXPECT_EQ(shape->size, glm::vec3(main.scene->scenery[k].scale));
        EXPECT_EQ(piece.position(), main.scene->scenery[k].position);
    }
}

/// A flat rectangle on the ground in an object's frame, where no scenery may stand.
struct Footprint {
    // Points into the World and does not own the object, so the World must live as long as the
    // footprint.
    const SceneObject* object;
    glm::vec2 min, max;  ///< x and z in the object's frame
};

/// How far a point on the ground lies outside a footprint; 0 inside.
float DistanceOutside(const Footprint& footprint, glm::vec3 world) {
    // Undoing position, then rotation, brings the point into the object's own frame, where the
    // rectangle lies along the axes.
    const glm::vec3 local =
        glm::inverse(footprint.object->rotation()) * (world - footprint.object->position());
    const glm::vec2 p{local.x, local.z};
    // clamp gives the nearest point of the rectangle, or the point itself when inside. With
    // corners (-1, -1) and (1, 1), the point (4, 5) is nearest to (1, 1), so it lies 5 away.
    return glm::length(p - glm::clamp(p, footprint.min, footprint.max));
}

// Walks the object and its children depth first and adds a footprint for each mesh that shows a
// model of the scene and for the boxes of platforms and places; other shapes are passed over. A
// failed ASSERT ends only the call it happens in, not the walk above it.
void CollectFootprints(const SceneObject& object, const SceneData& scene,
                       std::vector<Footprint>& out) {
    const std::string& name = object.name();
    for (const auto& component : object.components()) {
        const auto* shape = dynamic_cast<const MeshShape*>(component.get());
        if (shape == nullptr) continue;
        // rfind with position 0 asks whether the name begins with the text. A model name counts
        // only if the scene has a file for it.
        const bool kind_model = shape->model != "" && name.rfind("Scenery_", 0) != 0 &&
                                scene.models.count(shape->model) != 0;
        if (kind_model) {
            // The object's model: its box on the ground.
            const ModelFileResult file = ReadModelFile(scene.models.at(shape->model));
            ASSERT_TRUE(file.model) << file.error;
            const ModelBounds bounds = file.model->Bounds();
            out.push_back({&object, glm::vec2(bounds.min.x, bounds.min.z) * shape->model_scale.x,
                           glm::vec2(bounds.max.x, bounds.max.z) * shape->model_scale.x});
        } else if (name.rfind("Platform_", 0) == 0 || name.rfind("Place_", 0) == 0) {
            // Platforms and drop-off places: the primitive's box.
            const glm::vec2 half{shape->size.x * 0.5f, shape->size.z * 0.5f};
            const glm::vec2 centre{shape->offset.x, shape->offset.z};
            out.push_back({&object, centre - half, centre + half});
        }
    }
    for (std::size_t i = 0; i < object.child_count(); ++i)
        CollectFootprints(*object.child(i), scene, out);
}

// Treats each piece of scenery as a circle on the ground and compares it with the nearest point of
// the track and with the collected footprints.
TEST(SceneModels, TheMainSceneryStandsClearOfTheTrackPlatformsAndBuildings) {
    // Ballast half 2.4 wide and a car's overhang past it: nothing stands closer to the rails.
    constexpr float kTrackClearance = 4.0f;
    const SceneFileResult file = ReadSceneFile((kSource / "scenes" / "main.json").string());
    ASSERT_TRUE(file.scene) << file.error;
    World world;
    const LoadedScene built = BuildScene(world, *file.scene);
    std::vector<Footprint> footprints;
    for (const auto& root : world.roots())
        if (root.get() != built.scenery) CollectFootprints(*root, *file.scene, footprints);
    // With no footprints found, the inner loop below would pass without checking a building.
    ASSERT_GT(footprints.size(), 20u);

    std::map<std::string, float> radius;  // of each scenery model on the ground
    for (const SceneryData& piece : file.scene->scenery) {
        if (radius.count(piece.model) != 0) continue;
        const ModelFileResult model = ReadModelFile(file.scene->models.at(piece.model));
        ASSERT_TRUE(model.model) << model.error;
        const ModelBounds b = model.model->Bounds();
        // The farthest corner of the ground box from the model's origin, so the circle holds the
        // model whatever its yaw. A box from (-1, -2) to (3, 4) gives the corner (3, 4) and a
        // radius of 5.
        radius[piece.model] = std::max(
            {glm::length(glm::vec2(b.min.x, b.min.z)), glm::length(glm::vec2(b.max.x, b.max.z)),
             glm::length(glm::vec2(b.min.x, b.max.z)), glm::length(glm::vec2(b.max.x, b.min.z))});
    }
    const TrackPath& track = *built.track;
    for (std::size_t k = 0; k < file.scene->scenery.size(); ++k) {
        const SceneryData& piece = file.scene->scenery[k];
        const float r = radius.at(piece.model) * piece.scale;
        const glm::vec3 on_track = track.PointAtDistance(track.ClosestDistance(piece.position));
        // Height is left out: a piece above or below the rails is still too close if it is so on
        // the map.
        const float from_rails =
            glm::length(glm::vec2(piece.position.x - on_track.x, piece.position.z - on_track.z));
        EXPECT_GT(from_rails, r + kTrackClearance)
            << "/scenery piece " << k + 1 << " (" << piece.model << " at " << piece.position.x
            << ", " << piece.position.z << ") stands on the track";
        for (const Footprint& footprint : footprints)
            EXPECT_GT(DistanceOutside(footprint, piece.position), r)
                << "/scenery piece " << k + 1 << " (" << piece.model << " at " << piece.position.x
                << ", " << piece.position.z << ") stands on " << footprint.object->name();
    }
}

TEST(SceneModels, SeatedFiguresStandOnTheDeckInsideTheRailingAndApartAtEveryCapacity) {
    const SceneFileResult file = ReadSceneFile((kSource / "scenes" / "main.json").string());
    ASSERT_TRUE(file.scene) << file.error;
    World world;
    const LoadedScene built = BuildScene(world, *file.scene);
    const ModelFileResult wagon_model = ReadModelFile(file.scene->models.at("wagon"));
    const ModelFileResult figure_model = ReadModelFile(file.scene->models.at("passenger"));
    ASSERT_TRUE(wagon_model.model && figure_model.model);
    const ModelBounds wagon = wagon_model.model->Bounds();
    const ModelBounds figure = figure_model.model->Bounds();
    // The wagon's deck lies inside its railing, a little in from the model's widest part.
    constexpr float kRailingInset = 0.08f;
    // The way down to the seats relies on the order in which the wagon's children are built; the
    // count of ten below, one set per capacity level, is a check on it.
    const SceneObject& seat_sets = *built.train.wagons[0]->child(0)->child(0);
    ASSERT_EQ(seat_sets.child_count(), 10u);
    float tallest = 0.0f;
    for (std::size_t level = 0; level < seat_sets.child_count(); ++level) {
        const SceneObject& set = *seat_sets.child(level);
        SCOPED_TRACE("capacity level " + std::to_string(level + 1));
        for (std::size_t i = 0; i < set.child_count(); ++i) {
            const SceneObject& seat = *set.child(i);
            const MeshShape* shape = seat.child(0)->GetComponent<MeshShape>();
            ASSERT_NE(shape, nullptr);
            ASSERT_EQ(shape->model, "passenger");
            const glm::vec3 scale = shape->model_scale;
            tallest = std::max(tallest, (figure.max.y - figure.min.y) * scale.y);
            const glm::vec3 at = seat.local_position();
            // Hand to hand and toe to heel, inside the railing.
            EXPECT_LE(at.x + figure.max.x * scale.x, wagon.max.x - kRailingInset) << "seat " << i;
            EXPECT_GE(at.x + figure.min.x * scale.x, wagon.min.x + kRailingInset) << "seat " << i;
            EXPECT_LE(at.z + figure.max.z * scale.z, wagon.max.z - kRailingInset) << "seat " << i;
            EXPECT_GE(at.z + figure.min.z * scale.z, wagon.min.z + kRailingInset) << "seat " << i;
            // The round bodies, as deep as the model is, never stand in each other.
            const glm::vec2 body = glm::vec2(scale.x, scale.z) * (figure.max.z - figure.min.z);
            for (std::size_t j = i + 1; j < set.child_count(); ++j) {
                const glm::vec3 other = set.child(j)->local_position();
                // Dividing by the body's size turns it into a circle one across, so two of them
                // touch at length 1. Bodies 0.8 across with seats 1.0 apart give 1.25, which
                // passes.
                const glm::vec2 apart = glm::vec2(other.x - at.x, other.z - at.z) / body;
                EXPECT_GE(glm::length(apart), 1.0f) << "seats " << i << " and " << j;
            }
        }
    }
    // Three to four times the first seated figures, which stood 1.0 tall.
    EXPECT_GE(tallest, 3.0f);
}

// Every waiting slot, at every capacity, puts its figure on the station model's platform deck,
// clear of the kerbs that close its two ends.
TEST(SceneModels, WaitingFiguresStandOnThePlatformClearOfItsKerbsAtEveryCapacity) {
    const SceneFileResult file = ReadSceneFile((kSource / "scenes" / "main.json").string());
    ASSERT_TRUE(file.scene) << file.error;
    World world;
    const LoadedScene built = BuildScene(world, *file.scene);
    const ModelFileResult station_model = ReadModelFile(file.scene->models.at("station"));
    const ModelFileResult figure_model = ReadModelFile(file.scene->models.at("passenger"));
    ASSERT_TRUE(station_model.model && figure_model.model);
    const Model& station = *station_model.model;
    const int deck_node = station.FindNode("Platform");
    ASSERT_GE(deck_node, 0);
    glm::vec3 deck_min(1e9f);
    glm::vec3 deck_max(-1e9f);
    const glm::mat4 to_model = station.NodeMatrix(deck_node);
    // Only the deck node's triangles count, moved by its matrix into the model's frame; the whole
    // model's bounds would also take in what is not deck.
    for (const ModelVertex& v : station.Triangles(deck_node)) {
        const glm::vec3 p = glm::vec3(to_model * glm::vec4(v.position, 1.0f));
        deck_min = glm::min(deck_min, p);
        deck_max = glm::max(deck_max, p);
    }
    // The kerbs stand 0.3 deep at the deck's two ends, inside its bounds.
    constexpr float kKerb = 0.3f;
    const ModelBounds figure = figure_model.model->Bounds();
    int slots = 0;
    for (const StationParts& parts : built.stations) {
        for (const PlaceController* place : parts.platforms) {
            const SceneObject& platform = place->object();
            // The platform's children are its layouts, one per capacity, and their children are
            // the slots.
            for (std::size_t level = 0; level < platform.child_count(); ++level) {
                const SceneObject& layout = *platform.child(level);
                for (std::size_t i = 0; i < layout.child_count(); ++i) {
                    const SceneObject& slot = *layout.child(i);
                    const MeshShape* shape = slot.child(0)->GetComponent<MeshShape>();
                    ASSERT_NE(shape, nullptr);
                    const glm::vec3 scale = shape->model_scale;
                    // The two positions add up to a place in the station's frame as long as the
                    // platform is not turned and the layout sits at the platform's origin.
                    const glm::vec3 at = platform.local_position() + slot.local_position();
                    SCOPED_TRACE(parts.root->name() + " " + platform.name() + " " + layout.name() +
                                 " " + slot.name());
                    // The kerbs narrow the deck along z only; along x the figure may reach the
                    // deck's edge.
                    EXPECT_LE(at.z + figure.max.z * scale.z, deck_max.z - kKerb);
                    EXPECT_GE(at.z + figure.min.z * scale.z, deck_min.z + kKerb);
                    EXPECT_LE(at.x + figure.max.x * scale.x, deck_max.x);
                    EXPECT_GE(at.x + figure.min.x * scale.x, deck_min.x);
                    ++slots;
                }
            }
        }
    }
    // The checks sit inside four loops; a count over 100 shows that they did run.
    EXPECT_GT(slots, 100);
}

}  // namespace
}  // namespace loopline
