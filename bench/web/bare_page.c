// The bare page that the game's start-up is measured against: the same toolchain and flags,
// a WebGL2 context, one cleared frame, the same performance mark.
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>
#include <GLES3/gl3.h>

static void Frame(void) {
    glClearColor(0.06f, 0.06f, 0.08f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    EM_ASM(performance.mark("loopline-first-frame"));
    emscripten_cancel_main_loop();
}

int main(void) {
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.majorVersion = 2;
    attributes.alpha = 0;
    const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context =
        emscripten_webgl_create_context("#canvas", &attributes);
    if (context <= 0) return 1;
    emscripten_webgl_make_context_current(context);
    emscripten_set_main_loop(Frame, 0, 1);
    return 0;
}
