/*
 * Lets one camera's picture be drawn off screen and taken out as PNG bytes. The calls run
 * SetTarget, BindTarget, the drawing, Resolve, ReadTarget and EncodePng, and a nonzero
 * framebuffer_ is the sign that a target exists. The pixel reading and PNG encoding are free
 * functions, so the window's own screenshot shares them. The methods that touch GL need its
 * context to be current, the destructor included.
 */
#include "app/desktop/GlCameraCapture.h"
#include "platform/Log.h"

#include <cstring>

#include <stb_image_write.h>

namespace loopline {

GlCameraCapture::~GlCameraCapture() {
    DeleteTarget();
}

// Replaces the earlier target, even when the new size is not positive, which leaves no target at
// all. The camera and size are stored last, so after a failure target_camera() stays null.
void GlCameraCapture::SetTarget(Camera& camera, int width, int height) {
    DeleteTarget();
    if (width <= 0 || height <= 0) return;
    constexpr GLsizei kSamples = 4;
    glGenFramebuffers(1, &framebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glGenRenderbuffers(1, &color_);
    glBindRenderbuffer(GL_RENDERBUFFER, color_);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, kSamples, GL_RGBA8, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color_);
    glGenRenderbuffers(1, &depth_);
    glBindRenderbuffer(GL_RENDERBUFFER, depth_);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, kSamples, GL_DEPTH_COMPONENT24, width,
                                     height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
    GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glGenFramebuffers(1, &resolved_framebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, resolved_framebuffer_);
    glGenRenderbuffers(1, &resolved_color_);
    glBindRenderbuffer(GL_RENDERBUFFER, resolved_color_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                              resolved_color_);
    // The second check runs only if the first passed; otherwise it would overwrite the failed
    // status of the multisampled framebuffer.
    if (status == GL_FRAMEBUFFER_COMPLETE) status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        LogMessage("the off-screen target is not usable (status ", status, ")");
        DeleteTarget();
        return;
    }
    camera_ = &camera;
    width_ = width;
    height_ = height;
}

bool GlCameraCapture::BindTarget() {
    if (framebuffer_ == 0) return false;
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glViewport(0, 0, width_, height_);
    return true;
}

// glReadPixels cannot read a multisampled framebuffer, so the samples are first averaged into the
// plain one. Both rectangles must have the same size for such a blit.
void GlCameraCapture::Resolve() {
    if (framebuffer_ == 0) return;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolved_framebuffer_);
    glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Returns an empty image when there is no target or it belongs to another camera. It reads the
// resolved copy, so Resolve has to run after the drawing and before this.
CapturedImage GlCameraCapture::ReadTarget(const Camera& camera) {
    if (framebuffer_ == 0 || &camera != camera_) return {};
    glBindFramebuffer(GL_READ_FRAMEBUFFER, resolved_framebuffer_);
    CapturedImage image = ReadPixelsTopDown(width_, height_);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    return image;
}

std::vector<std::uint8_t> GlCameraCapture::EncodePng(const CapturedImage& image) {
    return EncodePngBytes(image);
}

// A camera that does not own the current target leaves it untouched.
void GlCameraCapture::ReleaseTarget(Camera& camera) {
    if (&camera == camera_) DeleteTarget();
}

// Resets the names and size to zero, so calling it twice, or on a half-built target, does no harm.
void GlCameraCapture::DeleteTarget() {
    if (framebuffer_ != 0) glDeleteFramebuffers(1, &framebuffer_);
    if (color_ != 0) glDeleteRenderbuffers(1, &color_);
    if (depth_ != 0) glDeleteRenderbuffers(1, &depth_);
    if (resolved_framebuffer_ != 0) glDeleteFramebuffers(1, &resolved_framebuffer_);
    if (resolved_color_ != 0) glDeleteRenderbuffers(1, &resolved_color_);
    framebuffer_ = color_ = depth_ = resolved_framebuffer_ = resolved_color_ = 0;
    camera_ = nullptr;
    width_ = height_ = 0;
}

CapturedImage ReadPixelsTopDown(int width, int height) {
    CapturedImage image;
    if (width <= 0 || height <= 0) return image;
    image.width = width;
    image.height = height;
    // The cast comes first so that the whole product is computed in std::size_t rather than int.
    image.rgba.resize(static_cast<std::size_t>(width) * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, image.rgba.data());
    // GL counts rows from the bottom; pictures are stored from the top.
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    std::vector<std::uint8_t> swap(row);
    // Swaps rows in pairs from the outside in. With height 5, rows 0 and 4 then 1 and 3 change
    // places, and the middle row 2 stays.
    for (int y = 0; y < height / 2; ++y) {
        std::uint8_t* top = image.rgba.data() + row * y;
        std::uint8_t* bottom = image.rgba.data() + row * (height - 1 - y);
        std::memcpy(swap.data(), top, row);
        std::memcpy(top, bottom, row);
        std::memcpy(bottom, swap.data(), row);
    }
    return image;
}

namespace {

// Write callback for stb: context is the vector that EncodePngBytes passes in, and appending keeps
// the bytes in order however many pieces arrive.
void AppendBytes(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(context);
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

}  // namespace

std::vector<std::uint8_t> EncodePngBytes(const CapturedImage& image) {
    std::vector<std::uint8_t> png;
    // stb trusts the width, height and stride it is given, so a buffer of any other size is
    // refused before it could be read past its end.
    if (image.width <= 0 || image.height <= 0 ||
        image.rgba.size() != static_cast<std::size_t>(image.width) * image.height * 4)
        return png;
    if (stbi_write_png_to_func(AppendBytes, &png, image.width, image.height, 4, image.rgba.data(),
                               image.width * 4) == 0)
        png.clear();
    return png;
}

}  // namespace loopline
