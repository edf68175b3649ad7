#pragma once

#include <cstddef>
#include <vector>

#include <glm/glm.hpp>

#include "app/render/Gl.h"

namespace loopline {

/// One drawn copy of a mesh: where it stands and how it is tinted. Laid out as six vec4 of a
/// std140 uniform array, which is how the vertex shaders read it.
struct MeshInstance {
    glm::mat4 model{1.0f};
    glm::vec4 color{1.0f};
    float glow = 0.0f;  ///< 1 for lamps, which light themselves
    float grey = 0.0f;  ///< 0..1 towards the colour's own grey (something closed)
    glm::vec2 unused{0.0f};
};
static_assert(sizeof(MeshInstance) == 6 * sizeof(glm::vec4));

/// A pass's instances in one uniform buffer, uploaded once per pass, each draw's share bound as
/// the shaders' "Instances" block. The software renderers that the window and the page meet
/// (llvmpipe, SwiftShader) run an instanced draw as one draw per instance, each with a
/// draw's whole cost; a mesh drawn as repeated copies that read their instance from here is
/// one draw for up to kPerDraw of them.
class InstanceUniforms {
  public:
    static constexpr std::size_t kPerDraw = 128;
    /// The block as the vertex shaders declare it, with its readers; `i` is the copy's number.
    static constexpr const char* kShaderBlock = R"(
layout(std140) uniform Instances {
    vec4 u_instances[768];
};
mat4 InstanceModel(int i) {
    return mat4(u_instances[i * 6], u_instances[i * 6 + 1], u_instances[i * 6 + 2],
                u_instances[i * 6 + 3]);
}
vec4 InstanceTint(int i) { return u_instances[i * 6 + 4]; }
vec2 InstanceGlowGrey(int i) { return u_instances[i * 6 + 5].xy; }
)";
    static constexpr GLuint kBinding = 0;

    InstanceUniforms() = default;
    ~InstanceUniforms();
    InstanceUniforms(const InstanceUniforms&) = delete;
    InstanceUniforms& operator=(const InstanceUniforms&) = delete;

    /// Makes the buffer and learns the GL's offset alignment, once; false when it cannot.
    bool Init();
    /// Ties a program's "Instances" block to the buffer's binding.
    static void Attach(GLuint program);
    /// Starts a pass: nothing held.
    void Clear();
    /// Holds `count` instances (at most kPerDraw) for one draw; returns where they start, for
    /// Bind.
    std::size_t Add(const MeshInstance* instances, std::size_t count);
    /// Sends what the pass holds to the GL.
    void Upload();
    /// Makes the draw's instances that Add placed at `start` the block the shaders read.
    void Bind(std::size_t start) const;

  private:
    GLuint buffer_ = 0;
    std::size_t step_ = 1;      ///< a draw's first instance is a multiple of this
    std::size_t capacity_ = 0;  ///< instances the GL buffer holds
    std::vector<MeshInstance> held_;
};

}  // namespace loopline
