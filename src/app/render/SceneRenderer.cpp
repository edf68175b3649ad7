/*
 * Turns a World into lists of mesh instances and draws them as a sun shadow map, a lit scene and a
 * sky. Init comes first, then the models; after that Gather walks the object tree and fills the
 * lists, and Draw reads them. The batches are the shared state: one per mesh, the first of them
 * indexed by MeshShape::Kind, so a kind cast to a number finds its mesh. Gather also notes the eye
 * that price plates turn to. Overlay sources keep pointers to the scene's strings, so Draw must
 * run while those strings still live.
 */
#include "app/render/SceneRenderer.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <optional>
#include <string>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "app/render/ModelFile.h"
#include "app/render/ShapeMeshes.h"
#include "app/render/SharedVertices.h"
#include "app/render/TrackBed.h"
#include "platform/Camera.h"
#include "platform/Log.h"
#include "platform/Look.h"
#include "platform/ParticleEffect.h"
#include "platform/SceneObject.h"
#include "platform/TrackPath.h"
#include "platform/World.h"
#include "platform/WorldSprite.h"

namespace loopline {

namespace {

// Attribute slots shared by the scene and shadow shaders.
constexpr GLuint kPositionSlot = 0;
// The numbers repeat the layout locations written in the shader inputs below; changed on one side
// alone, an attribute would read another one's data.
constexpr GLuint kNormalSlot = 1;
constexpr GLuint kColorSlot = 2;
// Slot 3 in the shadow shader too, which leaves 1 and 2 out: one vertex array then serves both
// passes.
constexpr GLuint kCopySlot = 3;

/// A corner of one of a batch's repeated copies of its mesh; the copy's number picks its
/// instance in the "Instances" block.
struct CopyVertex {
    MeshVertex vertex;
    // Fed as a float attribute; the shaders add 0.5 before they cut it to an int, so a 2 that
    // arrives as 1.9999 still picks instance 2.
    float copy = 0.0f;
};

// Kept apart from the shader's body because Init puts the instance block between the two: main
// calls InstanceModel, InstanceTint and InstanceGlowGrey, and GLSL wants a function declared
// before its use.
constexpr const char* kSceneVertexInputs = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec4 a_color;
layout(location = 3) in float a_copy;
)";

// With a scale of 2 along x, the first column's squared length is 4: a normal's x is divided by 4,
// then doubled by the matrix, which leaves the half that an inverse transpose gives. The floor of
// 1e-8 keeps a zero scale from dividing by zero. Grey is mixed in before ToLinear, so its weights
// act on sRGB values, as they do in Greyed.
constexpr const char* kSceneVertex = R"(
uniform mat4 u_view_projection;
out vec3 v_normal;
out vec3 v_world;
out vec4 v_color;
out float v_glow;
vec3 ToLinear(vec3 c) {
    return mix(c / 12.92, pow((c + 0.055) / 1.055, vec3(2.4)), step(0.04045, c));
}
void main() {
    int copy = int(a_copy + 0.5);
    mat4 a_model = InstanceModel(copy);
    vec4 a_tint = InstanceTint(copy);
    float a_glow = InstanceGlowGrey(copy).x;
    float a_grey = InstanceGlowGrey(copy).y;
    // The model is a rotation times a scale, so its inverse transpose is the model divided by
    // the squared scale per axis: no matrix inverse per vertex.
    mat3 linear = mat3(a_model);
    vec3 squared = vec3(dot(linear[0], linear[0]), dot(linear[1], linear[1]),
                        dot(linear[2], linear[2]));
    v_normal = linear * (a_normal / max(squared, vec3(1e-8)));
    vec4 world = a_model * vec4(a_position, 1.0);
    v_world = world.xyz;
    // Material and tint are both sRGB, as artists pick them; the sRGB curve is close to a
    // power law, so converting their product converts each.
    vec4 color = a_color * a_tint;
    color.rgb = mix(color.rgb, vec3(dot(color.rgb, vec3(0.30, 0.59, 0.11))), a_grey);
    v_color = vec4(ToLinear(color.rgb), color.a);
    v_glow = a_glow;
    gl_Position = u_view_projection * world;
}
)";

// Light is added in linear space and encoded to sRGB here, so the picture is the same on a
// desktop framebuffer and a WebGL2 canvas, neither of which is asked to convert.
constexpr const char* kSceneFragment = R"(
in vec3 v_normal;
in vec3 v_world;
in vec4 v_color;
in float v_glow;
uniform vec3 u_to_sun;
uniform vec3 u_sun_color;
uniform vec3 u_sky_ambient;
uniform vec3 u_ground_ambient;
uniform vec3 u_fog_color;
uniform vec2 u_fog_range;
uniform vec3 u_camera_position;
uniform mat4 u_light_matrix;
uniform float u_shadow_texel;
uniform sampler2DShadow u_shadow_map;
out vec4 frag_color;

vec3 ToSrgb(vec3 c) {
    c = clamp(c, 0.0, 1.0);
    return mix(c * 12.92, 1.055 * pow(c, vec3(1.0 / 2.4)) - 0.055, step(0.0031308, c));
}
float SunVisible(vec3 n) {
    // Pushed off the surface by a texel along its normal: no acne on the lit faces.
    vec4 p = u_light_matrix * vec4(v_world + n * (1.5 * u_shadow_texel), 1.0);
    vec3 c = p.xyz / p.w * 0.5 + 0.5;
    if (c.x < 0.0 || c.x > 1.0 || c.y < 0.0 || c.y > 1.0 || c.z > 1.0) return 1.0;
    // Four filtered taps a texel apart: a soft edge about three texels wide.
    float d = 1.0 / float(textureSize(u_shadow_map, 0).x);
    float lit = texture(u_shadow_map, vec3(c.xy + vec2(-d, -d), c.z)) +
                texture(u_shadow_map, vec3(c.xy + vec2(d, -d), c.z)) +
                texture(u_shadow_map, vec3(c.xy + vec2(-d, d), c.z)) +
                texture(u_shadow_map, vec3(c.xy + vec2(d, d), c.z));
    return lit * 0.25;
}
void main() {
    vec3 n = normalize(v_normal);
    vec3 albedo = v_color.rgb;
    float facing = dot(n, u_to_sun);
    float sun = facing > 0.0 ? facing * SunVisible(n) : 0.0;
    vec3 ambient = mix(u_ground_ambient, u_sky_ambient, n.y * 0.5 + 0.5);
    vec3 lit = albedo * (u_sun_color * sun + ambient);
    lit = mix(lit, albedo * 1.2, v_glow);
    float fog = smoothstep(u_fog_range.x, u_fog_range.y, distance(v_world, u_camera_position));
    lit = mix(lit, u_fog_color, fog);
    frag_color = vec4(ToSrgb(lit), v_color.a);
}
)";

// The same slots as the scene's inputs, less the normal and colour that depth has no use for.
constexpr const char* kShadowVertexInputs = R"(
layout(location = 0) in vec3 a_position;
layout(location = 3) in float a_copy;
)";

// Places a corner just as the scene shader does, by InstanceModel of the same copy number; if the
// two differed, shadows would come loose from their casters.
constexpr const char* kShadowVertex = R"(
uniform mat4 u_light_matrix;
void main() {
    gl_Position = u_light_matrix * InstanceModel(int(a_copy + 0.5)) * vec4(a_position, 1.0);
}
)";

