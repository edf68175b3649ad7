/*
 * Captures one camera frame to a PNG in two stages. A request points the camera at an off-screen
 * target and raises a flag; the post-render callback then reads that target, encodes it, writes
 * the file and hands the camera back. The static entry finds its handler through the world, so it
 * does nothing until a handler has registered itself in Awake.
 */
#include "scene_behaviours/ScreenshotHandler.h"

#include <cstdio>
#include <fstream>

#include "platform/Camera.h"
#include "platform/CameraCapture.h"
#include "platform/Log.h"
#include "platform/SceneObject.h"
#include "platform/World.h"

namespace loopline {

namespace {

constexpr const char* kFileName = "CameraScreenshot.png";

/// Writes next to the target and renames over it, so a failed write never leaves half a file.
bool WriteFileReplacing(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    const std::string temporary = path + ".part";
    {
        // The inner block ends the stream's life, which flushes and closes the file before it is
        // renamed.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            out.close();
            std::remove(temporary.c_str());
            return false;
        }
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace

ScreenshotHandler* ScreenshotHandler::instance(World& world) {
    return world.instance<ScreenshotHandler>();
}

void ScreenshotHandler::Awake() {
    // Replaces whichever handler was registered before.
    world().set_instance(this);
    myCamera = object().GetComponent<Camera>();
}

void ScreenshotHandler::TakeScreenshot_Static(World& world, int width, int height) {
    if (ScreenshotHandler* handler = instance(world)) handler->TakeScreenshot(width, height);
}

void ScreenshotHandler::TakeScreenshot(int width, int height) {
    CameraCapture* capture = world().camera_capture();
    // Headless runs render nothing, so there is nothing to capture.
    if (capture == nullptr || myCamera == nullptr) return;
    // The target has to be set before the frame is drawn, because OnPostRender only reads back
    // what was rendered into it.
    capture->SetTarget(*myCamera, width, height);
    takeScreenshotOnNextFrame = true;
}

void ScreenshotHandler::OnPostRender() {
    if (!takeScreenshotOnNextFrame) return;
    // Cleared before the work starts, so one request gives one attempt, even when that attempt
    // fails.
    takeScreenshotOnNextFrame = false;
    CameraCapture* capture = world().camera_capture();
    if (capture == nullptr || myCamera == nullptr) return;
    const CapturedImage image = capture->ReadTarget(*myCamera);
    const std::vector<std::uint8_t> png = capture->EncodePng(image);
    const std::string folder = world().device().data_folder();
    const std::string path = (folder.empty() ? std::string(".") : folder) + "/" + kFileName;
    // An encoder result without bytes counts as a failure and leaves an earlier screenshot
    // untouched.
    if (!png.empty() && WriteFileReplacing(path, png)) {
        world().device().DebugLog(std::string("Saved ") + kFileName);
    } else {
        LogMessage("could not write the screenshot ", path);
    }
    // Whatever happened to the file, the camera draws to the screen again.
    capture->ReleaseTarget(*myCamera);
}

}  // namespace loopline
