// The bare page that the game's start-up is measured against: the same toolchain and flags, the
// same WebGL2 context as the game's (its attributes, and its buffer sized to the page at the
// device's pixel ratio, made before the context), one cleared frame, the same performance mark.
#include <math.h>

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>
#include <GLES3/gl3.h>

static void Frame(void) {
    glClearColor(0.06f, 0.06f, 0.08f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    EM_ASM(performance.mark("loopline-first-frame"));
    emscripten_cancel_main_loop();
}

int main(void) {
    double width = 0.0;
    double height = 0.0;
    emscripten_get_element_css_size("#canvas", &width, &height);
    const double ratio = fmax(emscripten_get_device_pixel_ratio(), 1.0);
    emscripten_set_canvas_element_size("#canvas", (int)lround(fmax(width, 1.0) * ratio),
                                       (int)lround(fmax(height, 1.0) * ratio));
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
    if (context <= 0) return 1;
    emscripten_webgl_make_context_current(context);
    emscripten_set_main_loop(Frame, 0, 1);
    return 0;
}
