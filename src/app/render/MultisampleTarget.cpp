/*
 * Owns an offscreen framebuffer with multisampled colour and depth storage and copies its colour
 * to the window. A frame calls Bind, draws, then calls ResolveToWindow, which relies on the
 * framebuffer and size that Bind left behind. The storage is kept between frames and remade when
 * the size differs; Release zeroes the names and the size together, so the next Bind starts from
 * nothing.
 */
#include "app/render/MultisampleTarget.h"

#include <iostream>

#include "app/render/Letterbox.h"

namespace loopline {

MultisampleTarget::~MultisampleTarget() {
    Release();
}

bool MultisampleTarget::Bind(glm::ivec2 size) {
    // An empty size is turned away without setting failed_, so a later Bind with a real size can
    // still succeed.
    if (failed_ || size.x <= 0 || size.y <= 0) return false;
    if (size != size_ || framebuffer_ == 0) {
        Release();
        glGenFramebuffers(1, &framebuffer_);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
        glGenRenderbuffers(1, &color_);
        glBindRenderbuffer(GL_RENDERBUFFER, color_);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, kSamples, color_format_, size.x, size.y);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color_);
        // 24-bit depth: at the camera's distance 16 bits cannot tell a model's signs and trim
        // a few centimetres proud of a roof or a wall from the surface under them.
        glGenRenderbuffers(1, &depth_);
        glBindRenderbuffer(GL_RENDERBUFFER, depth_);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, kSamples, GL_DEPTH_COMPONENT24, size.x,
                                         size.y);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
        if (status != GL_FRAMEBUFFER_COMPLETE) {
            std::cerr << "loopline: no multisampled view (status " << status
                      << "); drawing without\n";
            Release();
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            failed_ = true;
            return false;
        }
        // Recorded after the completeness check, so a size that failed is not taken for one that
        // exists.
        size_ = size;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glViewport(0, 0, size_.x, size_.y);
    glClearColor(kSkyColor.r, kSkyColor.g, kSkyColor.b, kSkyColor.a);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    return true;
}

void MultisampleTarget::ResolveToWindow(glm::ivec2 origin) const {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // Colour alone is copied; depth has done its work by now. Both rectangles have one size, so
    // GL_NEAREST has nothing to scale.
    glBlitFramebuffer(0, 0, size_.x, size_.y, origin.x, origin.y, origin.x + size_.x,
                      origin.y + size_.y, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void MultisampleTarget::Release() {
    if (framebuffer_ != 0) glDeleteFramebuffers(1, &framebuffer_);
    if (color_ != 0) glDeleteRenderbuffers(1, &color_);
    if (depth_ != 0) glDeleteRenderbuffers(1, &depth_);
    framebuffer_ = color_ = depth_ = 0;
    size_ = glm::ivec2(0);
}

}  // namespace loopline
