/*
 * Packs one pass's instances into a single uniform buffer. A pass calls Clear, then Add for each
 * draw while keeping the returned starts, then Upload, and only then Bind before each draw. Init
 * must come first, because it makes the buffer and sets the spacing that Add follows.
 */
#include "app/render/InstanceUniforms.h"

#include <algorithm>
#include <numeric>

namespace loopline {

InstanceUniforms::~InstanceUniforms() {
    if (buffer_ != 0) glDeleteBuffers(1, &buffer_);
}

bool InstanceUniforms::Init() {
    static_assert(kPerDraw * 6 == 768, "the shaders' block holds kPerDraw instances");
    GLint alignment = 1;
    glGetIntegerv(GL_UNIFORM_BUFFER_OFFSET_ALIGNMENT, &alignment);
    const auto bytes = static_cast<std::size_t>(std::max(alignment, 1));
    // The smallest instance count whose bytes are a multiple of the alignment: for 256 bytes,
    // gcd(256, 96) is 32, so the step is 8 instances, or 768 bytes.
    step_ = bytes / std::gcd(bytes, sizeof(MeshInstance));
    glGenBuffers(1, &buffer_);
    return buffer_ != 0;
}

void InstanceUniforms::Attach(GLuint program) {
    const GLuint block = glGetUniformBlockIndex(program, "Instances");
    if (block != GL_INVALID_INDEX) glUniformBlockBinding(program, block, kBinding);
}

void InstanceUniforms::Clear() {
    held_.clear();
}

std::size_t InstanceUniforms::Add(const MeshInstance* instances, std::size_t count) {
    // Rounds up to the next step: with 10 held and a step of 8, the draw starts at 16 and 10 to 15
    // are padding.
    const std::size_t start = (held_.size() + step_ - 1) / step_ * step_;
    held_.resize(start);
    held_.insert(held_.end(), instances, instances + count);
    return start;
}

void InstanceUniforms::Upload() {
    // The last draw's binding spans a whole block whatever it holds: the GL checks the bound
    // range against the block's size.
    const std::size_t needed = held_.size() + kPerDraw;
    glBindBuffer(GL_UNIFORM_BUFFER, buffer_);
    if (needed > capacity_) {
        capacity_ = needed + needed / 2;
        glBufferData(GL_UNIFORM_BUFFER, static_cast<GLsizeiptr>(capacity_ * sizeof(MeshInstance)),
                     nullptr, GL_STREAM_DRAW);
    }
    if (!held_.empty())
        glBufferSubData(GL_UNIFORM_BUFFER, 0,
                        static_cast<GLsizeiptr>(held_.size() * sizeof(MeshInstance)), held_.data());
}

void InstanceUniforms::Bind(std::size_t start) const {
    glBindBufferRange(GL_UNIFORM_BUFFER, kBinding, buffer_,
                      static_cast<GLintptr>(start * sizeof(MeshInstance)),
                      static_cast<GLsizeiptr>(kPerDraw * sizeof(MeshInstance)));
}

}  // namespace loopline
