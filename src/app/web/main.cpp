// The browser's entry point: the page's script calls main once the files are in place; the
// browser then calls one frame per display refresh.
#include <emscripten/emscripten.h>

#include "app/web/WebGame.h"

int main() {
    // The game lives as long as the page: the main loop never returns to main.
    auto* game = new loopline::WebGame("/scenes/main.json");
    if (!game->Start()) return 1;
    emscripten_set_main_loop_arg([](void* self) { static_cast<loopline::WebGame*>(self)->Frame(); },
                                 game, 0, EM_TRUE);
    return 0;
}
