// The bare page that the game's start-up is measured against: the same toolchain and flags, the
// same WebGL2 context as the game's (its attributes, and its buffer sized to the page at the
// device's pixel ratio, made before the context), one cleared frame, the same performance mark.
#include <GLES3/gl3.h>
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include "bare_context.h"

static void Frame(void) {
    glClearColor(0.06f, 0.06f, 0.08f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    EM_ASM(performance.mark("loopline-first-frame"));
    emscripten_cancel_main_loop();
}

int main(void) {
    int width = 0;
    int height = 0;
    if (MakeBareContext(&width, &height) <= 0) return 1;
    emscripten_set_main_loop(Frame, 0, 1);
    return 0;
}
