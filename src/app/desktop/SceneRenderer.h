#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include <GL/glew.h>
#include <glm/glm.hpp>

#include "platform/MeshShape.h"

namespace loopline {

class Camera;
class SceneObject;
class TrackPath;
class World;

/// A label or world sprite of the last drawn frame, placed on the view for the UI painter.
struct OverlayItem {
    glm::vec2 view_point;        ///< 0..1 across and down the view
    float view_height = 0.0f;    ///< its size as a fraction of the view's height
    const std::string* text;     ///< the label; owned by the scene, valid until the next step
    const std::string* picture;  ///< a world sprite's picture, or null for a shape's label
};

/// Draws the scene graph with OpenGL: every active MeshShape, the track's rails and sleepers,
/// the particle bursts that are playing. Instances are batched per primitive with their colour
/// as an instance attribute, and every buffer is reused from frame to frame.
class SceneRenderer {
  public:
    SceneRenderer() = default;
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    /// Compiles the shader and uploads the primitives; false (with a message on stderr) when
    /// the GL context cannot do it.
    bool Init();
    /// Draws every primitive once with nothing to show, so the driver compiles its shaders now.
    void WarmUp();
    /// Collects what the scene shows now; call once per frame before drawing.
    void Gather(const World& world);
    /// Draws the gathered frame as `camera` sees it into the bound framebuffer's viewport;
    /// with `overlay`, also lists where labels and sprites land on that view.
    void Draw(const Camera& camera, float aspect, std::vector<OverlayItem>* overlay);
    /// Instances in the last gathered frame, over all primitives (for the frame report).
    std::size_t instance_count() const;

  private:
    struct Instance {
        glm::mat4 model;
        glm::vec4 color;
    };
    struct Batch {
        GLuint vao = 0;
        GLuint mesh_buffer = 0;
        GLuint instance_buffer = 0;
        GLsizei vertex_count = 0;
        std::size_t instance_capacity = 0;  ///< what the GL buffer can hold
        std::vector<Instance> instances;
    };
    struct OverlaySource {
        glm::vec3 position;
        float world_size;
        const std::string* text;
        const std::string* picture;
    };
    struct TrackLook {
        std::size_t sample_count = 0;
        float length = 0.0f;
        std::vector<Instance> boxes;  ///< rails and sleepers, built once per path
    };
    static constexpr std::size_t kKinds = 5;

    void GatherObject(const SceneObject& object);
    void AddShape(const SceneObject& object, const MeshShape& shape);
    void AddTrack(const TrackPath& path);
    void AddParticles(const SceneObject& object, float elapsed, float duration, bool looping);
    void UploadAndDraw(Batch& batch, const std::vector<Instance>& instances);
    static void BuildTrackLook(const TrackPath& path, TrackLook& look);

    GLuint program_ = 0;
    GLint view_projection_location_ = -1;
    GLint light_location_ = -1;
    std::array<Batch, kKinds> batches_{};
    std::vector<Instance> visible_;  ///< one batch's instances in view, reused
    std::vector<OverlaySource> overlay_sources_;
    std::unordered_map<const TrackPath*, TrackLook> tracks_;
    float now_ = 0.0f;  ///< world seconds of the gathered frame
};

}  // namespace loopline
