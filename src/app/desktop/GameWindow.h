#pragma once

#include <memory>
#include <string>

#include <SDL.h>
#include <glm/glm.hpp>

namespace loopline {

/// The phone-shaped SDL window with its OpenGL 3.3 core context.
class GameWindow {
  public:
    static constexpr int kWidth = 540;
    static constexpr int kHeight = 960;

    GameWindow() = default;
    ~GameWindow();
    GameWindow(const GameWindow&) = delete;
    GameWindow& operator=(const GameWindow&) = delete;

    /// Opens the window at `size` points and the context; false with one message on stderr if
    /// it cannot.
    bool Open(const std::string& title, glm::ivec2 size);
    SDL_Window* window() const { return window_; }
    /// Window size in points (what mouse events report).
    glm::ivec2 size_points() const;
    /// Drawable size in pixels (what GL draws into); larger on high-DPI screens.
    glm::ivec2 size_pixels() const;
    /// Saves the back buffer as it is about to be presented, as a PNG file; false if it fails.
    bool SaveBackBuffer(const std::string& path) const;
    void Present();

  private:
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
};

/// Quicksand-Bold.ttf under /usr/share/fonts, else DejaVuSans.ttf, else empty.
std::string FindScreenFont();

}  // namespace loopline
