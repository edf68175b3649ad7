/*
 * On the press of space, asks the world's registered screenshot handler for a 1024 by 768 capture.
 */
#include "scene_behaviours/GameHandler.h"

#include "platform/World.h"
#include "scene_behaviours/ScreenshotHandler.h"

namespace loopline {

void GameHandler::Update() {
    if (world().input().GetKeyDown("space"))
        ScreenshotHandler::TakeScreenshot_Static(world(), 1024, 768);
}

}  // namespace loopline
