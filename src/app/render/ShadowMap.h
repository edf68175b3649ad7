#pragma once

#include <array>

#include <glm/glm.hpp>

#include "app/render/Gl.h"

namespace loopline {

/// The sun's depth picture of what the camera sees: a depth texture that the scene shader
/// samples with hardware comparison (sampler2DShadow), refitted every frame to the part of the
/// ground in view, so it follows the camera.
class ShadowMap {
  public:
    ShadowMap() = default;
    ~ShadowMap();
    ShadowMap(const ShadowMap&) = delete;
    ShadowMap& operator=(const ShadowMap&) = delete;

    /// Makes the texture and its framebuffer; false when the GL cannot.
    bool Init(int size);
    /// Fits the sun's orthographic view around the camera's view of the ground up to `reach`
    /// units away, with room for casters `height` units tall.
    void Fit(const glm::mat4& camera_view_projection, glm::vec3 camera_position, glm::vec3 to_sun,
             float reach, float height);
    /// Binds the framebuffer and viewport for the depth pass and clears it.
    void BeginPass() const;
    GLuint texture() const { return texture_; }
    int size() const { return size_; }
    /// World to the map's clip space.
    const glm::mat4& light_matrix() const { return light_matrix_; }
    /// World units across one texel, for the sampling offsets and the bias.
    float texel_world() const { return texel_world_; }

  private:
    GLuint texture_ = 0;
    GLuint framebuffer_ = 0;
    int size_ = 0;
    glm::mat4 light_matrix_{1.0f};
    float texel_world_ = 0.1f;
};

}  // namespace loopline
