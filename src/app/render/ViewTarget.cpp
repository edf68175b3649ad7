#include "app/render/ViewTarget.h"

#include <initializer_list>

#include "app/render/Letterbox.h"
#include "platform/Log.h"

namespace loopline {
namespace {

/// A colour renderbuffer of `samples` (0 for one) attached to the bound framebuffer.
GLuint AttachColor(GLsizei samples, GLenum format, glm::ivec2 size) {
    GLuint color = 0;
    glGenRenderbuffers(1, &color);
    glBindRenderbuffer(GL_RENDERBUFFER, color);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, format, size.x, size.y);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
    return color;
}

/// A single-sampled colour texture of `format` attached to the bound framebuffer.
GLuint AttachColorTexture(GLenum format, glm::ivec2 size) {
    GLuint color = 0;
    glGenTextures(1, &color);
    glBindTexture(GL_TEXTURE_2D, color);
    const GLenum layout = format == GL_RGB8 ? GL_RGB : GL_RGBA;
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format), size.x, size.y, 0, layout,
                 GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
    return color;
}

// One triangle over the view's rectangle, reading the drawn corner; the reads stay half a
// texel inside it, so the filter never mixes in what lies outside the corner.
constexpr const char* kStretchVertex = R"(
uniform vec2 u_corner;
out vec2 v_uv;
void main() {
    vec2 unit = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    v_uv = unit * u_corner;
    gl_Position = vec4(unit * 2.0 - 1.0, 0.0, 1.0);
}
)";
constexpr const char* kStretchFragment = R"(
in vec2 v_uv;
uniform sampler2D u_picture;
uniform vec2 u_lowest;
uniform vec2 u_highest;
out vec4 frag_color;
void main() {
    frag_color = vec4(texture(u_picture, clamp(v_uv, u_lowest, u_highest)).rgb, 1.0);
}
)";

/// Whether the bound framebuffer can be drawn to; says why not on the console.
bool Complete(const char* what) {
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status == GL_FRAMEBUFFER_COMPLETE) return true;
    LogMessage("no off-screen view (", what, " status ", status, "); drawing without");
    return false;
}

}  // namespace

ViewTarget::~ViewTarget() {
    Release();
    if (stretch_vao_ != 0) glDeleteVertexArrays(1, &stretch_vao_);
}

bool ViewTarget::Bind(glm::ivec2 full, glm::ivec2 size, bool multisampled) {
    if (failed_ || full.x <= 0 || full.y <= 0) return false;
    if (full != full_ || framebuffer_ == 0) {
        Release();
        full_ = full;
        if (!MakeStretch() || !Make(0, framebuffer_, color_, depth_)) {
            Release();
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            failed_ = true;
            return false;
        }
    }
    if (multisampled && multisampled_framebuffer_ == 0 && !multisample_failed_ &&
        !Make(kSamples, multisampled_framebuffer_, multisampled_color_, multisampled_depth_))
        multisample_failed_ = true;
    multisampled_ = multisampled && multisampled_framebuffer_ != 0;
    size_ = glm::clamp(size, glm::ivec2(1), full_);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer());
    glViewport(0, 0, size_.x, size_.y);
    // Only the corner drawn this frame: the rest is never read.
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, size_.x, size_.y);
    glClearColor(kSkyColor.r, kSkyColor.g, kSkyColor.b, kSkyColor.a);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    return true;
}

bool ViewTarget::Make(GLsizei samples, GLuint& framebuffer, GLuint& color, GLuint& depth) {
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    color = samples > 0 ? AttachColor(samples, color_format_, full_)
                        : AttachColorTexture(color_format_, full_);
    // 24-bit depth: at the camera's distance 16 bits cannot tell a model's signs and trim a few
    // centimetres proud of a roof or a wall from the surface under them.
    glGenRenderbuffers(1, &depth);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, full_.x,
                                     full_.y);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    return Complete(samples > 0 ? "multisampled" : "single-sampled");
}

bool ViewTarget::MakeStretch() {
    if (stretch_vao_ != 0) return true;
    if (!stretch_program_.Build("view stretch", kStretchVertex, kStretchFragment)) return false;
    glUseProgram(stretch_program_.id());
    glUniform1i(stretch_program_.Uniform("u_picture"), 0);
    glUseProgram(0);
    glGenVertexArrays(1, &stretch_vao_);
    return true;
}

void ViewTarget::ResolveToWindow(glm::ivec2 origin, glm::ivec2 size) const {
    if (multisampled_) {
        // The samples are averaged into the same corner first; only a single-sampled picture
        // may be read as a texture.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, multisampled_framebuffer_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer_);
        glBlitFramebuffer(0, 0, size_.x, size_.y, 0, 0, size_.x, size_.y, GL_COLOR_BUFFER_BIT,
                          GL_NEAREST);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(origin.x, origin.y, size.x, size.y);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glUseProgram(stretch_program_.id());
    const glm::vec2 full(full_);
    glUniform2fv(stretch_program_.Uniform("u_corner"), 1, &(glm::vec2(size_) / full)[0]);
    glUniform2fv(stretch_program_.Uniform("u_lowest"), 1, &(glm::vec2(0.5f) / full)[0]);
    glUniform2fv(stretch_program_.Uniform("u_highest"), 1, &((glm::vec2(size_) - 0.5f) / full)[0]);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, color_);
    glBindVertexArray(stretch_vao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glUseProgram(0);
}

void ViewTarget::Release() {
    for (GLuint* framebuffer : {&framebuffer_, &multisampled_framebuffer_})
        if (*framebuffer != 0) glDeleteFramebuffers(1, framebuffer);
    if (color_ != 0) glDeleteTextures(1, &color_);
    for (GLuint* buffer : {&depth_, &multisampled_color_, &multisampled_depth_})
        if (*buffer != 0) glDeleteRenderbuffers(1, buffer);
    framebuffer_ = color_ = depth_ = 0;
    multisampled_framebuffer_ = multisampled_color_ = multisampled_depth_ = 0;
    full_ = size_ = glm::ivec2(0);
    multisampled_ = false;
}

}  // namespace loopline
