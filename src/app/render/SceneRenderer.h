#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

#include "app/render/Gl.h"
#include "app/render/InstanceUniforms.h"
#include "app/render/Mesh.h"
#include "app/render/ModelKit.h"
#include "app/render/OverlayItem.h"
#include "app/render/ShaderProgram.h"
#include "app/render/ShadowMap.h"
#include "platform/MeshShape.h"

namespace loopline {

/// Where a frame's passes end up: a framebuffer and the viewport on it. The caller knows what it
/// bound; the renderer never asks the GL, which in a browser waits for the GPU.
struct DrawTarget {
    GLuint framebuffer = 0;
    glm::ivec4 viewport{0};  ///< x, y, width, height in the framebuffer's pixels
};

class Camera;
class SceneObject;
class TrackPath;
class Look;
class World;

/// Draws the scene graph: every active MeshShape (a primitive, or a model registered with
/// AddModel under its `model` name), the track's ballast, sleepers and
/// rails, the wagons' free seats, and the particle effects that are playing. One sun with a
/// filtered shadow map that follows the camera, hemisphere ambient light, horizon fog under a sky
/// gradient, output encoded to sRGB in the shader. Instances are batched per mesh, drawn as
/// repeated copies of it that read their placement and tint from a uniform block (one draw for
/// many, where the software renderers run an instanced draw once per instance), and every
/// buffer is reused from frame to frame.
class SceneRenderer {
  public:
    SceneRenderer() = default;
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    /// Compiles the shaders, makes the shadow map and uploads the primitives; false (with a
    /// message on stderr) when the GL context cannot do it.
    bool Init();
    /// Uploads a model's triangles (flattened from its node tree, sRGB material colours)
    /// under the name that MeshShape::model refers to; drawn at the shape's size, tinted by its
    /// colour. A second call with the same name replaces nothing and returns false.
    bool AddModel(const std::string& name, const MeshData& mesh);
    /// The same for a split model: its body, its tinted material and its moving parts, each
    /// drawn as its own batch (wheels turn with the distance run, a junction's lamps show its
    /// state and its barrier opens, a price plate shakes and flashes red).
    bool AddModel(const std::string& name, const ModelMeshes& meshes);
    /// Reads and adds the scene's model files, by the name its shapes use. A file that cannot
    /// be read gets one line on stderr, and its objects keep their stand-in shapes.
    void AddModelFiles(const std::map<std::string, std::string>& files);
    /// Draws every mesh once with nothing to show, so the driver compiles its shaders now.
    void WarmUp(const DrawTarget& target);
    /// Collects what the scene shows now; call once per frame before drawing.
    void Gather(const World& world);
    /// Draws the gathered frame as `camera` sees it into `target`; with `overlay`, also lists
    /// where labels and sprites land on that view. With `shadows_may_wait`, the sun's pass is
    /// drawn in every other frame only (for the same camera): the map and the light it was
    /// drawn with stay together, so still shadows stay exact and a moving one is a frame late.
    void Draw(const Camera& camera, float aspect, const DrawTarget& target,
              std::vector<OverlayItem>* overlay, bool shadows_may_wait = false);
    /// Instances in the last gathered frame, over all meshes (for the frame report).
    std::size_t instance_count() const;

