#pragma once

#include <glm/glm.hpp>

#include "app/render/Gl.h"
#include "app/render/ShaderProgram.h"

struct ImDrawData;
struct ImFontAtlas;

namespace loopline {

/// Draws Dear ImGui's draw lists (the screens, the HUD, the notices) over the frame with GL.
/// It sets every state it needs and leaves the ones it changed as the frame's drawing expects
/// them (no blending, no scissor, nothing bound), without asking the GL what they were: in a
/// browser each such question stalls the page until the GPU has finished the frame.
class ScreensRenderer {
  public:
    /// Whether a draw list may pass 64K vertices (ImGui's RendererHasVtxOffset): desktop GL
    /// draws with a base vertex, WebGL2 has no such draw and ImGui keeps lists short for it.
#if defined(__EMSCRIPTEN__)
    static constexpr bool kHasVertexOffset = false;
#else
    static constexpr bool kHasVertexOffset = true;
#endif

    ScreensRenderer() = default;
    ~ScreensRenderer();
    ScreensRenderer(const ScreensRenderer&) = delete;
    ScreensRenderer& operator=(const ScreensRenderer&) = delete;

    /// Builds the program and buffers and uploads the font atlas, whose texture it owns; false
    /// (with the driver's message on stderr) when the GL refuses.
    bool Init(ImFontAtlas& atlas);
    /// Draws into the bound framebuffer of `pixels`, the draw data's display in points.
    void Draw(const ImDrawData& data, glm::vec2 pixels);

  private:
    ShaderProgram program_;
    GLint projection_ = -1;  ///< the uniform's location, looked up once
    GLint texture_ = -1;
    GLuint vertex_array_ = 0;
    GLuint vertices_ = 0;
    GLuint indices_ = 0;
    GLuint font_texture_ = 0;
};

}  // namespace loopline
