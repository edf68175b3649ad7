#include "app/desktop/DesktopApp.h"

#include <SDL.h>

#include "app/desktop/DesktopGame.h"

namespace loopline {

int RunDesktop(const DesktopOptions& options) {
    int code = 1;
    {
        // The game starts SDL itself, once the scene is building on its own thread.
        DesktopGame game(options);
        code = game.Run();
    }
    SDL_Quit();
    return code;
}

}  // namespace loopline
