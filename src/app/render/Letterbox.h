#pragma once

#include <glm/glm.hpp>

namespace loopline {

/// The sky's colour, behind the 3D view wherever no ground covers it.
inline constexpr glm::vec4 kSkyColor{0.55f, 0.78f, 0.95f, 1.0f};

/// The game view's rectangle in framebuffer pixels, its origin at the bottom left as GL counts.
struct ViewRect {
    glm::vec2 origin{0.0f};
    glm::vec2 size{0.0f};
};

/// Clears the whole framebuffer to the bars' colour and the game view's 9:16 rectangle inside it
/// to `view_color` (the sky, or a screen that covers the view), and leaves the viewport on that
/// rectangle. The view keeps the reference shape, so the press ray and the picture agree.
/// `canvas_origin` and `canvas_size` are in window points; `points` and `pixels` are the
/// framebuffer's size in each. Without `fill_view` the view's rectangle is left as it is, for a
/// caller that covers all of it (a stretched off-screen picture): on a phone's screen at three
/// pixels a point, each needless clear of the whole buffer costs a software renderer milliseconds.
ViewRect ClearLetterboxedView(glm::vec2 canvas_origin, glm::vec2 canvas_size, glm::vec2 points,
                              glm::vec2 pixels, glm::vec4 view_color = kSkyColor,
                              bool fill_view = true);

}  // namespace loopline
