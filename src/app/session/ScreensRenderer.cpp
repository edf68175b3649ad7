/*
 * Draws ImGui's finished draw data with OpenGL. Init builds the program, one vertex array with its
 * two buffers, and the font texture, whose name it hands to the atlas; that name comes back in the
 * draw commands as the texture to bind. Draw then refills the same two buffers for each command
 * list and issues its commands in order, each inside its own clip rectangle. Init must have
 * succeeded before Draw, and both need the GL context current, as does the destructor.
 */
#include "app/session/ScreensRenderer.h"

#include <cstddef>
#include <cstdint>

#include <imgui.h>

namespace loopline {

namespace {

// The three locations are the attribute indices Init sets up, so a change here needs the same
// change there.
constexpr const char* kVertexBody = R"(
uniform mat4 u_projection;
layout(location = 0) in vec2 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
out vec2 v_uv;
out vec4 v_color;
void main() {
    v_uv = a_uv;
    v_color = a_color;
    gl_Position = u_projection * vec4(a_position, 0.0, 1.0);
}
)";

constexpr const char* kFragmentBody = R"(
uniform sampler2D u_texture;
in vec2 v_uv;
in vec4 v_color;
out vec4 out_color;
void main() {
    out_color = v_color * texture(u_texture, v_uv);
}
)";

/// Maps ImGui's display, in points from the top left, onto clip space.
glm::mat4 Projection(const ImDrawData& data) {
    // For an 800 by 600 display at the origin, x runs from -1 at 0 to 1 at 800, and y from 1 at 0
    // down to -1 at 600, since ImGui's y grows downwards and clip space's upwards.
    const float l = data.DisplayPos.x;
    const float r = data.DisplayPos.x + data.DisplaySize.x;
    const float t = data.DisplayPos.y;
    const float b = data.DisplayPos.y + data.DisplaySize.y;
    // glm fills matrices column by column, so each row of text here is a column, and the last one
    // holds the translation.
    return glm::mat4(2.0f / (r - l), 0.0f, 0.0f, 0.0f,  //
                     0.0f, 2.0f / (t - b), 0.0f, 0.0f,  //
                     0.0f, 0.0f, -1.0f, 0.0f,           //
                     (r + l) / (l - r), (t + b) / (b - t), 0.0f, 1.0f);
}

}  // namespace

ScreensRenderer::~ScreensRenderer() {
    if (vertex_array_ != 0) glDeleteVertexArrays(1, &vertex_array_);
    if (vertices_ != 0) glDeleteBuffers(1, &vertices_);
    if (indices_ != 0) glDeleteBuffers(1, &indices_);
    if (font_texture_ != 0) glDeleteTextures(1, &font_texture_);
}

bool ScreensRenderer::Init(ImFontAtlas& atlas) {
    // Returns before any buffer or texture is made; GameSession then drops this object and plays
    // on without painted screens.
    if (!program_.Build("screens", kVertexBody, kFragmentBody)) return false;
    projection_ = program_.Uniform("u_projection");
    texture_ = program_.Uniform("u_texture");

    glGenVertexArrays(1, &vertex_array_);
    glGenBuffers(1, &vertices_);
    glGenBuffers(1, &indices_);
    glBindVertexArray(vertex_array_);
    glBindBuffer(GL_ARRAY_BUFFER, vertices_);
    // The vertex array remembers this binding, so Draw gets the index buffer back by binding the
    // array alone. Unbinding the index buffer while the array is still bound would lose it.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert),
                          reinterpret_cast<void*>(offsetof(ImDrawVert, pos)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert),
                          reinterpret_cast<void*>(offsetof(ImDrawVert, uv)));
    glEnableVertexAttribArray(2);
    // Colours are four bytes in the vertex; GL_TRUE scales them from 0..255 to 0..1 for the
    // shader.
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(ImDrawVert),
                          reinterpret_cast<void*>(offsetof(ImDrawVert, col)));
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);

    unsigned char* pixels = nullptr;
    int width = 0;
    int height = 0;
    atlas.GetTexDataAsRGBA32(&pixels, &width, &height);
    glGenTextures(1, &font_texture_);
    glBindTexture(GL_TEXTURE_2D, font_texture_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    glBindTexture(GL_TEXTURE_2D, 0);
    // Has to happen before ImGui builds a frame, because the draw commands carry the ID that the
    // atlas holds.
    atlas.SetTexID(reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(font_texture_)));
    return true;
}

