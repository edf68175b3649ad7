#pragma once

#include <glm/glm.hpp>

#include "app/render/Gl.h"
#include "app/render/ShaderProgram.h"

namespace loopline {

/// The off-screen target the 3D view is drawn into, in a corner as large as the frame can
/// afford and 4x multisampled while it can, then stretched onto the view's rectangle of the
/// window's framebuffer by drawing it as a texture: the software renderers blit on one thread
/// but draw on all, and at a phone's pixel ratio the stretch is millions of pixels. Its buffers are
/// made at the view's full size, when the view first needs them or changes size, so a change of
/// scale or samples makes nothing new and asks the GL nothing. A multisampled picture is resolved
/// into the same corner of the single-sampled buffer first: WebGL2 resolves only into the same
/// rectangle of a buffer of its format, and only a single-sampled read may be moved and stretched.
class ViewTarget {
  public:
    static constexpr int kSamples = 4;

    /// `color_format` is the window's own: a resolve copies between two buffers of one format,
    /// and a page's buffer without alpha is RGB8.
    explicit ViewTarget(GLenum color_format = GL_RGBA8) : color_format_(color_format) {}
    ~ViewTarget();
    ViewTarget(const ViewTarget&) = delete;
    ViewTarget& operator=(const ViewTarget&) = delete;

    /// Binds the target for a view of `full` pixels drawn at `size` (at most `full`),
    /// multisampled or not, cleared to the sky, with the viewport on that corner; false when
    /// the GL cannot make it, and the caller draws straight to the window.
    bool Bind(glm::ivec2 full, glm::ivec2 size, bool multisampled);
    /// The framebuffer that Bind bound; 0 before.
    GLuint framebuffer() const { return multisampled_ ? multisampled_framebuffer_ : framebuffer_; }
    /// Puts the picture onto the window's framebuffer, stretched over the rectangle at `origin`
    /// of `size` pixels, and leaves the window's framebuffer bound.
    void ResolveToWindow(glm::ivec2 origin, glm::ivec2 size) const;

  private:
    /// One framebuffer with a colour and a depth buffer of `samples` (0 for one) at `full_`;
    /// the single-sampled one's colour is a texture, which the stretch reads.
    bool Make(GLsizei samples, GLuint& framebuffer, GLuint& color, GLuint& depth);
    /// The program and the empty vertex array that draw the stretch; made once.
    bool MakeStretch();
    void Release();

    GLenum color_format_ = GL_RGBA8;
    glm::ivec2 full_{0};  ///< what the buffers were made for
    glm::ivec2 size_{0};  ///< the corner drawn this frame
    bool multisampled_ = false;
    GLuint framebuffer_ = 0;  ///< single-sampled: drawn into, or the resolve's copy
    GLuint color_ = 0;        ///< a texture
    GLuint depth_ = 0;
    GLuint multisampled_framebuffer_ = 0;  ///< made the first time it is wanted
    GLuint multisampled_color_ = 0;
    GLuint multisampled_depth_ = 0;
    ShaderProgram stretch_program_;
    GLuint stretch_vao_ = 0;
    bool failed_ = false;  ///< the GL refused once; not asked again
    bool multisample_failed_ = false;
};

}  // namespace loopline
