#pragma once

#include <memory>
#include <string>

#include <SDL.h>
#include <glm/glm.hpp>

struct ImFont;
struct ImFontAtlas;

namespace loopline {

/// The phone-shaped SDL window with its OpenGL 3.3 core context and Dear ImGui set up on it.
class GameWindow {
  public:
    static constexpr int kWidth = 540;
    static constexpr int kHeight = 960;

    GameWindow() = default;
    ~GameWindow();
    GameWindow(const GameWindow&) = delete;
    GameWindow& operator=(const GameWindow&) = delete;

    /// The screens' TrueType font rasterised into an atlas, with ImGui's own font when it is not
    /// installed. Needs no window and no ImGui context, so it runs on the loader thread while
    /// the window opens; it must be done before StartUi.
    static std::unique_ptr<ImFontAtlas> BuildFontAtlas();

    /// Opens the window and the context; false with one message on stderr if it cannot.
    bool Open(const std::string& title);
    /// Starts ImGui on the window with the atlas of BuildFontAtlas, which the window keeps.
    void StartUi(std::unique_ptr<ImFontAtlas> atlas);
    SDL_Window* window() const { return window_; }
    /// The screens' font: Quicksand Bold, else DejaVu Sans, else ImGui's own font.
    ImFont* font() const { return font_; }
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
    std::unique_ptr<ImFontAtlas> atlas_;  ///< outlives the ImGui context that draws with it
    ImFont* font_ = nullptr;
    bool imgui_ready_ = false;
};

/// Quicksand-Bold.ttf under /usr/share/fonts, else DejaVuSans.ttf, else empty.
std::string FindScreenFont();

}  // namespace loopline
