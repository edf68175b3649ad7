#pragma once

#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "app/render/OverlayItem.h"

struct ImDrawList;
struct ImFont;

namespace loopline {

class Button;
class Image;
class Text;
class Widget;
class World;

/// Where the 1080 x 1920 reference canvas sits in the window, in window points.
struct CanvasPlacement {
    glm::vec2 origin{0.0f};
    float scale = 0.5f;  ///< window points per reference pixel

    glm::vec2 ToWindow(glm::vec2 reference) const { return origin + reference * scale; }
    glm::vec2 ToReference(glm::vec2 window) const { return (window - origin) / scale; }
    glm::vec2 size() const { return glm::vec2(1080.0f, 1920.0f) * scale; }
};

/// Draws the engine's UI model with Dear ImGui, widget by widget in the world's order, so the
/// screens always show exactly what the game logic holds; buttons take clicks through ImGui.
class UiPainter {
  public:
    /// `font` may be null: ImGui's own font serves then.
    explicit UiPainter(ImFont* font) : font_(font) {}

    /// Draws the labels and sprites of the 3D view, then every active widget; between
    /// ImGui::NewFrame and ImGui::Render.
    void Paint(World& world, const CanvasPlacement& canvas,
               const std::vector<OverlayItem>& overlay);
    /// Clicks the buttons pressed during Paint, once ImGui is done with the frame.
    void RunClicks(World& world, const CanvasPlacement& canvas);
    /// Whether an active, opaque picture covers the whole canvas (the loading and consent
    /// screen), so nothing of the 3D view behind it would show.
    static bool HidesView(const World& world);

  private:
    void PaintOverlay(ImDrawList& list, const CanvasPlacement& canvas,
                      const std::vector<OverlayItem>& overlay);
    void PaintImage(ImDrawList& list, const Image& image, glm::vec2 p0, glm::vec2 p1);
    void PaintText(ImDrawList& list, const Text& text, glm::vec2 p0, glm::vec2 p1, float scale);
    void PaintButton(ImDrawList& list, Button& button, glm::vec2 p0, glm::vec2 p1);
    void PaintLoadingAnimation(ImDrawList& list, glm::vec2 p0, glm::vec2 p1, double seconds);
    void PaintLabel(ImDrawList& list, const std::string& text, glm::vec2 centre, float size,
                    unsigned int color);

    ImFont* font_;
    std::vector<Button*> clicked_;  ///< reused every frame
    std::string plain_;             ///< reused for text without markup
};

/// The text without rich-text tags such as <color=#fff> or <b>.
void StripMarkup(const std::string& text, std::string& out);

}  // namespace loopline
