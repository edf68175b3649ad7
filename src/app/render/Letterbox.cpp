/*
 * Converts the game view's rectangle from window points to framebuffer pixels, clears what needs
 * clearing and leaves the viewport on it. The default framebuffer is bound first, so the clears
 * land on the window even after off-screen drawing.
 */
#include "app/render/Letterbox.h"

#include "app/render/Gl.h"

namespace loopline {
namespace {

constexpr glm::vec4 kBarsColor{0.06f, 0.06f, 0.08f, 1.0f};

void SetViewport(glm::vec2 origin, glm::vec2 size) {
    glViewport(static_cast<GLint>(origin.x), static_cast<GLint>(origin.y),
               static_cast<GLsizei>(size.x), static_cast<GLsizei>(size.y));
}

void Clear(glm::vec4 color) {
    glClearColor(color.r, color.g, color.b, color.a);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

}  // namespace

ViewRect ClearLetterboxedView(glm::vec2 canvas_origin, glm::vec2 canvas_size, glm::vec2 points,
                              glm::vec2 pixels, glm::vec4 view_color, bool fill_view) {
    const glm::vec2 ratio = points.x > 0 && points.y > 0 ? pixels / points : glm::vec2(1.0f);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    ViewRect view;
    view.size = canvas_size * ratio;
    // Canvas points count down from the top, GL rows up from the bottom: at ratio 2 in 1600
    // pixels, a canvas 100 points down and 600 high starts at 1600 - (200 + 1200) = 200.
    view.origin = {canvas_origin.x * ratio.x, pixels.y - (canvas_origin.y * ratio.y + view.size.y)};
    const bool bars = view.origin.x > 0.5f || view.origin.y > 0.5f ||
                      view.size.x < pixels.x - 0.5f || view.size.y < pixels.y - 0.5f;
    if (bars) {
        SetViewport({0.0f, 0.0f}, pixels);
        glClearColor(kBarsColor.r, kBarsColor.g, kBarsColor.b, kBarsColor.a);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    SetViewport(view.origin, view.size);
    if (!fill_view) return view;
    // glClear ignores the viewport, so the scissor is what keeps the view's colour off the bars.
    glEnable(GL_SCISSOR_TEST);
    glScissor(static_cast<GLint>(view.origin.x), static_cast<GLint>(view.origin.y),
              static_cast<GLsizei>(view.size.x), static_cast<GLsizei>(view.size.y));
    Clear(view_color);
    glDisable(GL_SCISSOR_TEST);
    return view;
}

}  // namespace loopline
