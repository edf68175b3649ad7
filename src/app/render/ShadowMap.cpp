#include "app/render/ShadowMap.h"
#include "platform/Log.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

namespace loopline {

ShadowMap::~ShadowMap() {
    if (framebuffer_ != 0) glDeleteFramebuffers(1, &framebuffer_);
    if (texture_ != 0) glDeleteTextures(1, &texture_);
}

bool ShadowMap::Init(int size) {
    size_ = size;
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    // 16-bit depth is plenty for an orthographic map a few hundred units deep, and half the
    // memory of 32.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, size, size, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_SHORT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Comparison in the sampler: each lookup is already a 2x2 filtered test.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glBindTexture(GL_TEXTURE_2D, 0);

    glGenFramebuffers(1, &framebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, texture_, 0);
    const GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        LogMessage("the shadow map is not usable (status ", status, ")");
        return false;
    }
    return true;
}

void ShadowMap::Fit(const glm::mat4& camera_view_projection, glm::vec3 camera_position,
                    glm::vec3 to_sun, float reach, float height) {
    // The view's four corner rays, cut where they meet the ground or at `reach`.
    const glm::mat4 inverse = glm::inverse(camera_view_projection);
    std::array<glm::vec3, 8> corners{};
    int n = 0;
    for (float y : {-1.0f, 1.0f})
        for (float x : {-1.0f, 1.0f}) {
            const glm::vec4 near_h = inverse * glm::vec4(x, y, -1.0f, 1.0f);
            const glm::vec4 far_h = inverse * glm::vec4(x, y, 1.0f, 1.0f);
            const glm::vec3 near_point = glm::vec3(near_h) / near_h.w;
            const glm::vec3 direction = glm::normalize(glm::vec3(far_h) / far_h.w - near_point);
            float along = reach;
            if (direction.y < -1e-4f) along = std::min(along, -camera_position.y / direction.y);
            corners[n++] = near_point;
            corners[n++] = camera_position + direction * along;
        }
    const glm::vec3 up = std::abs(to_sun.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
    const glm::mat4 view = glm::lookAt(glm::vec3(0.0f), -to_sun, up);
    glm::vec3 lo(1e30f), hi(-1e30f);
    for (const glm::vec3& corner : corners) {
        const glm::vec3 p = glm::vec3(view * glm::vec4(corner, 1.0f));
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    // Whole texels and a size rounded up to a step, so the map does not shimmer as the camera
    // glides along.
    const float extent = std::ceil(std::max(hi.x - lo.x, hi.y - lo.y) / 16.0f) * 16.0f + 8.0f;
    texel_world_ = extent / static_cast<float>(size_);
    const glm::vec2 centre = (glm::vec2(lo) + glm::vec2(hi)) * 0.5f;
    const glm::vec2 snapped = glm::floor(centre / texel_world_) * texel_world_;
    const float half = extent * 0.5f;
    // Looking along -z: what is nearer the sun has the larger z. Casters up to `height` above
    // the ground may stand outside the view and still throw a shadow into it.
    const glm::mat4 projection = glm::ortho(snapped.x - half, snapped.x + half, snapped.y - half,
                                            snapped.y + half, -hi.z - height, -lo.z + 1.0f);
    light_matrix_ = projection * view;
}

void ShadowMap::BeginPass() const {
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glViewport(0, 0, size_, size_);
    glClear(GL_DEPTH_BUFFER_BIT);
}

}  // namespace loopline
