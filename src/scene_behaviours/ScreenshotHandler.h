#pragma once

#include "platform/Behaviour.h"

namespace loopline {

class Camera;
class World;

/// The debug screenshot: renders the camera on this object into an off-screen target and
/// writes it as "CameraScreenshot.png" in the data folder.
class ScreenshotHandler final : public Cloneable<ScreenshotHandler, Behaviour> {
  public:
    /// The handler that woke last in this world (the world keeps it, not a global).
    static ScreenshotHandler* instance(World& world);
    Camera* myCamera = nullptr;              ///< the camera on the same object
    bool takeScreenshotOnNextFrame = false;  ///< a capture is pending

    void Awake() override;
    static void TakeScreenshot_Static(World& world, int width, int height);
    void TakeScreenshot(int width, int height);
    /// The capture, after myCamera has rendered a frame into the target.
    void OnPostRender() override;
};

}  // namespace loopline