void ScreensRenderer::Draw(const ImDrawData& data, glm::vec2 pixels) {
    // An empty display would make Projection divide by zero; leaving here also keeps the GL state
    // as it was.
    if (data.CmdListsCount == 0 || data.DisplaySize.x <= 0.0f || data.DisplaySize.y <= 0.0f) return;
    const ImVec2 scale = data.FramebufferScale;
    glViewport(0, 0, static_cast<GLsizei>(pixels.x), static_cast<GLsizei>(pixels.y));
    glEnable(GL_BLEND);
    glBlendEquation(GL_FUNC_ADD);
    // Alpha has its own factors so that the framebuffer's coverage stays right: alpha 0.5 over an
    // opaque 1.0 gives 0.5 + 0.5 = 1.0, where the colour factors would give 0.25 + 0.5 = 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_SCISSOR_TEST);
    glUseProgram(program_.id());
    const glm::mat4 projection = Projection(data);
    glUniformMatrix4fv(projection_, 1, GL_FALSE, &projection[0][0]);
    glUniform1i(texture_, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(vertex_array_);
    glBindBuffer(GL_ARRAY_BUFFER, vertices_);
    constexpr GLenum kIndexType = sizeof(ImDrawIdx) == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT;
    for (int n = 0; n < data.CmdListsCount; ++n) {
        const ImDrawList& list = *data.CmdLists[n];
        // Each list replaces the buffers' whole contents, so the offsets in its commands count
        // from its own first vertex and index.
        glBufferData(GL_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(list.VtxBuffer.Size * sizeof(ImDrawVert)),
                     list.VtxBuffer.Data, GL_STREAM_DRAW);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(list.IdxBuffer.Size * sizeof(ImDrawIdx)),
                     list.IdxBuffer.Data, GL_STREAM_DRAW);
        for (const ImDrawCmd& command : list.CmdBuffer) {
            // The painter adds no callbacks of its own; ImGui's reset marker needs nothing here.
            if (command.UserCallback != nullptr || command.ElemCount == 0) continue;
            // ClipRect holds two corners, left-top in x and y and right-bottom in z and w, in
            // display points; the scale turns them into framebuffer pixels.
            const float x0 = (command.ClipRect.x - data.DisplayPos.x) * scale.x;
            const float y0 = (command.ClipRect.y - data.DisplayPos.y) * scale.y;
            const float x1 = (command.ClipRect.z - data.DisplayPos.x) * scale.x;
            const float y1 = (command.ClipRect.w - data.DisplayPos.y) * scale.y;
            // A negative width or height would be a GL error in glScissor, and the previous
            // command's rectangle would stay in force.
            if (x1 <= x0 || y1 <= y0) continue;
            // GL measures the scissor from the bottom: in a framebuffer 600 pixels high, a clip
            // from y 100 to 300 starts at 600 - 300 = 300 and is 200 high.
            glScissor(static_cast<GLint>(x0), static_cast<GLint>(pixels.y - y1),
                      static_cast<GLsizei>(x1 - x0), static_cast<GLsizei>(y1 - y0));
            glBindTexture(GL_TEXTURE_2D,
                          static_cast<GLuint>(reinterpret_cast<std::uintptr_t>(command.TextureId)));
#if defined(__EMSCRIPTEN__)
            // WebGL 2 has no base-vertex draw, so VtxOffset is not applied here; ImGui leaves it
            // at zero unless the backend announces RendererHasVtxOffset, which StartScreens ties
            // to kHasVertexOffset.
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(command.ElemCount), kIndexType,
                           reinterpret_cast<void*>(command.IdxOffset * sizeof(ImDrawIdx)));
#else
            // GL adds VtxOffset to every index, which lets 16-bit indices reach beyond the first
            // 65536 vertices of a list.
            glDrawElementsBaseVertex(GL_TRIANGLES, static_cast<GLsizei>(command.ElemCount),
                                     kIndexType,
                                     reinterpret_cast<void*>(command.IdxOffset * sizeof(ImDrawIdx)),
                                     static_cast<GLint>(command.VtxOffset));
#endif
        }
    }
    // What the rest of the frame's drawing expects.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glUseProgram(0);
}

}  // namespace loopline