// Empty on purpose: the rasteriser writes the depth by itself, and the pass wants no colour.
constexpr const char* kShadowFragment = R"(
void main() {
}
)";

// One triangle over the whole view, at the far plane: the sky shows only where nothing else
// was drawn.
constexpr const char* kSkyVertex = R"(
out vec2 v_ndc;
void main() {
    vec2 corner = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    v_ndc = corner;
    gl_Position = vec4(corner, 1.0, 1.0);
}
)";

constexpr const char* kSkyFragment = R"(
in vec2 v_ndc;
uniform mat4 u_inverse_view_projection;
uniform vec3 u_camera_position;
uniform vec3 u_zenith;
uniform vec3 u_fog_color;
out vec4 frag_color;
vec3 ToSrgb(vec3 c) {
    c = clamp(c, 0.0, 1.0);
    return mix(c * 12.92, 1.055 * pow(c, vec3(1.0 / 2.4)) - 0.055, step(0.0031308, c));
}
void main() {
    vec4 far_point = u_inverse_view_projection * vec4(v_ndc, 1.0, 1.0);
    vec3 direction = normalize(far_point.xyz / far_point.w - u_camera_position);
    float up = clamp(direction.y, 0.0, 1.0);
    frag_color = vec4(ToSrgb(mix(u_fog_color, u_zenith, sqrt(up))), 1.0);
}
)";

// The light of a warm late afternoon. Directions point towards the sun; colours are linear.
const glm::vec3 kToSun = glm::normalize(glm::vec3(-0.50f, 0.62f, -0.60f));
// Above 1 because it is multiplied by the albedo and by how squarely a face meets the sun; ToSrgb
// clamps what still exceeds 1 at the end.
constexpr glm::vec3 kSunColor{1.55f, 1.32f, 1.05f};
constexpr glm::vec3 kSkyAmbient{0.30f, 0.36f, 0.46f};
// Blended with the sky's by the normal's y: a roof facing up takes the sky's light alone, an
// underside this one alone, and a wall half of each.
constexpr glm::vec3 kGroundAmbient{0.24f, 0.20f, 0.13f};
constexpr glm::vec3 kFogColor{0.80f, 0.70f, 0.56f};  // a warm haze, linear
constexpr glm::vec3 kZenith{0.20f, 0.42f, 0.78f};
// The camera stands about 190 from the train, so the haze starts beyond it and only the far
// ground, at the top of the view, fades.
constexpr glm::vec2 kFogRange{240.0f, 650.0f};  ///< camera distance where the haze starts, ends
constexpr int kShadowMapSize = 1024;
constexpr float kShadowReach = 420.0f;  ///< how far from the camera the ground gets shadows
constexpr float kCasterHeight = 30.0f;  ///< tallest caster outside the view that can shade it

/// The scene's name for the model whose "Ballast", "Sleeper" and "Rail" lay the track.
constexpr const char* kTrackModel = "track";
/// Without the track model, each piece is boxes: where a unit box goes in the piece's
/// placement (a size of 0 is no box), in the model's measure: gauge 2, rail tops at 0.42.
struct TrackBox {
    glm::vec3 centre;
    // A rail centred at 0.355 and 0.13 tall ends at 0.355 + 0.065 = 0.42, and centres at -1 and 1
    // make the gauge of 2. BuildTrackLook tells an absent box by its x alone.
    glm::vec3 size;
    glm::vec4 color;
};
constexpr glm::vec4 kRailColor{0.62f, 0.60f, 0.60f, 1.0f};
constexpr glm::vec4 kSleeperColor{0.46f, 0.31f, 0.20f, 1.0f};
constexpr glm::vec4 kBallastColor{0.66f, 0.58f, 0.50f, 1.0f};
/// By TrackPiece::Part: the bed, a sleeper, the pair of rails.
constexpr TrackBox kTrackBoxes[3][2] = {
    {{{0.0f, 0.08f, 0.0f}, {4.2f, 0.16f, 1.0f}, kBallastColor}, {}},
    {{{0.0f, 0.22f, 0.0f}, {3.2f, 0.14f, 0.55f}, kSleeperColor}, {}},
    {{{-1.0f, 0.355f, 0.0f}, {0.16f, 0.13f, 1.0f}, kRailColor},
     {{1.0f, 0.355f, 0.0f}, {0.16f, 0.13f, 1.0f}, kRailColor}},
};
// The grain of culling for the ground: smaller tiles drop more of what is out of view but add
// instances to test and upload.
constexpr float kGroundTile = 100.0f;  ///< world units per ground tile
constexpr int kParticlesPerBurst = 24;
constexpr float kLoopingCycle = 1.1f;  ///< seconds one puff of a looping effect lives
/// A price's height over its plate's radius: a wide plate's radius is a little over half its
/// width, so the price takes about the plate's height.
constexpr float kPlateLabelShare = 0.7f;
// Applied towards the plate's own -x. The price is on the -z face, and for an eye on that side -x
// lies to the right.
constexpr float kPlateLabelShift = 0.8f;  ///< of the price from the plate's centre, model units

glm::mat4 Placement(glm::vec3 position, glm::quat rotation, glm::vec3 size) {
    // Read from the right: scale along the mesh's own axes, then rotate, then move. The scene
    // shader's normals depend on this order, since they need columns that are still at right
    // angles.
    return glm::scale(glm::translate(glm::mat4(1.0f), position) * glm::mat4_cast(rotation), size);
}

/// A stable pseudo-random number in [0, 1) per effect and particle, so a burst keeps its shape.
float Hash01(std::uint64_t seed, int index, int salt) {
    // Unsigned arithmetic wraps, so a large id does no harm. For the 24 particles of a burst index
    // * 131 stays below 3014, less than one salt step of 7919, so no two draws of one effect start
    // from the same input.
    std::uint64_t x = seed * 0x9E3779B97F4A7C15ull + static_cast<std::uint64_t>(index) * 131 +
                      static_cast<std::uint64_t>(salt) * 7919;
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdull;
    x ^= x >> 33;
    // The remainder is at most 9999, so the result ends at 0.9999 and stays below 1.
    return static_cast<float>(x % 10000) / 10000.0f;
}

bool NameHas(const std::string& name, const char* lower, const char* upper) {
    // Two spellings and no more: find minds the case, so a name in capitals throughout does not
    // match.
    return name.find(lower) != std::string::npos || name.find(upper) != std::string::npos;
}

/// Confetti colours for a purchase burst: warm, bright and each piece its own.
glm::vec4 ConfettiColor(float pick) {
    constexpr std::array<glm::vec4, 5> kColors{{{1.00f, 0.80f, 0.18f, 1.0f},
                                                {1.00f, 0.45f, 0.30f, 1.0f},
                                                {0.45f, 0.85f, 0.40f, 1.0f},
                                                {0.35f, 0.70f, 1.00f, 1.0f},
                                                {1.00f, 1.00f, 1.00f, 1.0f}}};
    // 4.999 rather than 5 keeps the index within the five colours even for a pick of exactly 1:
    // 4.999 is cut to 4.
    return kColors[static_cast<std::size_t>(pick * 4.999f)];
}

