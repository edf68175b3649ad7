#include "app/desktop/DesktopApp.h"

#include <iostream>

#include <SDL.h>

#include "app/desktop/DesktopGame.h"

namespace loopline {

int RunDesktop(const DesktopOptions& options) {
    // Sound and controllers start after the first frame is on screen (see DesktopGame).
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::cerr << "loopline: cannot start SDL: " << SDL_GetError() << "\n";
        return 1;
    }
    int code = 1;
    {
        DesktopGame game(options);
        code = game.Run();
    }
    SDL_Quit();
    return code;
}

}  // namespace loopline