  private:
    using Instance = MeshInstance;
    struct Batch {
        GLuint vao = 0;
        GLuint mesh_buffer = 0;                ///< `copies` copies of the mesh, one after another
        GLuint triangle_buffer = 0;            ///< the camera's indices into them, copy after copy
        GLuint outline_buffer = 0;             ///< the sun's: corners at one place made one
        std::vector<MeshVertex> mesh;          ///< one copy's distinct corners, kept to make more
        std::vector<std::uint32_t> triangles;  ///< one copy's triangles, into `mesh`
        std::vector<std::uint32_t> outline;
        std::size_t copies = 0;
        float radius = 0.87f;             ///< of the mesh about its origin, for culling
        std::vector<Instance> casters;    ///< drawn in the sun's pass and the camera's
        std::vector<Instance> receivers;  ///< only in the camera's (flat marks, the ground)
    };
    /// One draw of a pass: up to a batch's copies of its instances, held at `start`.
    struct PassDraw {
        std::size_t batch;
        std::size_t start;
        std::size_t count;
    };
    /// What the looks of an object and its ancestors say, carried down to everything under it.
    struct Motion {
        glm::mat4 transform{1.0f};  ///< applied after the object's own placement
        float flash = 0.0f;         ///< 0..1 towards `flash_color`
        glm::vec4 flash_color{1.0f};
        float grey = 0.0f;
        bool badges = true;           ///< labels of shapes under it are drawn
        const Look* parts = nullptr;  ///< the nearest look that moves model parts
    };
    /// One moving part of a model: its batch, where it rests in the model, how it moves.
    struct ModelPart {
        enum class Role { kMoving, kPlate, kBallast, kSleeper, kRail };
        std::size_t batch = 0;
        glm::mat4 rest{1.0f};
        Role role = Role::kMoving;
        std::string node;  ///< the model's node, which a look's part names
    };
    struct ModelLook {
        std::size_t body = kNoBatch;
        std::size_t tinted = kNoBatch;
        std::vector<ModelPart> parts;
    };
    static constexpr std::size_t kNoBatch = static_cast<std::size_t>(-1);
    struct OverlaySource {
        glm::vec3 position;
        float world_size;
        const std::string* text;
        const std::string* picture;
        glm::vec4 color;
        bool on_plate = false;
    };
    /// An instance of the track's look and the batch that draws it.
    struct TrackInstance {
        std::size_t batch;
        Instance instance;
    };
    struct TrackLook {
        std::size_t sample_count = 0;
        float length = 0.0f;
        std::vector<TrackInstance> casters;    ///< rails and sleepers, built once per path
        std::vector<TrackInstance> receivers;  ///< the ballast bed
    };

    bool BuildBatch(Batch& batch, const MeshData& mesh);
    /// Makes the batch's buffer hold enough copies of its mesh to draw `wanted` instances at
    /// once, up to InstanceUniforms::kPerDraw.
    void MakeCopies(Batch& batch, std::size_t wanted);
    std::size_t AddBatch(const MeshData& mesh);
    void GatherObject(const SceneObject& object, const Motion& inherited);
    Motion OwnMotion(const SceneObject& object, const Motion& inherited) const;
    void AddShape(const SceneObject& object, const MeshShape& shape, const Motion& motion);
    void AddModelShape(const SceneObject& object, const MeshShape& shape, const Motion& motion,
                       const ModelLook& look);
    /// The turn about its upright that faces a part placed at `placement` towards the camera.
    glm::mat4 FacingEye(const glm::mat4& placement) const;
    void AddTrack(const TrackPath& path);
    void AddLook(const SceneObject& object, const Look& look, const Motion& motion);
    void AddParticles(const SceneObject& object, float elapsed, float duration, bool looping,
                      const Motion& motion);
    void DrawShadowPass(const glm::mat4& light_matrix);
    void DrawScenePass(const Camera& camera, const glm::mat4& view_projection);
    void DrawSky(const Camera& camera, const glm::mat4& view_projection);
    /// Draws every batch's instances that the view of `clip` (a view-projection) may hold,
    /// all without one, the receivers too when asked, with the bound program.
    void DrawBatches(InstanceUniforms& uniforms, const glm::mat4* clip, bool receivers);
    void BuildTrackLook(const TrackPath& path, TrackLook& look) const;

    ShaderProgram scene_program_;
    ShaderProgram shadow_program_;
    ShaderProgram sky_program_;
    GLuint sky_vao_ = 0;
    ShadowMap shadow_map_;
    InstanceUniforms shadow_instances_;  ///< one per pass, so a pass never waits on the last
    InstanceUniforms scene_instances_;
    std::vector<Batch> batches_;  ///< the primitives by kind, then the models
    std::unordered_map<std::string, ModelLook> models_;  ///< by model name
    std::vector<Instance> visible_;                      ///< one batch's instances in view, reused
    std::vector<PassDraw> draws_;                        ///< the pass's draws, reused
    std::vector<OverlaySource> overlay_sources_;
    std::unordered_map<const TrackPath*, TrackLook> tracks_;
    glm::vec3 eye_{0.0f};                    ///< the camera's position in the gathered frame
    const Camera* shadow_camera_ = nullptr;  ///< whose view the shadow map was last fit to
    bool shadows_waited_ = false;            ///< the last frame drew no sun's pass
};

}  // namespace loopline