/// A colour as the looks above it say: flashed towards their colour.
glm::vec4 LookedColor(glm::vec4 color, float flash, glm::vec4 flash_color) {
    // Alpha is mixed along with the rest, so a flash colour with a low alpha also makes the shape
    // more transparent.
    return flash > 0.0f ? glm::mix(color, flash_color, flash) : color;
}

/// A badge's colour under a closed look: its own grey.
glm::vec4 Greyed(glm::vec4 color, float grey) {
    // The scene shader's weights, worked out here because a badge's colour goes to the overlay and
    // does not pass through that shader. Alpha is kept.
    const float luma = 0.30f * color.r + 0.59f * color.g + 0.11f * color.b;
    return glm::mix(color, glm::vec4(luma, luma, luma, color.a), grey);
}

/// The six planes of a view-projection, each as (normal, distance) with the normal inward.
struct Frustum {
    std::array<glm::vec4, 6> planes;

    /// False only when the instance's bounding sphere lies wholly outside one plane.
    bool MayContain(const glm::mat4& model, float mesh_radius) const {
        // The sphere sits on the instance's origin, not on the middle of its mesh, so mesh_radius
        // has to be measured from the mesh's origin.
        const glm::vec3 centre(model[3]);
        // The longest column is the largest scale of the three axes. A mesh of radius 1 scaled by
        // (4, 1, 1) gets a sphere of radius 4: too wide for two axes, but no corner sticks out of
        // it.
        const float scale =
            std::sqrt(std::max({glm::dot(glm::vec3(model[0]), glm::vec3(model[0])),
                                glm::dot(glm::vec3(model[1]), glm::vec3(model[1])),
                                glm::dot(glm::vec3(model[2]), glm::vec3(model[2]))}));
        const float radius = mesh_radius * scale;
        // A sphere beyond a corner of the view can miss being outside any single plane and is then
        // kept. That costs a few clipped triangles; the opposite mistake would make a visible mesh
        // vanish.
        for (const glm::vec4& plane : planes)
            if (glm::dot(glm::vec3(plane), centre) + plane.w < -radius) return false;
        return true;
    }
};

Frustum FrustumOf(const glm::mat4& m) {
    // A point is in view when its clip x lies between -w and w. The lower bound, w + x >= 0, is
    // row3 + row0 applied to the point, and the other five planes follow in the same way. glm
    // stores columns, so a row is gathered across all four of them.
    const glm::vec4 row0(m[0][0], m[1][0], m[2][0], m[3][0]);
    const glm::vec4 row1(m[0][1], m[1][1], m[2][1], m[3][1]);
    const glm::vec4 row2(m[0][2], m[1][2], m[2][2], m[3][2]);
    const glm::vec4 row3(m[0][3], m[1][3], m[2][3], m[3][3]);
    Frustum frustum{{row3 + row0, row3 - row0, row3 + row1, row3 - row1, row3 + row2, row3 - row2}};
    // With a normal of length 1, a plane's result is a distance in world units, which MayContain
    // can compare with a radius.
    for (glm::vec4& plane : frustum.planes)
        plane /= glm::length(glm::vec3(plane));
    return frustum;
}

}  // namespace

// The GL context that made these names must still be current here. A name of 0 was not made and is
// passed over.
SceneRenderer::~SceneRenderer() {
    for (Batch& batch : batches_) {
        if (batch.vao != 0) glDeleteVertexArrays(1, &batch.vao);
        for (const GLuint buffer : {batch.mesh_buffer, batch.triangle_buffer, batch.outline_buffer})
            if (buffer != 0) glDeleteBuffers(1, &buffer);
    }
    if (sky_vao_ != 0) glDeleteVertexArrays(1, &sky_vao_);
}

bool SceneRenderer::Init() {
    const std::string scene_vertex =
        std::string(kSceneVertexInputs) + InstanceUniforms::kShaderBlock + kSceneVertex;
    const std::string shadow_vertex =
        std::string(kShadowVertexInputs) + InstanceUniforms::kShaderBlock + kShadowVertex;
    // The chain stops at the first failure, so nothing after it is set up, and the caller must not
    // draw after a false.
    if (!scene_program_.Build("scene", scene_vertex.c_str(), kSceneFragment) ||
        !shadow_program_.Build("shadow", shadow_vertex.c_str(), kShadowFragment) ||
        !sky_program_.Build("sky", kSkyVertex, kSkyFragment) || !shadow_map_.Init(kShadowMapSize) ||
        !shadow_instances_.Init() || !scene_instances_.Init())
        return false;
    InstanceUniforms::Attach(scene_program_.id());
    InstanceUniforms::Attach(shadow_program_.id());
    glUseProgram(scene_program_.id());
    // A sampler keeps its unit for the life of the program, so it is set once. Unit 0 is where
    // WarmUp and DrawScenePass bind the shadow map. The program has to be in use for the call to
    // reach it.
    glUniform1i(scene_program_.Uniform("u_shadow_map"), 0);
    glUseProgram(0);
    // Without attributes: the sky's corners come from gl_VertexID, but a core profile refuses to
    // draw with no vertex array bound.
    glGenVertexArrays(1, &sky_vao_);
    // Counts the kinds by the last of them, so kGround must stay at the end of the enum. Models
    // are appended after these batches and leave the kinds' indexes alone.
    constexpr int kKinds = static_cast<int>(MeshShape::Kind::kGround) + 1;
    batches_.resize(kKinds);
    for (int kind = 0; kind < kKinds; ++kind) {
        const MeshData mesh = BuildShapeMesh(static_cast<MeshShape::Kind>(kind));
        if (!BuildBatch(batches_[static_cast<std::size_t>(kind)], mesh)) return false;
    }
    return true;
}

bool SceneRenderer::AddModel(const std::string& name, const MeshData& mesh) {
    // A name is taken once: a second model under it is refused and the first stays in use.
    if (models_.count(name) != 0 || mesh.vertices.empty()) return false;
    const std::size_t batch = AddBatch(mesh);
    if (batch == kNoBatch) return false;
    models_[name].body = batch;
    return true;
}

bool SceneRenderer::AddModel(const std::string& name, const ModelMeshes& meshes) {
    if (models_.count(name) != 0) return false;
    ModelLook look;
    // An empty mesh gets no batch, and the look then has nothing to add for it. A failed batch
    // returns before models_ is written, so no half-made model can be found by name.
    if (!meshes.body.vertices.empty() && (look.body = AddBatch(meshes.body)) == kNoBatch)
        return false;
    if (!meshes.tinted.vertices.empty() && (look.tinted = AddBatch(meshes.tinted)) == kNoBatch)
        return false;
    for (const ModelPartMesh& part : meshes.parts) {
        ModelPart moving{AddBatch(part.mesh), part.rest, ModelPart::Role::kMoving, part.node};
        if (moving.batch == kNoBatch) return false;
        // A part with none of these four names stays kMoving: it rests where the model puts it
        // until a Look moves it by its node name.
        if (part.node == "PricePlate") moving.role = ModelPart::Role::kPlate;
        if (part.node == "Ballast") moving.role = ModelPart::Role::kBallast;
        if (part.node == "Sleeper") moving.role = ModelPart::Role::kSleeper;
        if (part.node == "Rail") moving.role = ModelPart::Role::kRail;
        look.parts.push_back(moving);
    }
    // A model with nothing to draw is refused; accepted, it would hide the plain mesh that a shape
    // falls back to when its model is not found.
    if (look.body == kNoBatch && look.tinted == kNoBatch && look.parts.empty()) return false;
    models_[name] = std::move(look);
    return true;
}

