#pragma once

#include <optional>

#include <glm/glm.hpp>

#include "platform/Component.h"

namespace loopline {

/// The canvas that every widget rect and pointer position is measured on, in reference pixels:
/// a phone's portrait screen, scaled to whatever window or page shows it.
inline constexpr glm::vec2 kReferenceCanvas{1080.0f, 1920.0f};

/// A rectangle in reference pixels (on kReferenceCanvas, origin top left).
struct UiRect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    bool Contains(glm::vec2 p) const {
        return p.x >= x && p.y >= y && p.x < x + width && p.y < y + height;
    }
};

/// Base of the UI widgets: where it sits on the canvas and whether it stops presses from
/// reaching the game view behind it.
class Widget : public Component {
  public:
    UiRect rect;
    /// A press inside the rect goes to the UI, never to the game view.
    bool blocks_pointer = false;
    /// Where the host shows the widget, in the pointer's reference pixels, when its layout moves
    /// the screens away from `rect` (a short landscape window folds them into columns). Presses
    /// are tested where the player sees the widget; without a host it is the rect itself.
    std::optional<UiRect> shown;
    const UiRect& shown_rect() const { return shown ? *shown : rect; }

  protected:
    Widget() = default;
    Widget(const Widget&) = default;
    ~Widget() override;
};

}  // namespace loopline
