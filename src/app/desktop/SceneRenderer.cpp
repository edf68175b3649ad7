/*
 * Draws the world as instanced primitives, with one batch per mesh kind. Gather walks the scene
 * once and turns shapes, tracks and particles into instances, and labels and sprites into overlay
 * sources. Draw then culls those lists for one camera, uploads what is left and projects the
 * overlay sources to screen positions, so several cameras can draw from one Gather. Init has to
 * succeed before WarmUp or Draw, with the GL context current throughout.
 */
#include "app/desktop/SceneRenderer.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <iostream>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "app/desktop/ShapeMeshes.h"
#include "platform/Animator.h"
#include "platform/Camera.h"
#include "platform/ParticleEffect.h"
#include "platform/SceneObject.h"
#include "platform/TrackPath.h"
#include "platform/World.h"
#include "platform/WorldSprite.h"

namespace loopline {

namespace {

// The mat4 a_model fills locations 2 to 5, one per column, which is why a_color sits at 6. Init
// sets up the same numbers, so change both together.
constexpr const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in mat4 a_model;
layout(location = 6) in vec4 a_color;
uniform mat4 u_view_projection;
out vec3 v_normal;
out vec4 v_color;
void main() {
    // The model is a rotation times a scale, so its inverse transpose is the model divided by
    // the squared scale per axis: no matrix inverse per vertex.
    mat3 linear = mat3(a_model);
    vec3 squared = vec3(dot(linear[0], linear[0]), dot(linear[1], linear[1]),
                        dot(linear[2], linear[2]));
    v_normal = linear * (a_normal / max(squared, vec3(1e-8)));
    v_color = a_color;
    gl_Position = u_view_projection * a_model * vec4(a_position, 1.0);
}
)";

// A face turned away from the light keeps 0.45 of its colour and one facing it gets 0.45 + 0.55 =
// 1.0. The normal is normalized here because scaling and interpolation change its length.
constexpr const char* kFragmentShader = R"(#version 330 core
in vec3 v_normal;
in vec4 v_color;
uniform vec3 u_light;
out vec4 frag_color;
void main() {
    float diffuse = max(dot(normalize(v_normal), u_light), 0.0);
    frag_color = vec4(v_color.rgb * (0.45 + 0.55 * diffuse), v_color.a);
}
)";

constexpr glm::vec4 kRailColor{0.55f, 0.56f, 0.62f, 1.0f};
constexpr glm::vec4 kSleeperColor{0.42f, 0.29f, 0.18f, 1.0f};
constexpr float kRailGauge = 1.5f;
constexpr float kRailPiece = 2.5f;       ///< path units per rail box
constexpr float kSleeperSpacing = 1.6f;  ///< path units between sleepers
constexpr int kParticlesPerBurst = 10;
constexpr float kLoopingCycle = 0.8f;  ///< seconds one puff of a looping effect lives

