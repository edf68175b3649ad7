#include "app/web/WebCanvas.h"
#include "platform/Log.h"

#include <algorithm>
#include <cmath>

#include <emscripten/html5.h>

namespace loopline {

WebCanvas::~WebCanvas() {
    if (context_ != 0) emscripten_webgl_destroy_context(context_);
}

bool WebCanvas::Open() {
    // Sized first, so the browser allocates the page's buffer once, at its real size.
    FollowPageSize();
    // bench/web/bare_page.c, the start-up's yardstick, makes the same context.
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.majorVersion = 2;
    attributes.minorVersion = 0;
    attributes.alpha = false;
    attributes.depth = true;
    // Single-sampled, as the desktop window is: the 3D view has a multisampled target of its own,
    // made when the view first shows, so the page's first frame does not wait for one.
    attributes.antialias = false;
    attributes.powerPreference = EM_WEBGL_POWER_PREFERENCE_HIGH_PERFORMANCE;
    const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context =
        emscripten_webgl_create_context(kSelector, &attributes);
    if (context <= 0) {
        LogMessage("this browser gives no WebGL2 context (error ", context, ")");
        return false;
    }
    context_ = static_cast<int>(context);
    emscripten_webgl_make_context_current(context);
    return true;
}

void WebCanvas::FollowPageSize() {
    double css_width = 0.0;
    double css_height = 0.0;
    emscripten_get_element_css_size(kSelector, &css_width, &css_height);
    const double ratio = std::max(emscripten_get_device_pixel_ratio(), 1.0);
    points_ = {static_cast<float>(std::max(css_width, 1.0)),
               static_cast<float>(std::max(css_height, 1.0))};
    const glm::ivec2 pixels{static_cast<int>(std::lround(points_.x * ratio)),
                            static_cast<int>(std::lround(points_.y * ratio))};
    if (pixels == pixels_) return;
    pixels_ = pixels;
    emscripten_set_canvas_element_size(kSelector, pixels_.x, pixels_.y);
}

}  // namespace loopline
