#pragma once

#include <glm/glm.hpp>

#include "app/render/Gl.h"

namespace loopline {

/// A 4x multisampled colour and depth target that the 3D view is drawn into and then resolved
/// onto the window's framebuffer. Made with the renderer, after the first frame, so the
/// window itself stays single-sampled and quick to open. The resolve goes through a
/// single-sampled copy of the same size and format: WebGL2 resolves a multisampled buffer only
/// into the same rectangle of one of its format, and the letterbox moves the view.
class MultisampleTarget {
  public:
    static constexpr int kSamples = 4;

    /// `color_format` is the window's own: a resolve copies between two buffers of one format,
    /// and a page's buffer without alpha is RGB8.
    explicit MultisampleTarget(GLenum color_format = GL_RGBA8) : color_format_(color_format) {}
    ~MultisampleTarget();
    MultisampleTarget(const MultisampleTarget&) = delete;
    MultisampleTarget& operator=(const MultisampleTarget&) = delete;

    /// Binds the target at `size` pixels (remade when the size changes), cleared to the sky,
    /// with the viewport on all of it; false when the GL cannot make it, and the caller draws
    /// straight to the window.
    bool Bind(glm::ivec2 size);
    /// The multisampled framebuffer that Bind bound; 0 before.
    GLuint framebuffer() const { return framebuffer_; }
    /// Resolves the picture onto the window's framebuffer with its lower left corner at
    /// `origin`, and leaves the window's framebuffer bound.
    void ResolveToWindow(glm::ivec2 origin) const;

  private:
    bool Make(glm::ivec2 size);
    void Release();

    GLenum color_format_ = GL_RGBA8;
    glm::ivec2 size_{0};
    GLuint framebuffer_ = 0;
    GLuint color_ = 0;
    GLuint depth_ = 0;
    GLuint resolved_framebuffer_ = 0;  ///< single-sampled, which a blit may move and convert
    GLuint resolved_color_ = 0;
    bool failed_ = false;  ///< the GL refused once; not asked again
};

}  // namespace loopline