// Returns 0 after printing the log if compiling fails, which Init takes as its signal to stop.
GLuint CompileShader(GLenum type, const char* source) {
    const GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        char log[1024] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        std::cerr << "loopline: shader does not compile: " << log << "\n";
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// Scales first, then rotates, then moves. The first three columns are therefore the turned axes
// times the size, a form that both the vertex shader's normal and Frustum::MayContain rely on; a
// shear would break them.
glm::mat4 Placement(glm::vec3 position, glm::quat rotation, glm::vec3 size) {
    return glm::scale(glm::translate(glm::mat4(1.0f), position) * glm::mat4_cast(rotation), size);
}

/// A stable pseudo-random number in [0, 1) per effect and particle, so a burst keeps its shape.
float Hash01(std::uint64_t seed, int index, int salt) {
    // The unsigned arithmetic wraps by definition, so equal inputs give equal results. The salt
    // separates the numbers drawn for one particle, and the remainder makes the largest result
    // 0.9999.
    std::uint64_t x = seed * 0x9E3779B97F4A7C15ull + static_cast<std::uint64_t>(index) * 131 +
                      static_cast<std::uint64_t>(salt) * 7919;
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdull;
    x ^= x >> 33;
    return static_cast<float>(x % 10000) / 10000.0f;
}

glm::vec4 ParticleColor(const std::string& name) {
    // The first match wins, so a name holding both "Money" and "Upgrade" gets the gold colour.
    if (name.find("Money") != std::string::npos || name.find("money") != std::string::npos)
        return {1.0f, 0.84f, 0.2f, 1.0f};
    if (name.find("Upgrade") != std::string::npos || name.find("upgrade") != std::string::npos)
        return {0.55f, 0.95f, 0.45f, 1.0f};
    return {0.93f, 0.93f, 0.96f, 1.0f};  // steam and everything else
}

/// How an object's animator flags bend its shape: a raised barrier, thrown points, a rocking
/// wagon, a purchase point shaking its head. The logic never reads this back.
glm::quat AnimatedTurn(const SceneObject& object, float now) {
    const auto* animator = object.GetComponent<Animator>();
    if (animator == nullptr || !animator->enabled) return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    // The flags are tested in order of priority: Open hides Move, and Move hides Active.
    if (animator->GetBool("Open"))
        return glm::angleAxis(glm::radians(75.0f), glm::vec3(0.0f, 0.0f, 1.0f));
    // Rocks 1.5 degrees to either side, one full swing taking 2 * pi / 9, about 0.7 seconds.
    if (animator->GetBool("Move"))
        return glm::angleAxis(glm::radians(1.5f * std::sin(now * 9.0f)), glm::vec3(0, 0, 1));
    // Active has two looks, chosen by the object's name: a fixed 8 degree turn for points, and a
    // quick 10 degree shake about four times a second for other objects.
    if (animator->GetBool("Active")) {
        const std::string& name = object.name();
        if (name.find("Strelka") != std::string::npos || name.find("Points") != std::string::npos)
            return glm::angleAxis(glm::radians(8.0f), glm::vec3(0.0f, 1.0f, 0.0f));
        return glm::angleAxis(glm::radians(10.0f * std::sin(now * 25.0f)), glm::vec3(0, 1, 0));
    }
    return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
}

/// The six planes of a view-projection, each as (normal, distance) with the normal inward.
struct Frustum {
    std::array<glm::vec4, 6> planes;

    /// False only when the instance's bounding sphere lies wholly outside one plane.
    bool MayContain(const glm::mat4& model) const {
        // Column 3 of the model is its translation, which is the instance's centre because the
        // meshes are centred on the origin.
        const glm::vec3 centre(model[3]);
        const glm::vec3 a(model[0]), b(model[1]), c(model[2]);
        // Every primitive fits in the unit cube, so half the scaled cube's diagonal bounds it.
        const float radius = 0.5f * std::sqrt(glm::dot(a, a) + glm::dot(b, b) + glm::dot(c, c));
        // The test errs towards keeping: a sphere near a corner can be outside the frustum yet not
        // wholly outside any single plane. An unscaled unit cube has a radius of about 0.866, so
        // it is dropped once its centre is further than that beyond a plane.
        for (const glm::vec4& plane : planes)
            if (glm::dot(glm::vec3(plane), centre) + plane.w < -radius) return false;
        return true;
    }
};

// A point is inside the clip volume when -w <= x <= w, and likewise for y and z. Each inequality
// becomes the sum or difference of two matrix rows; for example x >= -w gives row3 + row0. glm
// stores columns, so the rows are picked out by hand.
Frustum FrustumOf(const glm::mat4& m) {
    const glm::vec4 row0(m[0][0], m[1][0], m[2][0], m[3][0]);
    const glm::vec4 row1(m[0][1], m[1][1], m[2][1], m[3][1]);
    const glm::vec4 row2(m[0][2], m[1][2], m[2][2], m[3][2]);
    const glm::vec4 row3(m[0][3], m[1][3], m[2][3], m[3][3]);
    Frustum frustum{{row3 + row0, row3 - row0, row3 + row1, row3 - row1, row3 + row2, row3 - row2}};
    // Dividing by the normal's length makes the plane equation yield a distance in world units,
    // which MayContain compares with a radius.
    for (glm::vec4& plane : frustum.planes)
        plane /= glm::length(glm::vec3(plane));
    return frustum;
}

}  // namespace

SceneRenderer::~SceneRenderer() {
    for (Batch& batch : batches_) {
        if (batch.vao != 0) glDeleteVertexArrays(1, &batch.vao);
        if (batch.mesh_buffer != 0) glDeleteBuffers(1, &batch.mesh_buffer);
        if (batch.instance_buffer != 0) glDeleteBuffers(1, &batch.instance_buffer);
    }
    if (program_ != 0) glDeleteProgram(program_);
}

