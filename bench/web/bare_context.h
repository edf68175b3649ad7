// The bare pages' WebGL2 context, made as the game's page makes its own: the buffer sized to the
// canvas at the device's pixel ratio before the context, and the game's context attributes.
#pragma once

#include <math.h>

#include <emscripten/html5.h>

/// Sizes #canvas, makes the context and makes it current; its buffer's size in `width` and
/// `height`. A handle of 0 or less when the browser gives no WebGL2.
static inline EMSCRIPTEN_WEBGL_CONTEXT_HANDLE MakeBareContext(int* width, int* height) {
    double css_width = 0.0;
    double css_height = 0.0;
    emscripten_get_element_css_size("#canvas", &css_width, &css_height);
    const double ratio = fmax(emscripten_get_device_pixel_ratio(), 1.0);
    *width = (int)lround(fmax(css_width, 1.0) * ratio);
    *height = (int)lround(fmax(css_height, 1.0) * ratio);
    emscripten_set_canvas_element_size("#canvas", *width, *height);
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.majorVersion = 2;
    attributes.minorVersion = 0;
    attributes.alpha = 0;
    attributes.depth = 1;
    attributes.antialias = 0;
    attributes.powerPreference = EM_WEBGL_POWER_PREFERENCE_HIGH_PERFORMANCE;
    const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context =
        emscripten_webgl_create_context("#canvas", &attributes);
    if (context > 0) emscripten_webgl_make_context_current(context);
    return context;
}
