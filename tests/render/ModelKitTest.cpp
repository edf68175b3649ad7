/*
 * Checks how SplitModel divides the project's .glb models into a body mesh, a tinted mesh and
 * named moving parts. One test goes through a table of models and compares part names, empty
 * meshes, rest positions and vertex totals; the other looks at the colours of the passenger.
 */
#include "app/render/ModelKit.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/render/ModelFile.h"

namespace loopline {
namespace {

const std::filesystem::path kAssets = std::filesystem::path(LOOPLINE_SOURCE_DIR) / "assets";

// A failed read is recorded but does not stop the test: the caller gets an empty Model, so later
// checks may fail too.
Model Read(const std::string& name) {
    ModelFileResult file = ReadModelFile((kAssets / (name + ".glb")).string());
    EXPECT_TRUE(file.model) << file.error;
    return file.model ? *file.model : Model{};
}

// A set drops repeats, so two parts of one name look like one here; the vertex total in the test
// would show the doubled mesh.
std::set<std::string> PartNames(const ModelMeshes& meshes) {
    std::set<std::string> names;
    for (const ModelPartMesh& part : meshes.parts)
        names.insert(part.node);
    return names;
}

TEST(ModelKit, EachModelSplitsIntoItsBodyTintAndMovingPartsWithNoTriangleLostOrTwice) {
    struct Case {
        const char* model;
        std::set<std::string> parts;
        bool tinted;
        bool body = true;
    };
    const std::vector<Case> cases = {
        {"locomotive", {"Wheel_1", "Wheel_2", "Wheel_3", "Wheel_4"}, false},
        {"wagon_vip", {"Wheel_1", "Wheel_2", "Wheel_3", "Wheel_4"}, false},
        {"passenger", {}, true},
        {"junction", {"Light_Red", "Light_Green", "Barrier"}, false},
        {"purchase_point", {"PricePlate"}, false},
        {"shop", {}, false},
        {"tree_pine", {}, false},
        // The track is only pieces, laid one by one along the path.
        {"track", {"Ballast", "Sleeper", "Rail"}, false, false},
    };
    for (const Case& c : cases) {
        const Model model = Read(c.model);
        const ModelMeshes meshes = SplitModel(model);
        EXPECT_EQ(PartNames(meshes), c.parts) << c.model;
        EXPECT_EQ(meshes.body.vertices.empty(), !c.body) << c.model;
        EXPECT_EQ(meshes.tinted.vertices.empty(), !c.tinted) << c.model;
        std::size_t total = meshes.body.vertices.size() + meshes.tinted.vertices.size();
        for (const ModelPartMesh& part : meshes.parts) {
            total += part.mesh.vertices.size();
            // Each part rests where its node stands in the model.
            const glm::mat4 at = model.NodeMatrix(model.FindNode(part.node));
            EXPECT_EQ(part.rest, at) << c.model << " " << part.node;
        }
        // Both sides count triangle corners, so a lost triangle makes the sum too small and one
        // put in two meshes makes it too large.
        EXPECT_EQ(total, model.Triangles().size()) << c.model;
    }
}

TEST(ModelKit, OnlyThePassengersShirtIsTintedAndItIsWhite) {
    const ModelMeshes meshes = SplitModel(Read("passenger"));
    // Without this the loop below would pass on an empty mesh.
    ASSERT_FALSE(meshes.tinted.vertices.empty());
    // The smallest channel is above 0.999 only if all three are, so this means white.
    for (const MeshVertex& v : meshes.tinted.vertices)
        EXPECT_GT(std::min({v.color.r, v.color.g, v.color.b}), 0.999f);
    // Skin, hair, trousers and shoes keep their own colours.
    for (const MeshVertex& v : meshes.body.vertices)
        EXPECT_LT(std::min({v.color.r, v.color.g, v.color.b}), 0.999f);
}

}  // namespace
}  // namespace loopline
