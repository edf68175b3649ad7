#include "app/desktop/GameWindow.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

#include <GL/glew.h>

#include "app/desktop/GlCameraCapture.h"
#include "platform/Log.h"

namespace loopline {

GameWindow::~GameWindow() {
    if (context_ != nullptr) SDL_GL_DeleteContext(context_);
    if (window_ != nullptr) SDL_DestroyWindow(window_);
}

bool GameWindow::Open(const std::string& title, glm::ivec2 size) {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               size.x, size.y,
                               SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (window_ == nullptr) {
        LogMessage("cannot open the window: ", SDL_GetError());
        return false;
    }
    context_ = SDL_GL_CreateContext(window_);
    if (context_ == nullptr) {
        LogMessage("no OpenGL 3.3 core context: ", SDL_GetError());
        return false;
    }
    SDL_GL_MakeCurrent(window_, context_);
    SDL_GL_SetSwapInterval(1);
    glewExperimental = GL_TRUE;
    const GLenum glew = glewInit();
    // GLEW 2.1 asks GLX for its extensions even on EGL or Wayland and reports "no GLX display";
    // the GL functions themselves are loaded all the same.
    if (glew != GLEW_OK && glew != GLEW_ERROR_NO_GLX_DISPLAY) {
        LogMessage("cannot load OpenGL: ", glewGetErrorString(glew));
        return false;
    }
    glGetError();  // glewInit leaves GL_INVALID_ENUM behind on core profiles
    return true;
}

glm::ivec2 GameWindow::size_points() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return {w, h};
}

glm::ivec2 GameWindow::size_pixels() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return {w, h};
}

bool GameWindow::SaveBackBuffer(const std::string& path) const {
    const glm::ivec2 size = size_pixels();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    CapturedImage image = ReadPixelsTopDown(size.x, size.y);
    // The window has no alpha worth keeping; a PNG viewer should see what the player saw.
    for (std::size_t i = 3; i < image.rgba.size(); i += 4)
        image.rgba[i] = 255;
    const std::vector<std::uint8_t> png = EncodePngBytes(image);
    if (png.empty()) return false;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    return static_cast<bool>(out);
}

void GameWindow::Present() {
    SDL_GL_SwapWindow(window_);
}

std::string FindScreenFont() {
    namespace fs = std::filesystem;
    // Quicksand's rounded letters suit a casual game; DejaVu Sans stands in where it is missing.
    for (const char* known :
         {"/usr/share/fonts/truetype/quicksand/Quicksand-Bold.ttf",
          "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "/usr/share/fonts/TTF/DejaVuSans.ttf",
          "/usr/share/fonts/dejavu/DejaVuSans.ttf"}) {
        std::error_code error;
        if (fs::is_regular_file(known, error)) return known;
    }
    // Other distributions keep the same files in other folders.
    std::string fallback;
    std::error_code error;
    fs::recursive_directory_iterator it("/usr/share/fonts",
                                        fs::directory_options::skip_permission_denied, error);
    for (; !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        const fs::path name = it->path().filename();
        if (name == "Quicksand-Bold.ttf") return it->path().string();
        if (name == "DejaVuSans.ttf" && fallback.empty()) fallback = it->path().string();
    }
    return fallback;
}

}  // namespace loopline
