#include "app/desktop/DesktopApp.h"

#include <iostream>

#include <SDL.h>

#include "app/desktop/DesktopGame.h"

namespace loopline {

int RunDesktop(const DesktopOptions& options) {
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER) != 0) {
        std::cerr << "loopline: cannot start SDL: " << SDL_GetError() << "\n";
        return 1;
    }
    // Sound is a nicety: without an audio device the game plays silent.
    SDL_InitSubSystem(SDL_INIT_AUDIO);
    int code = 1;
    {
        DesktopGame game(options);
        code = game.Run();
    }
    SDL_Quit();
    return code;
}

}  // namespace loopline