void SceneRenderer::AddModelFiles(const std::map<std::string, std::string>& files) {
    for (const auto& [name, path] : files) {
        const ModelFileResult file = ReadModelFile(path);
        if (!file.model) {
            // One unreadable file does not stop the rest from loading.
            LogMessage(file.error);
            continue;
        }
        AddModel(name, SplitModel(*file.model));
    }
}

std::size_t SceneRenderer::AddBatch(const MeshData& mesh) {
    Batch batch;
    if (!BuildBatch(batch, mesh)) return kNoBatch;
    // Growing the vector may move the batches, so looks and tracks keep indexes into it, not
    // pointers or references.
    batches_.push_back(std::move(batch));
    return batches_.size() - 1;
}

// The vertex array remembers which buffer each attribute reads, not what that buffer holds.
// MakeCopies can therefore refill mesh_buffer under the same name later without setting the
// attributes again.
bool SceneRenderer::BuildBatch(Batch& batch, const MeshData& mesh) {
    SharedVertices shared = ShareVertices(mesh);
    batch.mesh = std::move(shared.vertices);
    batch.triangles = std::move(shared.triangles);
    batch.outline = std::move(shared.outline);
    batch.radius = BoundingRadius(mesh);
    glGenVertexArrays(1, &batch.vao);
    glBindVertexArray(batch.vao);
    glGenBuffers(1, &batch.mesh_buffer);
    glBindBuffer(GL_ARRAY_BUFFER, batch.mesh_buffer);
    // With a buffer bound, GL takes the pointer argument as a byte offset into it, hence the cast.
    const auto at = [](std::size_t offset) { return reinterpret_cast<void*>(offset); };
    glEnableVertexAttribArray(kPositionSlot);
    glVertexAttribPointer(kPositionSlot, 3, GL_FLOAT, GL_FALSE, sizeof(CopyVertex),
                          at(offsetof(CopyVertex, vertex) + offsetof(MeshVertex, position)));
    glEnableVertexAttribArray(kNormalSlot);
    glVertexAttribPointer(kNormalSlot, 3, GL_FLOAT, GL_FALSE, sizeof(CopyVertex),
                          at(offsetof(CopyVertex, vertex) + offsetof(MeshVertex, normal)));
    glEnableVertexAttribArray(kColorSlot);
    glVertexAttribPointer(kColorSlot, 4, GL_FLOAT, GL_FALSE, sizeof(CopyVertex),
                          at(offsetof(CopyVertex, vertex) + offsetof(MeshVertex, color)));
    glEnableVertexAttribArray(kCopySlot);
    glVertexAttribPointer(kCopySlot, 1, GL_FLOAT, GL_FALSE, sizeof(CopyVertex),
                          at(offsetof(CopyVertex, copy)));
    glBindVertexArray(0);
    // One copy from the start, so the batch can be drawn at once and the step in DrawBatches' loop
    // is at least 1.
    MakeCopies(batch, 1);
    return glGetError() == GL_NO_ERROR;
}

void SceneRenderer::MakeCopies(Batch& batch, std::size_t wanted) {
    // The buffers grow and do not shrink. A wish for 5 makes 8 copies, or kPerDraw if that is
    // less; later wishes up to that number return at once, as does a wish for 0. Beyond kPerDraw
    // the caller splits the draw.
    wanted = std::min(wanted, InstanceUniforms::kPerDraw);
    if (wanted <= batch.copies) return;
    // Doubled, so a growing crowd remakes the buffer a few times at most.
    batch.copies = std::min(InstanceUniforms::kPerDraw, std::bit_ceil(wanted));
    std::vector<CopyVertex> copies;
    copies.reserve(batch.copies * batch.mesh.size());
    for (std::size_t copy = 0; copy < batch.copies; ++copy)
        for (const MeshVertex& vertex : batch.mesh)
            copies.push_back({vertex, static_cast<float>(copy)});
    glBindBuffer(GL_ARRAY_BUFFER, batch.mesh_buffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(copies.size() * sizeof(CopyVertex)),
                 copies.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // The element buffer binding belongs to the bound vertex array; these are made with none
    // bound, and each draw binds the one its pass reads.
    glBindVertexArray(0);
    // Copy number c of the mesh starts at vertex c * base. In a mesh of 24 vertices, index 5 of
    // copy 2 becomes 5 + 24 * 2 = 53.
    const auto base = static_cast<std::uint32_t>(batch.mesh.size());
    for (auto [buffer, indices] : {std::pair{&batch.triangle_buffer, &batch.triangles},
                                   std::pair{&batch.outline_buffer, &batch.outline}}) {
        std::vector<std::uint32_t> all;
        all.reserve(batch.copies * indices->size());
        // The copies lie one after another, so a draw of n instances reads the first n *
        // indices->size() elements and needs no buffer of its own.
        for (std::size_t copy = 0; copy < batch.copies; ++copy)
            for (const std::uint32_t index : *indices)
                all.push_back(index + base * static_cast<std::uint32_t>(copy));
        if (*buffer == 0) glGenBuffers(1, buffer);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, *buffer);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(all.size() * sizeof(std::uint32_t)), all.data(),
                     GL_STATIC_DRAW);
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

// Overwrites the lists that Gather fills, so it belongs before a Gather and not between Gather and
// Draw.
void SceneRenderer::WarmUp(const DrawTarget& target) {
    // A zero-sized instance of every mesh: the full pipeline is set up, no pixel is touched.
    const Instance nothing{glm::mat4(0.0f), glm::vec4(0.0f)};
    for (Batch& batch : batches_) {
        batch.casters.assign(1, nothing);
        batch.receivers.clear();
    }
    glEnable(GL_DEPTH_TEST);
    shadow_map_.BeginPass();
    glUseProgram(shadow_program_.id());
    // No clip matrix: a zero-sized instance at the origin could lie outside the view and be
    // culled, and its mesh would then not be warmed up.
    DrawBatches(shadow_instances_, nullptr, false);
    glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
    glViewport(target.viewport.x, target.viewport.y, target.viewport.z, target.viewport.w);
    glUseProgram(scene_program_.id());
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, shadow_map_.texture());
    DrawBatches(scene_instances_, nullptr, true);
    glBindTexture(GL_TEXTURE_2D, 0);
    glUseProgram(0);
    glDisable(GL_DEPTH_TEST);
    for (Batch& batch : batches_)
        batch.casters.clear();
}

void SceneRenderer::Gather(const World& world) {
    for (Batch& batch : batches_) {
        // Clearing keeps a vector's memory, so a steady scene gathers without allocating for these
        // lists again.
        batch.casters.clear();
        batch.receivers.clear();
    }
    overlay_sources_.clear();
    // Finished before the objects are walked, because FacingEye reads eye_ while shapes are added.
    // Roots alone are searched: the last one with a camera wins, and with none the eye of the
    // previous Gather stays.
    for (const auto& root : world.roots())
        if (const auto* camera = root->GetComponent<Camera>())
            eye_ = glm::vec3(glm::inverse(camera->ViewMatrix())[3]);
    for (const auto& root : world.roots())
        GatherObject(*root, Motion{});
}

