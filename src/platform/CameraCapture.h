#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace loopline {

class Camera;

/// Pixels read back from a render target: rows top to bottom, 8-bit RGBA.
struct CapturedImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
};

/// Off-screen rendering of one camera, offered by the window; headless runs have none.
class CameraCapture {
  public:
    virtual ~CameraCapture() = default;
    /// Points the camera at a temporary width x height target with a 16-bit depth buffer.
    virtual void SetTarget(Camera& camera, int width, int height) = 0;
    /// The camera's current target, read back; empty when it has none.
    virtual CapturedImage ReadTarget(const Camera& camera) = 0;
    virtual std::vector<std::uint8_t> EncodePng(const CapturedImage& image) = 0;
    /// Releases the temporary target; the camera renders to the screen again.
    virtual void ReleaseTarget(Camera& camera) = 0;
};

}  // namespace loopline
