/*
 * Checks the .glb reader against the committed art and against tiny files built in memory. Each
 * asset is held to a table of node names and size limits, and the locomotive's wheels are checked
 * for pivots, turning and separate drawing. For the parser's rules, one helper writes the JSON,
 * another the vertex data, and a third wraps both in a container, so a case can spoil one thing
 * and leave the rest valid. A result carries either a model or an error text, so tests assert the
 * model before they use it.
 */
#include "app/render/ModelFile.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <glm/gtc/matrix_transform.hpp>

namespace loopline {
namespace {

const std::filesystem::path kAssets = std::filesystem::path(LOOPLINE_SOURCE_DIR) / "assets";

// A file that cannot be opened gives an empty vector and no error, so the caller has to check the
// size. The stream buffer iterators take every byte as it is, where formatted reading would skip
// whitespace.
std::vector<std::uint8_t> FileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

/// What each committed model must hold: the nodes the renderer looks up by name, and the
/// size the game places it at (the cars fit their 3 x 3 x 12 colliders' footprint).
struct ModelCase {
    // Relative to the assets folder, and compared with the bare file names found there, so it must
    // match them exactly.
    std::string file;
    // The first name must be the root, node 0; the others may sit anywhere in the model.
    std::vector<std::string> nodes;
    glm::vec3 min_size;  ///< the bounds must be at least this large on every axis
    glm::vec3 max_size;  ///< and at most this
};

// Sizes are in x, y, z order. A fence of 0.3 x 1.5 x 6 passes its row, while one of 0.3 x 2.5 x 6
// fails on axis 1.
const std::vector<ModelCase> kModels = {
    {"locomotive.glb",
     {"Locomotive", "Body", "Wheels", "Wheel_1", "Wheel_2", "Wheel_3", "Wheel_4", "Chimney_Top"},
     {2.5f, 4.0f, 11.0f},
     {3.3f, 6.0f, 13.5f}},
    {"wagon.glb",
     {"Wagon", "Body", "Wheels", "Wheel_1", "Wheel_2", "Wheel_3", "Wheel_4"},
     {2.5f, 3.5f, 11.0f},
     {3.3f, 5.0f, 13.0f}},
    {"wagon_vip.glb",
     {"Wagon", "Body", "Wheels", "Wheel_1", "Wheel_2", "Wheel_3", "Wheel_4"},
     {2.5f, 3.5f, 11.0f},
     {3.3f, 5.0f, 13.0f}},
    {"passenger.glb", {"Passenger", "Figure"}, {0.6f, 1.8f, 0.3f}, {1.5f, 2.6f, 1.0f}},
    {"station.glb",
     {"Station", "Platform", "Canopy", "Building"},
     {10.0f, 5.0f, 40.0f},
     {30.0f, 14.0f, 80.0f}},
    {"shop.glb", {"Shop", "Building", "Sign"}, {8.0f, 5.0f, 10.0f}, {20.0f, 14.0f, 30.0f}},
    {"junction.glb",
     {"Junction", "Post", "Lights", "Light_Red", "Light_Green", "Barrier", "Sign"},
     {1.0f, 5.0f, 2.0f},
     {10.0f, 10.0f, 10.0f}},
    {"purchase_point.glb",
     {"PurchasePoint", "Post", "PricePlate"},
     {4.0f, 5.0f, 0.5f},
     {8.0f, 8.0f, 3.0f}},
    {"tree_round.glb", {"TreeRound", "Tree"}, {2.0f, 4.0f, 2.0f}, {8.0f, 10.0f, 8.0f}},
    {"tree_pine.glb", {"TreePine", "Tree"}, {2.0f, 4.0f, 2.0f}, {8.0f, 10.0f, 8.0f}},
    {"rock.glb", {"Boulders", "Rock"}, {1.0f, 0.5f, 1.0f}, {6.0f, 4.0f, 6.0f}},
    {"house.glb", {"Cottage", "House"}, {4.0f, 4.0f, 4.0f}, {12.0f, 10.0f, 12.0f}},
    {"house_yellow.glb", {"Cottage", "House"}, {4.0f, 4.0f, 4.0f}, {12.0f, 10.0f, 12.0f}},
    {"fence.glb", {"FenceSection", "Fence"}, {0.1f, 1.0f, 5.0f}, {1.0f, 2.0f, 7.0f}},
    {"track.glb", {"Track", "Ballast", "Sleeper", "Rail"}, {3.0f, 0.3f, 0.5f}, {6.0f, 1.0f, 1.5f}},
    {"stop_1.glb", {"Stop_1", "Post", "Sign"}, {1.0f, 9.0f, 1.0f}, {10.0f, 14.0f, 6.0f}},
    {"stop_2.glb", {"Stop_2", "Post", "Sign"}, {1.0f, 9.0f, 1.0f}, {10.0f, 14.0f, 6.0f}},
    {"stop_3.glb", {"Stop_3", "Post", "Sign"}, {1.0f, 9.0f, 1.0f}, {10.0f, 14.0f, 6.0f}},
    {"stop_4.glb", {"Stop_4", "Post", "Sign"}, {1.0f, 9.0f, 1.0f}, {10.0f, 14.0f, 6.0f}},
    {"stop_5.glb", {"Stop_5", "Post", "Sign"}, {1.0f, 9.0f, 1.0f}, {10.0f, 14.0f, 6.0f}},
};

TEST(ModelFile, EveryCommittedModelHasItsNodesMeshesAndSize) {
    std::set<std::string> checked;
    for (const ModelCase& c : kModels) {
        SCOPED_TRACE(c.file);
        checked.insert(c.file);
        const ModelFileResult result = ReadModelFile((kAssets / c.file).string());
        // A model that cannot be read ends the whole test here, so the rows after it and the
        // folder sweep are not reached in that run.
        ASSERT_TRUE(result.model) << result.error;
        const Model& model = *result.model;
        EXPECT_EQ(model.nodes[0].name, c.nodes[0]) << "the root";
        for (const std::string& name : c.nodes)
            EXPECT_GE(model.FindNode(name), 0) << name;
        std::size_t triangles = 0;
        for (const ModelNode& node : model.nodes) {
            // A node without a mesh only groups or places others. The check must come before the
            // cast, which would turn a negative index into a huge one.
            if (node.mesh < 0) continue;
            const ModelMesh& mesh = model.meshes[static_cast<std::size_t>(node.mesh)];
            EXPECT_FALSE(mesh.primitives.empty()) << node.name;
            for (const ModelPrimitive& p : mesh.primitives) {
                EXPECT_FALSE(p.indices.empty()) << node.name;
                // One normal per position lets the winding check below use the same index for both
                // lists.
                EXPECT_EQ(p.normals.size(), p.positions.size()) << node.name;
                EXPECT_FALSE(p.material.empty()) << node.name << ": every part has a colour";
                EXPECT_FALSE(p.double_sided) << node.name << ": closed shapes, culled backs";
                triangles += p.indices.size() / 3;
                // Back faces are culled, so every triangle must wind the way its normal faces.
                std::size_t backwards = 0;
                // Written as t + 2 < size so that an empty list ends at once, where size - 2 would
                // wrap around.
                for (std::size_t t = 0; t + 2 < p.indices.size(); t += 3) {
                    const glm::vec3 a = p.positions[p.indices[t]];
                    // The cross product of two edges points to the side from which the corners run
                    // counter-clockwise. Corners (0,0,0), (1,0,0), (0,1,0) give (0,0,1); swapping
                    // the last two gives (0,0,-1).
                    const glm::vec3 face = glm::cross(p.positions[p.indices[t + 1]] - a,
                                                      p.positions[p.indices[t + 2]] - a);
                    // The length is twice the triangle's area, and for a sliver near zero the
                    // direction is only rounding noise, so it is left out. The first corner's
                    // normal speaks for the whole triangle, and a right angle to it counts as
                    // backwards.
                    if (glm::length(face) > 1e-6f &&
                        glm::dot(face, p.normals[p.indices[t]]) <= 0.0f)
                        ++backwards;
                }
                EXPECT_EQ(backwards, 0u) << node.name << " " << p.material;
            }
        }
        EXPECT_GT(triangles, 0u);
        const ModelBounds b = model.Bounds();
        const glm::vec3 size = b.max - b.min;
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_GE(size[axis], c.min_size[axis]) << "axis " << axis;
            EXPECT_LE(size[axis], c.max_size[axis]) << "axis " << axis;
        }
        // The small margin allows for rounding in models that stand exactly on the ground.
        EXPECT_GE(b.min.y, -0.01f) << "nothing below the ground";
    }
    // New art gets a row above, or this fails.
    for (const auto& entry : std::filesystem::directory_iterator(kAssets)) {
        // Other files may share the folder without needing a row.
        if (entry.path().extension() != ".glb") continue;
        EXPECT_TRUE(checked.count(entry.path().filename().string()))
            << entry.path().filename() << " is not checked here";
    }
}

TEST(ModelFile, AnimatedNodesHaveTheirPivotsWhereTheyTurn) {
    const ModelFileResult loco = ReadModelFile((kAssets / "locomotive.glb").string());
    ASSERT_TRUE(loco.model) << loco.error;
    const Model& m = *loco.model;
    const int wheels = m.FindNode("Wheels");
    ASSERT_GE(wheels, 0);
    // The loops below walk these children, so a missing wheel would otherwise go unnoticed.
    ASSERT_EQ(m.nodes[static_cast<std::size_t>(wheels)].children.size(), 4u);
    for (const int child : m.nodes[static_cast<std::size_t>(wheels)].children) {
        const ModelNode& wheel = m.nodes[static_cast<std::size_t>(child)];
        ASSERT_GE(wheel.mesh, 0) << wheel.name;
        // A wheel turns about its own origin: its mesh is centred there, and it stands on the
        // rails (0.42 above the ground).
        glm::vec3 lo(1e9f), hi(-1e9f);
        for (const ModelPrimitive& p : m.meshes[static_cast<std::size_t>(wheel.mesh)].primitives)
            for (const glm::vec3& v : p.positions) {
                // The limits start inside out, so the first vertex sets both of them.
                lo = glm::min(lo, v);
                hi = glm::max(hi, v);
            }
        // The sum is twice the distance of the centre from the origin, so 0.02 lets the centre be
        // 0.01 off. The x axis is not checked, since the axle runs along it and an offset there
        // does not make the wheel wobble.
        EXPECT_NEAR(lo.y + hi.y, 0.0f, 0.02f) << wheel.name;
        EXPECT_NEAR(lo.z + hi.z, 0.0f, 0.02f) << wheel.name;
        // Takes the lowest point from the wheel's own space to the model's. A wheel of radius 0.5,
        // for example, has to have its pivot at 0.92 to touch the rail at 0.42.
        const glm::vec3 bottom = glm::vec3(m.NodeMatrix(child) * glm::vec4(0.0f, lo.y, 0.0f, 1.0f));
        EXPECT_NEAR(bottom.y, 0.42f, 0.02f) << wheel.name;
    }
    // A quarter turn of the first wheel about its axle moves its crank pin, and nothing else.
    std::vector<glm::mat4> turns(m.nodes.size(), glm::mat4(1.0f));
    const int first = m.FindNode("Wheel_1");
    // The list holds one matrix per node, and those left as identity mean no turn.
    turns[static_cast<std::size_t>(first)] =
        glm::rotate(glm::mat4(1.0f), glm::radians(90.0f), glm::vec3(1.0f, 0.0f, 0.0f));
    const std::vector<glm::mat4> rest = m.NodeMatrices();
    const std::vector<glm::mat4> turned = m.NodeMatrices(turns);
    for (std::size_t k = 0; k < m.nodes.size(); ++k) {
        EXPECT_EQ(rest[k], m.NodeMatrix(static_cast<int>(k))) << m.nodes[k].name;
        // Exact comparison is intended: an identity turn must not disturb a matrix at all. A child
        // node under the first wheel would move along with it and fail here.
        EXPECT_EQ(turned[k] == rest[k], static_cast<int>(k) != first) << m.nodes[k].name;
    }
    // GLM stores matrices by column, and column 3 is the translation. It stays the same only if
    // the turn is applied in the wheel's own space, before the node's placement.
    EXPECT_EQ(glm::vec3(turned[static_cast<std::size_t>(first)][3]),
              glm::vec3(rest[static_cast<std::size_t>(first)][3]))
        << "the wheel turns in place";

    // The body without the wheels, and one wheel in its own space, for the renderer to draw
    // the wheels turning.
    const std::array<int, 1> skip{wheels};
    const std::vector<ModelVertex> all = m.Triangles();
    // Starts at the root and leaves out the Wheels node with everything below it.
    const std::vector<ModelVertex> body = m.Triangles(0, skip);
    const std::vector<ModelVertex> wheel = m.Triangles(first);
    ASSERT_FALSE(body.empty());
    ASSERT_FALSE(wheel.empty());
    EXPECT_EQ(all.size() % 3, 0u);
    std::size_t wheel_corners = 0;
    for (const int child : m.nodes[static_cast<std::size_t>(wheels)].children)
        wheel_corners += m.Triangles(child).size();
    // Vertices lost or drawn twice would break this sum, so body and wheels drawn apart give
    // exactly the whole model.
    EXPECT_EQ(body.size() + wheel_corners, all.size()) << "the wheels, and only they, are left out";
    // Only y and z count, as the distance is measured from the axle along x. A wheel that kept its
    // place in the model would carry that offset into the distance.
    for (const ModelVertex& v : wheel)
        EXPECT_LE(glm::length(glm::vec2(v.position.y, v.position.z)), 0.63f)
            << "a wheel in its own space turns about its own axle";

    const ModelFileResult passenger = ReadModelFile((kAssets / "passenger.glb").string());
    ASSERT_TRUE(passenger.model) << passenger.error;
    bool tinted = false;
    // One matching part in any mesh is enough. White can be compared exactly because 1.0 has no
    // rounding error.
    for (const ModelMesh& mesh : passenger.model->meshes)
        for (const ModelPrimitive& p : mesh.primitives)
            tinted = tinted || (p.material == "TypeColor" && p.color == glm::vec4(1.0f));
    EXPECT_TRUE(tinted)
        << "the passenger's shirt is a white \"TypeColor\" for the renderer to tint";
}

/// A .glb container around a JSON text and a binary chunk.
std::vector<std::uint8_t> Glb(const std::string& json, const std::vector<std::uint8_t>& bin) {
    std::string text = json;
    // The format wants each chunk to end on a 4-byte boundary. JSON is filled with spaces, which a
    // parser ignores, and binary data with zeros.
    while (text.size() % 4 != 0)
        text += ' ';
    std::vector<std::uint8_t> data = bin;
    while (data.size() % 4 != 0)
        data.push_back(0);
    std::vector<std::uint8_t> out;
    // Writes the low byte first, as the format requires, whatever the byte order of the machine
    // running the test.
    auto word = [&out](std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    auto bytes = [&out](const auto& from) {
        for (const auto byte : from)
            out.push_back(static_cast<std::uint8_t>(byte));
    };
    // A 12-byte header, then 8 bytes in front of each chunk, counted after padding. A 5-byte text
    // grows to 8 and makes 28 in all; with 80 bytes of binary data it is 116.
    const std::uint32_t total = 12 + 8 + static_cast<std::uint32_t>(text.size()) +
                                (data.empty() ? 0 : 8 + static_cast<std::uint32_t>(data.size()));
    bytes(std::string("glTF"));
    word(2);
    word(total);
    word(static_cast<std::uint32_t>(text.size()));
    word(0x4E4F534A);  // JSON
    bytes(text);
    // With no data the chunk is left out altogether, not written with length zero.
    if (!data.empty()) {
        word(static_cast<std::uint32_t>(data.size()));
        word(0x004E4942);  // BIN
        bytes(data);
    }
    return out;
}

/// One triangle: positions, normals (36 bytes each) and three 16-bit indices.
std::vector<std::uint8_t> TriangleBin(std::uint16_t last_index) {
    const float positions[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    const float normals[9] = {0, 0, 1, 0, 0, 1, 0, 0, 1};
    // The fourth index only fills the block to 8 bytes, for 36 + 36 + 8 = 80; the JSON's view
    // covers the first 6. A last_index of 2 is the highest valid one for three vertices.
    const std::uint16_t indices[4] = {0, 1, last_index, 0};
    std::vector<std::uint8_t> bin(80);
    std::memcpy(bin.data(), positions, 36);
    std::memcpy(bin.data() + 36, normals, 36);
    std::memcpy(bin.data() + 72, indices, 8);
    return bin;
}

// The arguments are pasted into the text unchecked. The children and buffer_uri pieces follow
// another member, so they must be empty or begin with a comma. The position count changes only the
// first accessor, while its view stays at 36 bytes, room for three positions.
std::string TriangleJson(const std::string& position_count, const std::string& mode,
                         const std::string& children, const std::string& buffer_uri) {
    return R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0]}],
      "nodes":[{"name":"Tri","mesh":0)" +
           children + R"(}],
      "meshes":[{"name":"Tri","primitives":[{"attributes":{"POSITION":0,"NORMAL":1},
        "indices":2,"material":0,"mode":)" +
           mode + R"(}]}],
      "materials":[{"name":"Red","pbrMetallicRoughness":{"baseColorFactor":[0.214,0,0,1]}}],
      "accessors":[
        {"bufferView":0,"componentType":5126,"count":)" +
           position_count + R"(,"type":"VEC3","min":[0,0,0],"max":[1,1,0]},
        {"bufferView":1,"componentType":5126,"count":3,"type":"VEC3"},
        {"bufferView":2,"componentType":5123,"count":3,"type":"SCALAR"}],
      "bufferViews":[{"buffer":0,"byteOffset":0,"byteLength":36},
        {"buffer":0,"byteOffset":36,"byteLength":36},
        {"buffer":0,"byteOffset":72,"byteLength":6}],
      "buffers":[{"byteLength":80)" +
           buffer_uri + "}]}";
}

TEST(ModelFile, ReadsAHandMadeTriangle) {
    // The same pieces, each with one change, make up most of the broken cases below, so this also
    // shows that the unchanged file is accepted.
    const ModelFileResult result =
        ParseModel(Glb(TriangleJson("3", "4", "", ""), TriangleBin(2)), "tri.glb");
    ASSERT_TRUE(result.model) << result.error;
    const Model& m = *result.model;
    ASSERT_EQ(m.nodes.size(), 1u);
    ASSERT_EQ(m.meshes.size(), 1u);
    // Here at() throws if there is no primitive, which fails the test cleanly where [] would be
    // undefined.
    const ModelPrimitive& p = m.meshes[0].primitives.at(0);
    EXPECT_EQ(p.indices, (std::vector<std::uint32_t>{0, 1, 2}));
    EXPECT_EQ(p.material, "Red");
    // The primitive keeps the linear colour as the file gives it; the corners from Triangles()
    // carry the converted one.
    EXPECT_EQ(p.color, glm::vec4(0.214f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(m.Bounds().max, glm::vec3(1.0f, 1.0f, 0.0f));
    const std::vector<ModelVertex> corners = m.Triangles();
    ASSERT_EQ(corners.size(), 3u);
    EXPECT_EQ(corners[2].position, glm::vec3(0.0f, 1.0f, 0.0f));
    EXPECT_EQ(corners[0].normal, glm::vec3(0.0f, 0.0f, 1.0f));
    // 0.214 linear is about half bright in sRGB, as an artist would have picked it.
    EXPECT_NEAR(corners[0].color.r, 0.5f, 0.01f);
}

TEST(ModelFile, RefusesABrokenFileWithOneMessage) {
    struct Case {
        std::string name;
        std::vector<std::uint8_t> bytes;
        std::string message;  ///< what the error must contain
    };
    // The text case is 12 bytes, as long as a header, so it is not refused merely for being short.
    // In the accessor case 10 positions of 12 bytes need 120 bytes from a view of 36. In the loop
    // case node 0 names itself as its child.
    const std::vector<Case> cases = {
        {"empty", {}, "bad.glb: not a glTF binary file (.glb)"},
        {"text", {'{', '}', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '}, "not a glTF binary"},
        {"index past the vertices", Glb(TriangleJson("3", "4", "", ""), TriangleBin(3)),
         "bad.glb: mesh \"Tri\" primitive 0 has index 3 past its 3 vertices"},
        {"accessor past its view", Glb(TriangleJson("10", "4", "", ""), TriangleBin(2)),
         "bad.glb: mesh \"Tri\" primitive 0's positions runs past the end of its buffer view"},
        {"lines", Glb(TriangleJson("3", "1", "", ""), TriangleBin(2)),
         "bad.glb: mesh \"Tri\" primitive 0 is not made of triangles"},
        {"node loop", Glb(TriangleJson("3", "4", R"(,"children":[0])", ""), TriangleBin(2)),
         "bad.glb: node 0 is reached twice"},
        {"another file", Glb(TriangleJson("3", "4", "", R"(,"uri":"/etc/passwd")"), {}),
         "a model may not read other files"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ModelFileResult result = ParseModel(c.bytes, "bad.glb");
        EXPECT_FALSE(result.model);
        // Looks for the text anywhere in the error, so a case may give only the part that matters
        // to it.
        EXPECT_NE(result.error.find(c.message), std::string::npos) << result.error;
        EXPECT_EQ(result.error.find('\n'), std::string::npos) << "one line: " << result.error;
    }
    // A file that cannot be opened is reported the same way, with the path as it was passed in.
    EXPECT_EQ(ReadModelFile("/nonexistent/model.glb").error,
              "/nonexistent/model.glb: cannot be opened");
}

TEST(ModelFile, EveryCutOfARealFileIsRefusedWithoutACrash) {
    const std::vector<std::uint8_t> whole = FileBytes(kAssets / "junction.glb");
    // A file that could not be read would be empty, and the loop below would pass without trying a
    // single cut.
    ASSERT_GT(whole.size(), 1000u);
    // Since 37 leaves a remainder of 1 when divided by 4, the cuts 0, 37, 74 and 111 fall on all
    // four positions within a word. The first cut is the empty file, and the whole file is never
    // among them.
    for (std::size_t length = 0; length < whole.size(); length += 37) {
        const std::vector<std::uint8_t> cut(whole.begin(),
                                            whole.begin() + static_cast<std::ptrdiff_t>(length));
        const ModelFileResult result = ParseModel(cut, "cut.glb");
        EXPECT_FALSE(result.model) << "cut at " << length;
        // Searching backwards from position 0 can only match at the very start, so this tests for
        // a prefix.
        EXPECT_EQ(result.error.rfind("cut.glb: ", 0), 0u) << result.error;
    }
}

}  // namespace
}  // namespace loopline