void SceneRenderer::GatherObject(const SceneObject& object, const Motion& inherited) {
    // Returning here also drops the children, so a switched-off object hides its whole subtree.
    if (!object.active_in_hierarchy() || object.destroyed()) return;
    // Worked out before the components are looped over, so a Look affects its object's shapes
    // wherever it stands among them.
    const Motion motion = OwnMotion(object, inherited);
    for (const auto& component : object.components()) {
        const Component* c = component.get();
        if (const auto* shape = dynamic_cast<const MeshShape*>(c)) {
            AddShape(object, *shape, motion);
        } else if (const auto* path = dynamic_cast<const TrackPath*>(c)) {
            AddTrack(*path);
        } else if (const auto* effect = dynamic_cast<const ParticleEffect*>(c)) {
            if (effect->isPlaying())
                AddParticles(object, effect->elapsed(), effect->duration, effect->looping, motion);
        } else if (const auto* look = dynamic_cast<const Look*>(c)) {
            AddLook(object, *look, motion);
        } else if (const auto* sprite = dynamic_cast<const WorldSprite*>(c)) {
            // The label and picture are handed on as pointers into the component, without copying
            // the text for each frame.
            overlay_sources_.push_back(
                {glm::vec3(motion.transform * glm::vec4(object.position(), 1.0f)), sprite->size,
                 &sprite->label, &sprite->picture, glm::vec4(1.0f)});
        }
    }
    // Children get this object's motion, not the inherited one: that is how a Look on a parent
    // carries its descendants along.
    for (std::size_t i = 0; i < object.child_count(); ++i)
        GatherObject(*object.child(i), motion);
}

SceneRenderer::Motion SceneRenderer::OwnMotion(const SceneObject& object,
                                               const Motion& inherited) const {
    const auto* look = object.GetComponent<Look>();
    if (look == nullptr) return inherited;
    Motion motion = inherited;
    // The strongest flash on the way down wins and brings its own colour; on a tie the ancestor's
    // stays.
    if (look->flash > motion.flash) {
        motion.flash = look->flash;
        motion.flash_color = look->flash_color;
    }
    // Grey takes the larger value rather than a sum, so nested looks do not add up past either of
    // them. One look without badges hides those of everything below it.
    motion.grey = std::max(motion.grey, look->grey);
    motion.badges = motion.badges && look->badges;
    // The nearest look that names parts replaces the ancestor's whole set; the two are not merged.
    if (!look->parts.empty()) motion.parts = look;
    // About the object's own origin and in its own axes, then wherever its ancestors moved it.
    const glm::mat4 frame =
        glm::translate(glm::mat4(1.0f), object.position()) * glm::mat4_cast(object.rotation());
    const glm::mat4 local =
        glm::scale(glm::translate(glm::mat4(1.0f), look->offset) * glm::mat4_cast(look->rotation),
                   look->scale);
    // Applied to world positions. For an unrotated object at x = 10 with a scale of 2, a point at
    // x = 11 goes to 1 in the object's frame, to 2 by the scale and back out to 12, so the object
    // grows in place rather than away from the world's origin.
    motion.transform = inherited.transform * frame * local * glm::inverse(frame);
    return motion;
}

void SceneRenderer::AddLook(const SceneObject& object, const Look& look, const Motion& motion) {
    for (const LookMark& mark : look.marks) {
        // A mark's kind is an index into the batches, as a shape's is; one beyond them is passed
        // over.
        const std::size_t batch = static_cast<std::size_t>(mark.kind);
        if (batch >= batches_.size()) continue;
        // The mark's position is used as given, without adding the object's, while the note's
        // offset below is counted from the object. Flat marks go to the receivers: they take
        // shadows but cast none.
        const Instance instance{
            motion.transform * Placement(mark.position, mark.rotation, mark.size), mark.color,
            mark.glow, motion.grey};
        (mark.flat ? batches_[batch].receivers : batches_[batch].casters).push_back(instance);
    }
    // With neither text nor picture there is nothing for the overlay to place.
    if (look.note.empty() && look.picture.empty()) return;
    const glm::vec3 at(motion.transform * glm::vec4(object.position() + look.note_offset, 1.0f));
    overlay_sources_.push_back({at, look.note_size, &look.note,
                                look.picture.empty() ? nullptr : &look.picture, glm::vec4(1.0f)});
}

void SceneRenderer::AddShape(const SceneObject& object, const MeshShape& shape,
                             const Motion& motion) {
    const glm::quat rotation = object.rotation();
    const glm::vec3 centre = object.position() + rotation * shape.offset;
    const glm::vec4 color = LookedColor(shape.color, motion.flash, motion.flash_color);
    const float glow = shape.glows ? 1.0f : 0.0f;
    if (shape.kind == MeshShape::Kind::kGround) {
        // Tiles, so that only the ones in view go to the GL.
        auto& tiles = batches_[static_cast<std::size_t>(MeshShape::Kind::kGround)].receivers;
        // Tiles are laid at the height of the ground's upper face, half its thickness above the
        // centre, and with a height scale of 1.
        const glm::vec3 top = centre + rotation * glm::vec3(0.0f, shape.size.y * 0.5f, 0.0f);
        // A ground 250 wide needs ceil(2.5) = 3 tiles. The floor of 1 gives a tiny or empty ground
        // one tile and keeps the division below from meeting zero.
        const int across = std::max(1, static_cast<int>(std::ceil(shape.size.x / kGroundTile)));
        const int along = std::max(1, static_cast<int>(std::ceil(shape.size.z / kGroundTile)));
        // The ground is shared out evenly instead of cut at 100: three tiles of 83.3 cover a width
        // of 250 exactly, with centres at -83.3, 0 and 83.3.
        const glm::vec2 tile{shape.size.x / across, shape.size.z / along};
        for (int z = 0; z < along; ++z)
            for (int x = 0; x < across; ++x) {
                const glm::vec3 local{
                    (static_cast<float>(x) + 0.5f) * tile.x - shape.size.x * 0.5f, 0.0f,
                    (static_cast<float>(z) + 0.5f) * tile.y - shape.size.z * 0.5f};
                tiles.push_back({motion.transform * Placement(top + rotation * local, rotation,
                                                              {tile.x, 1.0f, tile.y}),
                                 color, glow, motion.grey});
            }
        return;
    }
    if (shape.stand_in && !models_.empty()) return;
    // A name that is not among the models falls through to the plain mesh of the shape's kind.
    if (!shape.model.empty())
        if (auto it = models_.find(shape.model); it != models_.end()) {
            AddModelShape(object, shape, motion, it->second);
            return;
        }
    const std::size_t batch = static_cast<std::size_t>(shape.kind);
    // A shape of size zero has nothing to draw, and its label goes with it.
    if (batch >= batches_.size() || shape.size == glm::vec3(0.0f)) return;
    const Instance instance{motion.transform * Placement(centre, rotation, shape.size), color, glow,
                            motion.grey};
    (shape.casts_shadow ? batches_[batch].casters : batches_[batch].receivers).push_back(instance);
    if (!shape.label.empty() && motion.badges) {
        // The badge floats just above the shape, where the camera looking down can read it.
        const glm::vec3 top = centre + glm::vec3(0.0f, shape.size.y * 0.5f + 0.6f, 0.0f);
        // The width sets the badge's size, with a floor of 1.2 so that a narrow shape's label
        // stays readable. The badge takes the shape's own colour greyed, without the flash.
        overlay_sources_.push_back({glm::vec3(motion.transform * glm::vec4(top, 1.0f)),
                                    std::max(shape.size.x, 1.2f), &shape.label, nullptr,
                                    Greyed(shape.color, motion.grey)});
    }
}