bool SceneRenderer::Init() {
    const GLuint vertex = CompileShader(GL_VERTEX_SHADER, kVertexShader);
    const GLuint fragment = CompileShader(GL_FRAGMENT_SHADER, kFragmentShader);
    if (vertex == 0 || fragment == 0) return false;
    program_ = glCreateProgram();
    glAttachShader(program_, vertex);
    glAttachShader(program_, fragment);
    glLinkProgram(program_);
    // The shaders are still attached, so GL only marks them here and frees them together with the
    // program.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint ok = GL_FALSE;
    glGetProgramiv(program_, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        std::cerr << "loopline: shader program does not link\n";
        return false;
    }
    view_projection_location_ = glGetUniformLocation(program_, "u_view_projection");
    light_location_ = glGetUniformLocation(program_, "u_light");

    // The batch index is the numeric value of MeshShape::Kind; AddShape, AddTrack and AddParticles
    // index batches_ in the same way.
    for (std::size_t kind = 0; kind < kKinds; ++kind) {
        Batch& batch = batches_[kind];
        const std::vector<ShapeVertex> mesh = BuildShapeMesh(static_cast<MeshShape::Kind>(kind));
        batch.vertex_count = static_cast<GLsizei>(mesh.size());
        glGenVertexArrays(1, &batch.vao);
        glBindVertexArray(batch.vao);
        glGenBuffers(1, &batch.mesh_buffer);
        glBindBuffer(GL_ARRAY_BUFFER, batch.mesh_buffer);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.size() * sizeof(ShapeVertex)),
                     mesh.data(), GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(ShapeVertex),
                              reinterpret_cast<void*>(offsetof(ShapeVertex, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(ShapeVertex),
                              reinterpret_cast<void*>(offsetof(ShapeVertex, normal)));
        glGenBuffers(1, &batch.instance_buffer);
        // glVertexAttribPointer records the buffer bound at the time of the call. Attributes 0 and
        // 1 are set while the mesh buffer is bound, and 2 to 6 must come after this bind.
        glBindBuffer(GL_ARRAY_BUFFER, batch.instance_buffer);
        for (int column = 0; column < 4; ++column) {
            const GLuint location = 2 + static_cast<GLuint>(column);
            glEnableVertexAttribArray(location);
            glVertexAttribPointer(
                location, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                reinterpret_cast<void*>(offsetof(Instance, model) + sizeof(glm::vec4) * column));
            // A divisor of 1 advances the attribute once per instance instead of once per vertex.
            glVertexAttribDivisor(location, 1);
        }
        glEnableVertexAttribArray(6);
        glVertexAttribPointer(6, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                              reinterpret_cast<void*>(offsetof(Instance, color)));
        glVertexAttribDivisor(6, 1);
    }
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return true;
}

// Runs each batch through one real draw ahead of time, which also gives each instance buffer its
// first storage: 1 + 0 + 64 = 65 instances if it had none.
void SceneRenderer::WarmUp() {
    // A zero-sized instance: the full pipeline is set up, no pixel is touched.
    visible_.assign(1, Instance{glm::mat4(0.0f), glm::vec4(0.0f)});
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(program_);
    for (Batch& batch : batches_)
        UploadAndDraw(batch, visible_);
    glBindVertexArray(0);
    glUseProgram(0);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    visible_.clear();
}

// Rebuilds the lists from scratch; clear() keeps the vectors' memory for the next frame. The
// overlay sources point at labels and pictures inside the components, so Draw must run before
// those objects are changed or destroyed.
void SceneRenderer::Gather(const World& world) {
    for (Batch& batch : batches_)
        batch.instances.clear();
    overlay_sources_.clear();
    now_ = static_cast<float>(world.clock().seconds());
    for (const auto& root : world.roots())
        GatherObject(*root);
}

void SceneRenderer::GatherObject(const SceneObject& object) {
    // Returning here also skips the children, so an inactive or destroyed object hides its whole
    // subtree.
    if (!object.active_in_hierarchy() || object.destroyed()) return;
    for (const auto& component : object.components()) {
        const Component* c = component.get();
        if (const auto* shape = dynamic_cast<const MeshShape*>(c)) {
            AddShape(object, *shape);
        } else if (const auto* path = dynamic_cast<const TrackPath*>(c)) {
            AddTrack(*path);
        } else if (const auto* effect = dynamic_cast<const ParticleEffect*>(c)) {
            if (effect->isPlaying())
                AddParticles(object, effect->elapsed(), effect->duration, effect->looping);
        } else if (const auto* sprite = dynamic_cast<const WorldSprite*>(c)) {
            overlay_sources_.push_back(
                {object.position(), sprite->size, &sprite->label, &sprite->picture});
        }
    }
    for (std::size_t i = 0; i < object.child_count(); ++i)
        GatherObject(*object.child(i));
}

