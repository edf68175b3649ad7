#pragma once

#include <glm/glm.hpp>

namespace loopline {

/// The page's canvas and its WebGL2 context. The canvas fills the page (its CSS size, in CSS
/// pixels, plays the desktop window's points); its drawing buffer follows that size times the
/// device pixel ratio, so the picture stays sharp and follows rotation and resizing.
class WebCanvas {
  public:
    /// The canvas element's selector in the page.
    static constexpr const char* kSelector = "#canvas";

    WebCanvas() = default;
    ~WebCanvas();
    WebCanvas(const WebCanvas&) = delete;
    WebCanvas& operator=(const WebCanvas&) = delete;

    /// Creates the WebGL2 context; false, with one console line, when the browser has none.
    bool Open();
    /// Matches the drawing buffer to the canvas's current size and pixel ratio; call once a
    /// frame, before drawing.
    void FollowPageSize();

    glm::vec2 size_points() const { return points_; }
    glm::ivec2 size_pixels() const { return pixels_; }

  private:
    int context_ = 0;  ///< EMSCRIPTEN_WEBGL_CONTEXT_HANDLE; 0 before Open
    glm::vec2 points_{1.0f};
    glm::ivec2 pixels_{1};
};

}  // namespace loopline
