/*
 * Checks that ShareVertices turns a plain triangle list into fewer stored corners and two index
 * lists without changing what is drawn. ExpectSameTriangles follows both lists back to the given
 * corners; the tests add the expected counts for a cube, for a face in two colours and for the
 * models in the assets folder, split by SplitModel first.
 */
#include "app/render/SharedVertices.h"

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/render/ModelFile.h"
#include "app/render/ModelKit.h"

namespace loopline {
namespace {

/// A flat-shaded unit cube: six faces of two triangles, each face with its own normal.
MeshData Cube() {
    MeshData cube;
    for (int axis = 0; axis < 3; ++axis)
        for (float side : {-0.5f, 0.5f}) {
            glm::vec3 normal(0.0f);
            normal[axis] = side * 2.0f;
            // u must not be parallel to the normal, so the y faces take x and the others take y.
            // For the +x face u is (0, 1, 0) and v is (0, 0, 1), which puts corner 0 at (0.5,
            // -0.5, -0.5).
            const glm::vec3 u(axis == 1 ? 1.0f : 0.0f, axis == 1 ? 0.0f : 1.0f, 0.0f);
            const glm::vec3 v = glm::cross(normal, u);
            const glm::vec3 centre = normal * 0.5f;
            const glm::vec3 corners[4] = {centre - (u + v) * 0.5f, centre + (u - v) * 0.5f,
                                          centre + (u + v) * 0.5f, centre - (u - v) * 0.5f};
            // Corners 0 and 2 lie on the diagonal and are used by both triangles: 6 entries per
            // face, 36 in all, from 24 different corners.
            for (int i : {0, 1, 2, 0, 2, 3})
                cube.vertices.push_back({corners[i], normal, glm::vec4(0.8f, 0.2f, 0.1f, 1.0f)});
        }
    return cube;
}

/// Each index list draws exactly the triangles given, corner by corner, in their order: the
/// camera's list the same corners, the sun's list the same places.
void ExpectSameTriangles(const MeshData& mesh, const SharedVertices& shared,
                         const std::string& what) {
    // An ASSERT here leaves only this helper; the calling test goes on. The sizes come first
    // because the loop indexes both lists by the mesh's length.
    ASSERT_EQ(shared.triangles.size(), mesh.vertices.size()) << what;
    ASSERT_EQ(shared.outline.size(), mesh.vertices.size()) << what;
    for (std::size_t i = 0; i < mesh.vertices.size(); ++i) {
        ASSERT_LT(shared.triangles[i], shared.vertices.size()) << what;
        ASSERT_LT(shared.outline[i], shared.vertices.size()) << what;
        const MeshVertex& given = mesh.vertices[i];
        const MeshVertex& drawn = shared.vertices[shared.triangles[i]];
        ASSERT_EQ(drawn.position, given.position) << what << " corner " << i;
        ASSERT_EQ(drawn.normal, given.normal) << what << " corner " << i;
        ASSERT_EQ(drawn.color, given.color) << what << " corner " << i;
        // Only the place is compared: the sun's list may point at a corner with another normal or
        // colour.
        ASSERT_EQ(shared.vertices[shared.outline[i]].position, given.position)
            << what << " corner " << i;
    }
}

TEST(SharedVertices, ACubeKeepsFourCornersPerFaceForTheCameraAndEightPlacesForTheSun) {
    const MeshData cube = Cube();
    ASSERT_EQ(cube.vertices.size(), 36u);
    const SharedVertices shared = ShareVertices(cube);
    ExpectSameTriangles(cube, shared, "cube");
    EXPECT_EQ(shared.vertices.size(), 24u);
    EXPECT_EQ(std::set<std::uint32_t>(shared.outline.begin(), shared.outline.end()).size(), 8u);
}

TEST(SharedVertices, CornersThatDifferOnlyInColourStayApartForTheCamera) {
    MeshData two = Cube();
    two.vertices.resize(6);
    two.vertices[3].color.r = 0.5f;  // the second triangle of the face in another colour
    two.vertices[4].color.r = 0.5f;
    two.vertices[5].color.r = 0.5f;
    const SharedVertices shared = ShareVertices(two);
    ExpectSameTriangles(two, shared, "two colours");
    // The two triangles share two places, but their colours differ there, so 3 + 3 corners remain;
    // the places are still the face's 4.
    EXPECT_EQ(shared.vertices.size(), 6u);
    EXPECT_EQ(std::set<std::uint32_t>(shared.outline.begin(), shared.outline.end()).size(), 4u);
}

TEST(SharedVertices, EveryModelDrawsTheSameTrianglesFromFewerCorners) {
    const std::filesystem::path assets = std::filesystem::path(LOOPLINE_SOURCE_DIR) / "assets";
    std::size_t given = 0;
    std::size_t stored = 0;
    for (const auto& entry : std::filesystem::directory_iterator(assets)) {
        if (entry.path().extension() != ".glb") continue;
        const ModelFileResult file = ReadModelFile(entry.path().string());
        ASSERT_TRUE(file.model) << file.error;
        const ModelMeshes meshes = SplitModel(*file.model);
        std::vector<const MeshData*> all = {&meshes.body, &meshes.tinted};
        for (const ModelPartMesh& part : meshes.parts)
            all.push_back(&part.mesh);
        for (const MeshData* mesh : all) {
            const SharedVertices shared = ShareVertices(*mesh);
            ExpectSameTriangles(*mesh, shared, entry.path().filename().string());
            given += mesh->vertices.size();
            stored += shared.vertices.size();
        }
    }
    ASSERT_GT(given, 0u);
    // Compared as a sum, since an empty mesh stores 0 of 0 and could not be smaller by itself.
    EXPECT_LT(stored, given);
}

}  // namespace
}  // namespace loopline