void SceneRenderer::AddModelShape(const SceneObject& object, const MeshShape& shape,
                                  const Motion& motion, const ModelLook& look) {
    // The model has an offset, rotation and scale of its own; the shape's size and offset describe
    // the plain mesh and do not place the model.
    const glm::mat4 base =
        motion.transform * Placement(object.position() + object.rotation() * shape.model_offset,
                                     object.rotation() * shape.model_rotation, shape.model_scale);
    // The model carries its own colours; the shape's colour tints only its "TypeColor".
    const glm::vec4 plain = LookedColor(glm::vec4(1.0f), motion.flash, motion.flash_color);
    const auto add = [&](std::size_t batch, const glm::mat4& placement, glm::vec4 color,
                         float glow = 0.0f) {
        // All pieces of a model share the shape's casts_shadow flag, so wheels and body go to the
        // same kind of list.
        const Instance instance{placement, color, glow, motion.grey};
        (shape.casts_shadow ? batches_[batch].casters : batches_[batch].receivers)
            .push_back(instance);
    };
    if (look.body != kNoBatch) add(look.body, base, plain);
    if (look.tinted != kNoBatch)
        add(look.tinted, base, LookedColor(shape.color, motion.flash, motion.flash_color));
    const ModelPart* plate_part = nullptr;
    glm::mat4 plate_frame(1.0f);  ///< the plate facing the camera, before any shake
    for (const ModelPart& part : look.parts) {
        // Null when no look names parts or when the look leaves this one out; the part then stays
        // at rest.
        const PartLook* part_look =
            motion.parts != nullptr ? motion.parts->FindPart(part.node) : nullptr;
        glm::mat4 turn(1.0f);
        glm::vec4 color = plain;
        float glow = 0.0f;
        if (part.role == ModelPart::Role::kPlate) {
            // A price plate turns about its upright so that its price faces the camera.
            turn = FacingEye(base * part.rest);
            // Remembered for the label, which is placed after the loop. If a model had several
            // plates, the last would carry the price.
            plate_part = &part;
            plate_frame = base * part.rest * turn;
        }
        if (part_look != nullptr) {
            // The price keeps to the plate's swell, not to its shake.
            if (&part == plate_part) plate_frame = glm::scale(plate_frame, part_look->scale);
            // The scale acts first, then the part's own turn, then the turn to the camera. The
            // rest matrix comes after them in the product below, so a wheel spins about its own
            // hub and not about the model's origin.
            turn = glm::scale(turn * glm::mat4_cast(part_look->turn), part_look->scale);
            glow = part_look->glow;
            // Dark replaces the colour before the flash is mixed in, so a dark part can still
            // flash.
            if (part_look->dark) color = glm::vec4(0.25f, 0.25f, 0.25f, 1.0f);
            color = LookedColor(color, part_look->flash, motion.parts->flash_color);
        }
        add(part.batch, base * part.rest * turn, color, glow);
    }
    if (!shape.label.empty() && motion.badges) {
        // On the model's plate where it has one, as tall as the plate, so the price fits on it;
        // over the stand-in's top otherwise.
        glm::vec3 anchor(
            motion.transform *
            glm::vec4(object.position() + glm::vec3(0.0f, shape.size.y + 0.6f, 0.0f), 1.0f));
        // Used when there is no plate: the label floats 0.6 above the shape's height and is sized
        // by its width.
        float size = std::max(shape.size.x, 1.2f);
        if (plate_part != nullptr) {
            // Right of the coin at the plate's left, as the camera sees its face.
            anchor = glm::vec3(plate_frame * glm::vec4(-kPlateLabelShift, 0.0f, 0.0f, 1.0f));
            // The batch's radius is in the mesh's units, and the length of the frame's y column is
            // the plate's vertical scale in the world. A radius of 1.5 at a scale of 2 gives 0.7 *
            // 1.5 * 2 = 2.1.
            size = kPlateLabelShare * batches_[plate_part->batch].radius *
                   glm::length(glm::vec3(plate_frame[1]));
        }
        overlay_sources_.push_back({anchor, size, &shape.label, nullptr,
                                    Greyed(shape.color, motion.grey), plate_part != nullptr});
    }
}

glm::mat4 SceneRenderer::FacingEye(const glm::mat4& placement) const {
    // A price plate turns about its upright so that its priced -z face looks at the camera.
    const glm::vec3 to_eye = glm::inverse(glm::mat3(placement)) * (eye_ - glm::vec3(placement[3]));
    // An eye straight above or below gives no direction around the upright, so the plate keeps its
    // rest.
    if (to_eye.x * to_eye.x + to_eye.z * to_eye.z < 1e-6f) return glm::mat4(1.0f);
    // In the plate's own axes, an eye towards -z gives atan2(0, 1) = 0 and no turn; an eye towards
    // -x gives a quarter turn, which swings the -z face round to -x.
    return glm::rotate(glm::mat4(1.0f), std::atan2(-to_eye.x, -to_eye.z), {0.0f, 1.0f, 0.0f});
}

void SceneRenderer::BuildTrackLook(const TrackPath& path, TrackLook& look) const {
    look.casters.clear();
    look.receivers.clear();
    // Together with the length this is what AddTrack compares to decide whether the pieces are
    // still good.
    look.sample_count = path.samples().size();
    look.length = path.length();
    // The track model's pieces where the scene names one; plain boxes of the same measure else.
    const ModelPart* model_parts[3] = {nullptr, nullptr, nullptr};
    // The batch indexes found here are kept with the track, so the track model must be added
    // before the first Gather that meets the path; one added later would wait for the path to
    // change.
    if (const auto it = models_.find(kTrackModel); it != models_.end())
        for (const ModelPart& part : it->second.parts)
            if (part.role == ModelPart::Role::kBallast || part.role == ModelPart::Role::kSleeper ||
                part.role == ModelPart::Role::kRail)
                model_parts[static_cast<int>(part.role) -
                            static_cast<int>(ModelPart::Role::kBallast)] = &part;
    const std::size_t box = static_cast<std::size_t>(MeshShape::Kind::kBox);
    for (const TrackPiece& piece : LayTrack(path)) {
        // Picks both the model's part and the row of kTrackBoxes. The roles from kBallast on and
        // TrackPiece::Part must therefore list bed, sleeper and rail in the same order.
        const int index = static_cast<int>(piece.part);
        // The bed lies flat on the ground, so it takes shadows but casts none; sleepers and rails
        // do both.
        auto& target = piece.part == TrackPiece::Part::kBallast ? look.receivers : look.casters;
        if (const ModelPart* part = model_parts[index]) {
            target.push_back({part->batch, {piece.placement * part->rest, glm::vec4(1.0f), 0.0f}});
            continue;
        }
        for (const TrackBox& shape : kTrackBoxes[index])
            if (shape.size.x > 0.0f)
                target.push_back(
                    {box,
                     {piece.placement * Placement(shape.centre, glm::quat(1, 0, 0, 0), shape.size),
                      shape.color, 0.0f}});
    }
}

