/*
 * Compiles a pair of GLSL bodies, links them into a GL program and tables its active uniforms'
 * locations. Build must succeed before Uniform can find anything; lookups then search the table
 * without calling the GL. The object owns the program, so its destructor needs the GL context
 * still current.
 */
#include "app/render/ShaderProgram.h"
#include "platform/Log.h"

namespace loopline {

namespace {

GLuint CompileShader(const std::string& what, GLenum type, const char* body) {
    const GLuint shader = glCreateShader(type);
    // GLSL wants #version ahead of all other code, so it goes in as the first string and a body
    // must not carry its own.
    const char* sources[] = {ShaderVersionLine(), body};
    glShaderSource(shader, 2, sources, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        char log[1024] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        LogMessage("the ", what, " shader does not compile: ", log);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

const char* ShaderVersionLine() {
#if defined(__EMSCRIPTEN__)
    // GLSL ES gives fragment shaders no default precision for float or sampler2DShadow.
    return "#version 300 es\nprecision highp float;\nprecision highp sampler2DShadow;\n";
#else
    return "#version 330 core\n";
#endif
}

ShaderProgram::~ShaderProgram() {
    if (program_ != 0) glDeleteProgram(program_);
}

bool ShaderProgram::Build(const std::string& what, const char* vertex_body,
                          const char* fragment_body) {
    const GLuint vertex = CompileShader(what, GL_VERTEX_SHADER, vertex_body);
    const GLuint fragment = CompileShader(what, GL_FRAGMENT_SHADER, fragment_body);
    // Tested only after both stages have compiled, so one run logs the errors of both.
    if (vertex == 0 || fragment == 0) {
        if (vertex != 0) glDeleteShader(vertex);
        if (fragment != 0) glDeleteShader(fragment);
        return false;
    }
    program_ = glCreateProgram();
    glAttachShader(program_, vertex);
    glAttachShader(program_, fragment);
    glLinkProgram(program_);
    // Attached shaders are only marked here; the GL frees them along with the program.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint ok = GL_FALSE;
    glGetProgramiv(program_, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        char log[1024] = {};
        glGetProgramInfoLog(program_, sizeof log, nullptr, log);
        LogMessage("the ", what, " shader program does not link: ", log);
        return false;
    }
    GLint count = 0;
    glGetProgramiv(program_, GL_ACTIVE_UNIFORMS, &count);
    for (GLint i = 0; i < count; ++i) {
        char name[128] = {};
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(program_, static_cast<GLuint>(i), sizeof name, &length, &size, &type,
                           name);
        // An array is listed by its first element: `uniform vec4 a[4]` is found as `a[0]`, not
        // `a`.
        uniforms_.emplace_back(std::string(name, static_cast<std::size_t>(length)),
                               glGetUniformLocation(program_, name));
    }
    return true;
}

GLint ShaderProgram::Uniform(std::string_view name) const {
    for (const auto& [known, location] : uniforms_)
        if (known == name) return location;
    // The glUniform calls ignore location -1, so setting a uniform the linker dropped does
    // nothing.
    return -1;
}

}  // namespace loopline
