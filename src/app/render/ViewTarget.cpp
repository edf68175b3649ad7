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
}

bool ViewTarget::Bind(glm::ivec2 full, glm::ivec2 size, bool multisampled) {
    if (failed_ || full.x <= 0 || full.y <= 0) return false;
    if (full != full_ || framebuffer_ == 0) {
        Release();
        full_ = full;
        if (!Make(0, framebuffer_, color_, depth_)) {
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
    color = AttachColor(samples, color_format_, full_);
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

void ViewTarget::ResolveToWindow(glm::ivec2 origin, glm::ivec2 size) const {
    if (multisampled_) {
        // The samples are averaged into the same corner first; only a single-sampled read may
        // move.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, multisampled_framebuffer_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer_);
        glBlitFramebuffer(0, 0, size_.x, size_.y, 0, 0, size_.x, size_.y, GL_COLOR_BUFFER_BIT,
                          GL_NEAREST);
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, size_.x, size_.y, origin.x, origin.y, origin.x + size.x,
                      origin.y + size.y, GL_COLOR_BUFFER_BIT,
                      size == size_ ? GL_NEAREST : GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void ViewTarget::Release() {
    for (GLuint* framebuffer : {&framebuffer_, &multisampled_framebuffer_})
        if (*framebuffer != 0) glDeleteFramebuffers(1, framebuffer);
    for (GLuint* buffer : {&color_, &depth_, &multisampled_color_, &multisampled_depth_})
        if (*buffer != 0) glDeleteRenderbuffers(1, buffer);
    framebuffer_ = color_ = depth_ = 0;
    multisampled_framebuffer_ = multisampled_color_ = multisampled_depth_ = 0;
    full_ = size_ = glm::ivec2(0);
    multisampled_ = false;
}

}  // namespace loopline
