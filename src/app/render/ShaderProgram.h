#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/render/Gl.h"

namespace loopline {

/// The first line of every shader: GLSL 3.30 core on the desktop, GLSL ES 3.00 in the browser,
/// with the precisions ES asks for. Nothing else in the shaders differs between the two.
const char* ShaderVersionLine();

/// One linked GL program built from a vertex and a fragment shader body (without the version
/// line, which is prepended here).
class ShaderProgram {
  public:
    ShaderProgram() = default;
    ~ShaderProgram();
    ShaderProgram(const ShaderProgram&) = delete;
    ShaderProgram& operator=(const ShaderProgram&) = delete;

    /// Compiles and links; false with the driver's message on stderr, naming `what`.
    bool Build(const std::string& what, const char* vertex_body, const char* fragment_body);
    GLuint id() const { return program_; }
    /// A uniform's location, from the table made at the link: a frame asks the GL nothing.
    /// -1 for a name the program does not use.
    GLint Uniform(std::string_view name) const;

  private:
    GLuint program_ = 0;
    std::vector<std::pair<std::string, GLint>> uniforms_;  ///< every active uniform, by name
};

}  // namespace loopline
