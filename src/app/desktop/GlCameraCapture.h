#pragma once

#include <cstdint>
#include <vector>

#include <GL/glew.h>

#include "app/session/GameSession.h"
#include "platform/CameraCapture.h"

namespace loopline {

/// The window's off-screen target for one camera: a 4x multisampled framebuffer with an 8-bit
/// RGBA colour buffer and a 24-bit depth buffer, resolved into a plain one that is read back
/// with glReadPixels and encoded with stb.
class GlCameraCapture final : public CameraCapture, public OffscreenCamera {
  public:
    GlCameraCapture() = default;
    ~GlCameraCapture() override;
    GlCameraCapture(const GlCameraCapture&) = delete;
    GlCameraCapture& operator=(const GlCameraCapture&) = delete;

    void SetTarget(Camera& camera, int width, int height) override;
    CapturedImage ReadTarget(const Camera& camera) override;
    std::vector<std::uint8_t> EncodePng(const CapturedImage& image) override;
    void ReleaseTarget(Camera& camera) override;

    /// The camera whose frame goes to the target, or null when none is pending.
    const Camera* target_camera() const override { return camera_; }
    /// Binds the target for drawing and sets the viewport to it; false when there is none.
    bool BindTarget() override;
    /// Resolves the multisampled picture drawn since BindTarget into the one ReadTarget reads.
    void Resolve() override;
    DrawTarget target() const override { return {framebuffer_, {0, 0, width_, height_}}; }
    float aspect() const override {
        return height_ > 0 ? static_cast<float>(width_) / static_cast<float>(height_) : 1.0f;
    }

  private:
    void DeleteTarget();

    const Camera* camera_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    GLuint framebuffer_ = 0;  ///< multisampled, drawn into
    GLuint color_ = 0;
    GLuint depth_ = 0;
    GLuint resolved_framebuffer_ = 0;  ///< single-sampled, read back
    GLuint resolved_color_ = 0;
};

/// Reads the bound read framebuffer's rectangle from (0, 0) as top-to-bottom RGBA rows.
CapturedImage ReadPixelsTopDown(int width, int height);
/// PNG bytes of the image; empty when it has no pixels.
std::vector<std::uint8_t> EncodePngBytes(const CapturedImage& image);

}  // namespace loopline
