/*
 * Drives a space press through a whole world and checks the picture that reaches the disk. A fake
 * capture replaces the window, so the bytes of the file are known in advance. A shot needs three
 * things in order: the key, a frame that notices it, and the notice that the camera has rendered.
 * A good write, an unwritable folder and a world without a capture are covered.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/Camera.h"
#include "platform/CameraCapture.h"
#include "platform/World.h"
#include "scene_behaviours/GameHandler.h"
#include "scene_behaviours/ScreenshotHandler.h"
#include "support/StoreFiles.h"

namespace loopline {
namespace {

/// Stands in for the window: remembers the target and hands back a recognisable picture.
class FakeCapture final : public CameraCapture {
  public:
    void SetTarget(Camera&, int w, int h) override {
        width = w;
        height = h;
        has_target = true;
    }
    CapturedImage ReadTarget(const Camera&) override {
        // Four bytes per pixel, so a 1024 by 768 target gives 3,145,728 bytes.
        return {width, height,
                std::vector<std::uint8_t>(static_cast<std::size_t>(width * height * 4), 7)};
    }
    std::vector<std::uint8_t> EncodePng(const CapturedImage& image) override {
        ++encoded;
        // The count is raised before it is used, so the first picture ends in 1 and the second in
        // 2, which tells a replaced file from the old one.
        return {static_cast<std::uint8_t>(image.width & 0xff),
                static_cast<std::uint8_t>(image.height & 0xff), static_cast<std::uint8_t>(encoded)};
    }
    void ReleaseTarget(Camera&) override { has_target = false; }

    int width = 0;
    int height = 0;
    bool has_target = false;
    int encoded = 0;
};

struct ShotFixture {
    explicit ShotFixture(const std::string& folder)
        : world(WorldOptions{.seed = 1, .store = nullptr, .data_folder = folder}) {
        world.set_camera_capture(&capture);
        camera_object = &world.CreateObject("Main Camera");
        camera_object->AddComponent<Camera>();
        camera_object->AddComponent<ScreenshotHandler>();
        world.CreateObject("GameHandler").AddComponent<GameHandler>();
        world.Tick();
    }
    // The render notice comes from here, after the frame that sees the key; the other way round it
    // would find no capture pending.
    void PressSpaceAndRender() {
        world.input().KeyDown("space");
        world.Frame();
        world.NotifyCameraRendered(*camera_object);
    }
    // Declared before the world, which is given its address, so it is destroyed after the world.
    FakeCapture capture;
    World world;
    SceneObject* camera_object = nullptr;
};

// A file that cannot be opened gives an empty vector, so a missing picture shows up as a failed
// comparison.
std::vector<char> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(ScreenshotHandler, SpaceWritesTheCameraPictureAndASecondPressReplacesIt) {
    const std::string folder = FreshFolder("shot-ok").string();
    ShotFixture f(folder);
    f.PressSpaceAndRender();
    EXPECT_EQ(f.capture.width, 1024);
    EXPECT_EQ(f.capture.height, 768);
    EXPECT_FALSE(f.capture.has_target);
    const std::string file = folder + "/CameraScreenshot.png";
    EXPECT_EQ(ReadAll(file), (std::vector<char>{0, 0, 1}));  // 1024 & 0xff, 768 & 0xff, first
    ASSERT_EQ(f.world.device().log().size(), 1u);
    EXPECT_EQ(f.world.device().log()[0], "Saved CameraScreenshot.png");

    f.PressSpaceAndRender();
    EXPECT_EQ(ReadAll(file), (std::vector<char>{0, 0, 2}));
    EXPECT_EQ(f.world.device().log().size(), 2u);
    // A render without a pending capture writes nothing.
    f.world.NotifyCameraRendered(*f.camera_object);
    EXPECT_EQ(f.capture.encoded, 2);
}

TEST(ScreenshotHandler, UnwritableFolderReportsAndStillReleasesTheTarget) {
    // A missing folder cannot be written, even by root.
    const std::string folder = (FreshFolder("shot-missing") / "does/not/exist").string();
    ShotFixture f(folder);
    // Started after the fixture is built, so only output from the press is searched.
    testing::internal::CaptureStderr();
    f.PressSpaceAndRender();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("could not write the screenshot"), std::string::npos);
    EXPECT_FALSE(f.capture.has_target);
    EXPECT_TRUE(f.world.device().log().empty());
}

TEST(ScreenshotHandler, HeadlessWorldIgnoresSpace) {
    World world;
    SceneObject& cam = world.CreateObject("Main Camera");
    cam.AddComponent<Camera>();
    auto& handler = cam.AddComponent<ScreenshotHandler>();
    world.CreateObject("GameHandler").AddComponent<GameHandler>();
    world.Tick();
    world.input().KeyDown("space");
    world.Frame();
    EXPECT_FALSE(handler.takeScreenshotOnNextFrame);
}

}  // namespace
}  // namespace loopline