void SceneRenderer::AddShape(const SceneObject& object, const MeshShape& shape) {
    // The animated turn is multiplied on the right, so it acts in the object's own axes. The
    // offset is turned with it, which swings a shape about the object's origin, like a barrier on
    // its hinge, rather than about its own centre.
    const glm::quat rotation = object.rotation() * AnimatedTurn(object, now_);
    const glm::vec3 centre = object.position() + rotation * shape.offset;
    const auto kind = static_cast<std::size_t>(shape.kind);
    if (kind >= kKinds) return;
    batches_[kind].instances.push_back({Placement(centre, rotation, shape.size), shape.color});
    if (!shape.label.empty()) {
        // The digit floats just above the figure, where the camera looking down can read it.
        const glm::vec3 top = centre + glm::vec3(0.0f, shape.size.y * 0.5f + 0.6f, 0.0f);
        // The width has a floor of 1.2 so that labels on thin shapes stay readable. The null
        // picture marks the item as text only.
        overlay_sources_.push_back({top, std::max(shape.size.x, 1.2f), &shape.label, nullptr});
    }
}

// Turns a path into rail and sleeper boxes that AddTrack can copy each frame. The sample count and
// length are stored before the early return, so an empty path also counts as built and is not
// redone each time.
void SceneRenderer::BuildTrackLook(const TrackPath& path, TrackLook& look) {
    look.boxes.clear();
    look.sample_count = path.samples().size();
    look.length = path.length();
    if (look.length <= 0.0f) return;
    for (float d = 0.0f; d < look.length; d += kRailPiece) {
        // The last piece is cut to what remains: a length of 6 gives pieces of 2.5, 2.5 and 1.
        // Each box spans the chord between its two ends and takes its direction from the middle of
        // the piece.
        const float piece = std::min(kRailPiece, look.length - d);
        const glm::vec3 a = path.PointAtDistance(d);
        const glm::vec3 b = path.PointAtDistance(d + piece);
        const glm::quat rotation = path.RotationAtDistance(d + piece * 0.5f);
        const glm::vec3 right = rotation * glm::vec3(1.0f, 0.0f, 0.0f);
        const glm::vec3 middle = (a + b) * 0.5f + glm::vec3(0.0f, 0.25f, 0.0f);
        // A little overlap hides the seams where the rail bends.
        const glm::vec3 size{0.18f, 0.2f, glm::length(b - a) + 0.05f};
        // Half the gauge to each side puts the rails 0.75 left and right of the path.
        for (float side : {-0.5f, 0.5f})
            look.boxes.push_back(
                {Placement(middle + right * (side * kRailGauge), rotation, size), kRailColor});
    }
    for (float d = 0.0f; d < look.length; d += kSleeperSpacing) {
        // Sleepers reach from 0 to 0.16 above the path and rails start at 0.25 - 0.1 = 0.15, so
        // the rails sit in the sleepers by 0.01 and no gap shows.
        const glm::vec3 centre = path.PointAtDistance(d) + glm::vec3(0.0f, 0.08f, 0.0f);
        look.boxes.push_back(
            {Placement(centre, path.RotationAtDistance(d), {2.4f, 0.16f, 0.45f}), kSleeperColor});
    }
}

void SceneRenderer::AddTrack(const TrackPath& path) {
    TrackLook& look = tracks_[&path];
    // The path is static while the game runs; rebuild only when its points were replaced.
    if (look.sample_count != path.samples().size() || look.length != path.length())
        BuildTrackLook(path, look);
    auto& boxes = batches_[static_cast<std::size_t>(MeshShape::Kind::kBox)].instances;
    boxes.insert(boxes.end(), look.boxes.begin(), look.boxes.end());
}

// Computes the puffs from the elapsed time and the object's id alone, so no particle state is kept
// between frames.
void SceneRenderer::AddParticles(const SceneObject& object, float elapsed, float duration,
                                 bool looping) {
    auto& spheres = batches_[static_cast<std::size_t>(MeshShape::Kind::kSphere)].instances;
    const glm::vec4 color = ParticleColor(object.name());
    const glm::vec3 origin = object.position();
    for (int i = 0; i < kParticlesPerBurst; ++i) {
        // A looping stream staggers its puffs; a burst sends them all out together.
        const float offset =
            looping ? kLoopingCycle * static_cast<float>(i) / kParticlesPerBurst : 0.0f;
        // The floor of 0.05 seconds keeps a burst with zero duration from dividing by zero below.
        const float life = looping ? kLoopingCycle : std::max(duration, 0.05f);
        // t runs from 0 to 1 over a puff's life. Looping with elapsed 1.0 and i = 5, the offset is
        // 0.4 and fmod(1.4, 0.8) / 0.8 = 0.75. A burst stops at 1 instead of starting over.
        const float t =
            looping ? std::fmod(elapsed + offset, life) / life : std::min(elapsed / life, 1.0f);
        const float angle = Hash01(object.id(), i, 1) * 6.2831853f;
        const float spread = 0.5f + 1.5f * Hash01(object.id(), i, 2);
        const glm::vec3 direction{std::cos(angle) * spread, 1.5f + Hash01(object.id(), i, 3),
                                  std::sin(angle) * spread};
        const glm::vec3 position = origin + direction * (t * 5.0f);
        // Puffs shrink from 2.5 at the start to 0.3 at the end, so they never reach zero size.
        const float size = 2.2f * (1.0f - t) + 0.3f;
        spheres.push_back({Placement(position, glm::quat(1, 0, 0, 0), glm::vec3(size)), color});
    }
}