void SceneRenderer::AddTrack(const TrackPath& path) {
    // The first sight of a path makes an empty entry, which the comparison below then finds out of
    // date.
    TrackLook& look = tracks_[&path];
    // The path is static while the game runs; rebuild only when its points were replaced.
    if (look.sample_count != path.samples().size() || look.length != path.length())
        BuildTrackLook(path, look);
    // The pieces are laid once but copied into the batches at every Gather, which emptied them.
    for (const TrackInstance& piece : look.casters)
        batches_[piece.batch].casters.push_back(piece.instance);
    for (const TrackInstance& piece : look.receivers)
        batches_[piece.batch].receivers.push_back(piece.instance);
}

void SceneRenderer::AddParticles(const SceneObject& object, float elapsed, float duration,
                                 bool looping, const Motion& motion) {
    const glm::vec3 origin = glm::vec3(motion.transform * glm::vec4(object.position(), 1.0f));
    const std::string& name = object.name();
    const bool money = NameHas(name, "money", "Money");
    // The name decides before the loop flag: a looping effect with money in its name still throws
    // coins, not steam.
    const bool steam = looping && !money;
    auto& spheres = batches_[static_cast<std::size_t>(MeshShape::Kind::kSphere)].casters;
    auto& boxes = batches_[static_cast<std::size_t>(MeshShape::Kind::kBox)].casters;
    // No particle has a state of its own. Its place, size and turn follow from the object's id,
    // its number and the elapsed time, so nothing is stored or stepped between frames.
    for (int i = 0; i < kParticlesPerBurst; ++i) {
        const float r1 = Hash01(object.id(), i, 1);
        const float r2 = Hash01(object.id(), i, 2);
        const float r3 = Hash01(object.id(), i, 3);
        if (steam) {
            // Puffs staggered along the cycle: each rises, swells and drifts, then thins away.
            const float t =
                std::fmod(elapsed + kLoopingCycle * i / kParticlesPerBurst, kLoopingCycle) /
                kLoopingCycle;
            // The distance covered over one whole cycle: 6 to 8 up and at most 1 to either side.
            // The offset by i spreads the puffs out, so at time 0 number 12 of 24 is already at t
            // = 0.5.
            const glm::vec3 drift{(r1 - 0.5f) * 2.0f, 6.0f + 2.0f * r2, (r3 - 0.5f) * 2.0f};
            // Grows until t = 0.8, where it is 2.66, then the second factor falls from 1 to 0:
            // about 1.44 at t = 0.9 and nothing at 1. The puff is thus gone when it jumps back to
            // the start.
            const float size = (0.9f + 2.2f * t) * (t > 0.8f ? (1.0f - t) / 0.2f : 1.0f);
            const float shade = 0.96f - 0.12f * t;
            spheres.push_back(
                {Placement(origin + drift * t, glm::quat(1, 0, 0, 0), glm::vec3(size)),
                 {shade, shade, shade + 0.02f, 1.0f},
                 0.0f});
            continue;
        }
        // A burst: confetti thrown up and out, tumbling, falling back as it ends.
        const float life = std::max(duration, 0.05f);
        // Held at 1, so an effect that outlasts its duration keeps its pieces where they landed.
        const float t = std::min(elapsed / life, 1.0f);
        const float angle = r1 * 6.2831853f;
        const float spread = 4.0f + 6.0f * r2;
        const glm::vec3 velocity{std::cos(angle) * spread, 10.0f + 8.0f * r3,
                                 std::sin(angle) * spread};
        // The slowest piece rises at 10: it peaks about 3.8 above the origin near t = 0.36 and
        // ends at 2 + 10 - 14 = -2. The time here is a share of the duration, so a longer burst
        // takes the same path more slowly.
        const glm::vec3 position =
            origin + glm::vec3(0.0f, 2.0f, 0.0f) + velocity * t - glm::vec3(0, 14.0f * t * t, 0);
        // Shrinks from 2.2 to 0.2, slowly at first: still 1.7 half way.
        const float size = 2.0f * (1.0f - t * t) + 0.2f;
        // The axis has a fixed y of 1, so its length cannot be zero when it is normalised.
        const glm::quat tumble =
            glm::angleAxis(t * 12.0f + r1 * 6.0f, glm::normalize(glm::vec3(r2, 1.0f, r3)));
        const glm::vec4 color = money ? glm::vec4(1.0f, 0.82f, 0.18f, 1.0f) : ConfettiColor(r3);
        boxes.push_back({Placement(position, tumble, {size, size * 0.3f, size}), color, 0.5f});
    }
}

void SceneRenderer::Draw(const Camera& camera, float aspect, const DrawTarget& target,
                         std::vector<OverlayItem>* overlay, bool shadows_may_wait) {
    const glm::mat4 view = camera.ViewMatrix();
    const glm::mat4 view_projection = camera.ProjectionMatrix(aspect) * view;
    const glm::vec3 camera_position = glm::vec3(glm::inverse(view)[3]);

    // A caller that allows waiting gets a new shadow map every second frame, because one skipped
    // frame forces the next to renew. A change of camera renews at once, as the map was fitted to
    // the other camera's view.
    const bool renew_shadows = !shadows_may_wait || shadows_waited_ || shadow_camera_ != &camera;
    if (renew_shadows) {
        shadow_map_.Fit(view_projection, camera_position, kToSun, kShadowReach, kCasterHeight);
        DrawShadowPass(shadow_map_.light_matrix());
        shadow_camera_ = &camera;
    }
    shadows_waited_ = !renew_shadows;
    // Bound after the shadow pass, which draws into its own framebuffer with its own viewport.
    glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
    glViewport(target.viewport.x, target.viewport.y, target.viewport.z, target.viewport.w);
    DrawScenePass(camera, view_projection);
    DrawSky(camera, view_projection);

    // Only the overlay is left from here, so a caller without a painter pays nothing for it.
    if (overlay == nullptr) return;
    overlay->clear();
    const glm::vec3 up = camera.up();
    for (const OverlaySource& source : overlay_sources_) {
        const glm::vec4 clip = view_projection * glm::vec4(source.position, 1.0f);
        // A point behind the camera has a w of zero or less, and dividing by it would mirror it
        // into the view.
        if (clip.w <= 0.0f) continue;
        // A second point, one label's height up along the camera, shows how tall the label looks
        // at this depth.
        const glm::vec4 clip_top =
            view_projection * glm::vec4(source.position + up * source.world_size, 1.0f);
        const glm::vec2 ndc = glm::vec2(clip) / clip.w;
        // A little past the edge at 1, so a label whose middle has just left the view still shows
        // the part that reaches in.
        if (std::abs(ndc.x) > 1.2f || std::abs(ndc.y) > 1.2f) continue;
        const float top_y = clip_top.w > 0.0f ? clip_top.y / clip_top.w : ndc.y;
        // From -1..1 with y up to 0..1 with y down: ndc (0, 0.5) lands at (0.5, 0.25). A top at
        // 0.7 then makes the height 0.2 * 0.5 = 0.1 of the view.
        overlay->push_back({{(ndc.x + 1.0f) * 0.5f, (1.0f - ndc.y) * 0.5f},
                            std::abs(top_y - ndc.y) * 0.5f,
                            source.text,
                            source.picture,
                            source.color,
                            source.on_plate});
    }
}

