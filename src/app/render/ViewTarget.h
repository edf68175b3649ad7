#pragma once

#include <glm/glm.hpp>

#include "app/render/Gl.h"

namespace loopline {

/// The off-screen target the 3D view is drawn into, at the size the frame can afford and 4x
/// multisampled while it can, then stretched onto the view's rectangle of the window's
/// framebuffer. Made with the renderer, after the first frame, so the window itself stays
/// single-sampled and quick to open. A multisampled picture is resolved through a
/// single-sampled copy of its own size and format first: WebGL2 resolves one only into the
/// same rectangle of a buffer of its format, and only a single-sampled read may be moved and
/// stretched.
class ViewTarget {
  public:
    static constexpr int kSamples = 4;

    /// `color_format` is the window's own: a resolve copies between two buffers of one format,
    /// and a page's buffer without alpha is RGB8.
    explicit ViewTarget(GLenum color_format = GL_RGBA8) : color_format_(color_format) {}
    ~ViewTarget();
    ViewTarget(const ViewTarget&) = delete;
    ViewTarget& operator=(const ViewTarget&) = delete;

    /// Binds the target at `size` pixels, multisampled or not (remade when either changes),
    /// cleared to the sky, with the viewport on all of it; false when the GL cannot make it,
    /// and the caller draws straight to the window.
    bool Bind(glm::ivec2 size, bool multisampled);
    /// The framebuffer that Bind bound; 0 before.
    GLuint framebuffer() const { return framebuffer_; }
    /// Puts the picture onto the window's framebuffer, stretched over the rectangle at `origin`
    /// of `size` pixels, and leaves the window's framebuffer bound.
    void ResolveToWindow(glm::ivec2 origin, glm::ivec2 size) const;

  private:
    bool Make(glm::ivec2 size, bool multisampled);
    void Release();

    GLenum color_format_ = GL_RGBA8;
    glm::ivec2 size_{0};
    bool multisampled_ = false;
    GLuint framebuffer_ = 0;  ///< drawn into
    GLuint color_ = 0;
    GLuint depth_ = 0;
    GLuint resolved_framebuffer_ = 0;  ///< single-sampled copy of a multisampled picture
    GLuint resolved_color_ = 0;
    bool failed_ = false;  ///< the GL refused once; not asked again
};

}  // namespace loopline