// Draws what the last Gather collected, as seen by one camera. It sets the GL state it depends on
// itself, so other drawing may come before it. Pass a null overlay to skip the labels; otherwise
// the list is emptied and refilled.
void SceneRenderer::Draw(const Camera& camera, float aspect, std::vector<OverlayItem>* overlay) {
    const glm::mat4 view_projection = camera.ProjectionMatrix(aspect) * camera.ViewMatrix();
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(program_);
    glUniformMatrix4fv(view_projection_location_, 1, GL_FALSE, glm::value_ptr(view_projection));
    const glm::vec3 light = glm::normalize(glm::vec3(0.35f, 1.0f, 0.25f));
    glUniform3fv(light_location_, 1, glm::value_ptr(light));
    const Frustum frustum = FrustumOf(view_projection);
    for (Batch& batch : batches_) {
        // Only what this camera can see goes to the GL: the software renderer shades every
        // vertex it is given, on this thread, before it clips anything.
        visible_.clear();
        for (const Instance& instance : batch.instances)
            if (frustum.MayContain(instance.model)) visible_.push_back(instance);
        UploadAndDraw(batch, visible_);
    }
    glBindVertexArray(0);
    glUseProgram(0);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);

    if (overlay == nullptr) return;
    overlay->clear();
    const glm::vec3 up = camera.up();
    for (const OverlaySource& source : overlay_sources_) {
        const glm::vec4 clip = view_projection * glm::vec4(source.position, 1.0f);
        // A point with w at or below zero is level with or behind the camera, where the division
        // would fail or mirror it onto the screen.
        if (clip.w <= 0.0f) continue;
        // Projects a second point, world_size further along the camera's up direction; the
        // distance between the two on screen gives the item's height.
        const glm::vec4 clip_top =
            view_projection * glm::vec4(source.position + up * source.world_size, 1.0f);
        const glm::vec2 ndc = glm::vec2(clip) / clip.w;
        // The margin beyond 1.0 keeps items whose anchor has just left the screen but which may
        // still reach into it.
        if (std::abs(ndc.x) > 1.2f || std::abs(ndc.y) > 1.2f) continue;
        const float top_y = clip_top.w > 0.0f ? clip_top.y / clip_top.w : ndc.y;
        // Maps -1..1 to 0..1 with y pointing down: (0, 0.5) becomes (0.5, 0.25). The height is a
        // fraction of the view's height, so a gap of 0.2 becomes 0.1.
        overlay->push_back({{(ndc.x + 1.0f) * 0.5f, (1.0f - ndc.y) * 0.5f},
                            std::abs(top_y - ndc.y) * 0.5f,
                            source.text,
                            source.picture});
    }
}

// Expects the program to be in use already. It leaves the batch's vertex array bound, so callers
// unbind once after their loop.
void SceneRenderer::UploadAndDraw(Batch& batch, const std::vector<Instance>& instances) {
    if (instances.empty()) return;
    glBindVertexArray(batch.vao);
    glBindBuffer(GL_ARRAY_BUFFER, batch.instance_buffer);
    const std::size_t count = instances.size();
    // 100 instances in a buffer too small for them reserve 100 + 50 + 64 = 214. The null data only
    // allocates storage; the upload below fills the part in use.
    if (count > batch.instance_capacity) {
        // Grow with headroom, so a busy scene settles on one buffer size.
        batch.instance_capacity = count + count / 2 + 64;
        glBufferData(GL_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(batch.instance_capacity * sizeof(Instance)), nullptr,
                     GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(count * sizeof(Instance)),
                    instances.data());
    glDrawArraysInstanced(GL_TRIANGLES, 0, batch.vertex_count, static_cast<GLsizei>(count));
}

// Counts what Gather collected, before any camera's culling, so it can exceed what Draw sends to
// GL.
std::size_t SceneRenderer::instance_count() const {
    std::size_t total = 0;
    for (const Batch& batch : batches_)
        total += batch.instances.size();
    return total;
}

}  // namespace loopline