void SceneRenderer::DrawShadowPass(const glm::mat4& light_matrix) {
    shadow_map_.BeginPass();
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glDisable(GL_BLEND);
    // Moves the stored depth a little away from the sun, so a lit face does not shade itself
    // through rounding. It is switched off again below because the scene pass does not touch it.
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 3.0f);
    glUseProgram(shadow_program_.id());
    glUniformMatrix4fv(shadow_program_.Uniform("u_light_matrix"), 1, GL_FALSE,
                       glm::value_ptr(light_matrix));
    // Receivers are left out of this pass, and the light's own matrix does the culling, so a
    // caster outside the camera's view is kept if the light's volume reaches it.
    DrawBatches(shadow_instances_, &light_matrix, false);
    glDisable(GL_POLYGON_OFFSET_FILL);
}

// Sets the tests, culling and blending it needs, but clears nothing: the target must arrive with
// its colour and depth already cleared.
void SceneRenderer::DrawScenePass(const Camera& camera, const glm::mat4& view_projection) {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    const GLuint program = scene_program_.id();
    glUseProgram(program);
    glUniformMatrix4fv(scene_program_.Uniform("u_view_projection"), 1, GL_FALSE,
                       glm::value_ptr(view_projection));
    // Read from the shadow map itself, so in a frame that skipped the shadow pass the old map is
    // still looked up with the matrix it was drawn with.
    glUniformMatrix4fv(scene_program_.Uniform("u_light_matrix"), 1, GL_FALSE,
                       glm::value_ptr(shadow_map_.light_matrix()));
    glUniform1f(scene_program_.Uniform("u_shadow_texel"), shadow_map_.texel_world());
    glUniform3fv(scene_program_.Uniform("u_to_sun"), 1, glm::value_ptr(kToSun));
    glUniform3fv(scene_program_.Uniform("u_sun_color"), 1, glm::value_ptr(kSunColor));
    glUniform3fv(scene_program_.Uniform("u_sky_ambient"), 1, glm::value_ptr(kSkyAmbient));
    glUniform3fv(scene_program_.Uniform("u_ground_ambient"), 1, glm::value_ptr(kGroundAmbient));
    glUniform3fv(scene_program_.Uniform("u_fog_color"), 1, glm::value_ptr(kFogColor));
    glUniform2fv(scene_program_.Uniform("u_fog_range"), 1, glm::value_ptr(kFogRange));
    const glm::vec3 eye = glm::vec3(glm::inverse(camera.ViewMatrix())[3]);
    glUniform3fv(scene_program_.Uniform("u_camera_position"), 1, glm::value_ptr(eye));
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, shadow_map_.texture());
    DrawBatches(scene_instances_, &view_projection, true);
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindVertexArray(0);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
}

void SceneRenderer::DrawSky(const Camera& camera, const glm::mat4& view_projection) {
    // The sky's triangle has depth 1, just what a cleared buffer holds, and GL_LESS would reject
    // it. This pass must follow DrawScenePass, which leaves the depth test on.
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glUseProgram(sky_program_.id());
    glUniformMatrix4fv(sky_program_.Uniform("u_inverse_view_projection"), 1, GL_FALSE,
                       glm::value_ptr(glm::inverse(view_projection)));
    const glm::vec3 eye = glm::vec3(glm::inverse(camera.ViewMatrix())[3]);
    glUniform3fv(sky_program_.Uniform("u_camera_position"), 1, glm::value_ptr(eye));
    glUniform3fv(sky_program_.Uniform("u_zenith"), 1, glm::value_ptr(kZenith));
    glUniform3fv(sky_program_.Uniform("u_fog_color"), 1, glm::value_ptr(kFogColor));
    glBindVertexArray(sky_vao_);
    // The corners come out at (-1, -1), (3, -1) and (-1, 3): one triangle that covers the whole
    // view, with no seam across it.
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    // Depth writes must be on again before the next frame, since glClear leaves the depth alone
    // while they are off.
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
    glDisable(GL_DEPTH_TEST);
    glUseProgram(0);
}

void SceneRenderer::DrawBatches(InstanceUniforms& uniforms, const glm::mat4* clip, bool receivers) {
    const std::optional<Frustum> frustum =
        clip != nullptr ? std::optional(FrustumOf(*clip)) : std::nullopt;
    // Only what the pass can see goes to the GL: the software renderers shade every vertex
    // they are given before they clip anything. The pass's instances go up in one upload.
    uniforms.Clear();
    draws_.clear();
    for (std::size_t index = 0; index < batches_.size(); ++index) {
        // A reference is good here because no batch is added during the loop; MakeCopies changes
        // this one in place.
        Batch& batch = batches_[index];
        visible_.clear();
        for (const auto* list : {&batch.casters, &batch.receivers}) {
            if (list == &batch.receivers && !receivers) continue;
            for (const Instance& instance : *list)
                if (!frustum || frustum->MayContain(instance.model, batch.radius))
                    visible_.push_back(instance);
        }
        // Comes before the split below, which cuts by the number of copies the buffers hold now.
        MakeCopies(batch, visible_.size());
        // If the buffers held 256 copies, 600 visible instances would make draws of 256, 256 and
        // 88. A batch with nothing in view makes none.
        for (std::size_t first = 0; first < visible_.size(); first += batch.copies) {
            const std::size_t count = std::min(batch.copies, visible_.size() - first);
            draws_.push_back({index, uniforms.Add(visible_.data() + first, count), count});
        }
    }
    // Everything is added before this and drawn after it, so each draw just points the block at
    // its own stretch.
    uniforms.Upload();
    for (const PassDraw& draw : draws_) {
        const Batch& batch = batches_[draw.batch];
        // The copies count from 0 in each draw, so the block has to begin at this draw's first
        // instance.
        uniforms.Bind(draw.start);
        glBindVertexArray(batch.vao);
        // The sun's pass reads positions alone: corners at one place are one there.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER,
                     receivers ? batch.triangle_buffer : batch.outline_buffer);
        // Has to match the element buffer chosen above: the outline may have a different number of
        // indices.
        const std::size_t per_copy = receivers ? batch.triangles.size() : batch.outline.size();
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(per_copy * draw.count), GL_UNSIGNED_INT,
                       nullptr);
    }
    glBindVertexArray(0);
}

std::size_t SceneRenderer::instance_count() const {
    std::size_t total = 0;
    // Counts what was gathered, before culling, and a caster once although both passes may draw
    // it.
    for (const Batch& batch : batches_)
        total += batch.casters.size() + batch.receivers.size();
    return total;
}

}  // namespace loopline
