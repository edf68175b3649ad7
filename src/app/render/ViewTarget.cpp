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

bool ViewTarget::Bind(glm::ivec2 size, bool multisampled) {
    if (failed_ || size.x <= 0 || size.y <= 0) return false;
    if ((size != size_ || multisampled != multisampled_ || framebuffer_ == 0) &&
        !Make(size, multisampled)) {
        Release();
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        failed_ = true;
        return false;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glViewport(0, 0, size_.x, size_.y);
    glClearColor(kSkyColor.r, kSkyColor.g, kSkyColor.b, kSkyColor.a);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    return true;
}

bool ViewTarget::Make(glm::ivec2 size, bool multisampled) {
    Release();
    const GLsizei samples = multisampled ? kSamples : 0;
    glGenFramebuffers(1, &framebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    color_ = AttachColor(samples, color_format_, size);
    // 24-bit depth: at the camera's distance 16 bits cannot tell a model's signs and trim a few
    // centimetres proud of a roof or a wall from the surface under them.
    glGenRenderbuffers(1, &depth_);
    glBindRenderbuffer(GL_RENDERBUFFER, depth_);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, size.x,
                                     size.y);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
    if (!Complete("view")) return false;
    if (multisampled) {
        glGenFramebuffers(1, &resolved_framebuffer_);
        glBindFramebuffer(GL_FRAMEBUFFER, resolved_framebuffer_);
        resolved_color_ = AttachColor(0, color_format_, size);
        if (!Complete("resolved")) return false;
    }
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    size_ = size;
    multisampled_ = multisampled;
    return true;
}

void ViewTarget::ResolveToWindow(glm::ivec2 origin, glm::ivec2 size) const {
    GLuint plain = framebuffer_;
    if (multisampled_) {
        // The samples are averaged in place first; only a single-sampled read may move.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolved_framebuffer_);
        glBlitFramebuffer(0, 0, size_.x, size_.y, 0, 0, size_.x, size_.y, GL_COLOR_BUFFER_BIT,
                          GL_NEAREST);
        plain = resolved_framebuffer_;
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, plain);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, size_.x, size_.y, origin.x, origin.y, origin.x + size.x,
                      origin.y + size.y, GL_COLOR_BUFFER_BIT,
                      size == size_ ? GL_NEAREST : GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void ViewTarget::Release() {
    for (GLuint* framebuffer : {&framebuffer_, &resolved_framebuffer_})
        if (*framebuffer != 0) glDeleteFramebuffers(1, framebuffer);
    for (GLuint* buffer : {&color_, &depth_, &resolved_color_})
        if (*buffer != 0) glDeleteRenderbuffers(1, buffer);
    framebuffer_ = color_ = depth_ = resolved_framebuffer_ = resolved_color_ = 0;
    size_ = glm::ivec2(0);
}

}  // namespace loopline
