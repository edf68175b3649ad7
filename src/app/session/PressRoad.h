#pragma once

#include <optional>

#include <glm/glm.hpp>

#include "app/ui/UiPainter.h"

namespace loopline {

class Widget;
class World;

/// A host's number for a pointer: each finger's own, and one for the mouse.
using PointerId = long long;
inline constexpr PointerId kMousePointer = -1;

/// What a press at a reference point lands on, as the world decides it.
struct PressLanding {
    enum class Kind {
        kOffView,  ///< in the letterbox around the view: nothing
        kWidget,   ///< a widget that takes the press (a button clicks, a screen swallows it)
        kWorld,    ///< the game view: the press ray and the train's throttle
    };
    Kind kind = Kind::kOffView;
    const Widget* widget = nullptr;  ///< for kWidget
    /// Where the world gets the press: the point itself, or for a press beside the canvas on a
    /// screen that fills it (a blocker, the consent screen), the nearest point of the canvas,
    /// so the world finds the same screen there.
    glm::vec2 reference{0.0f};
};

/// Where a press at this reference point lands: the same answer whether a mouse, a finger or a
/// script pressed there. `canvas` gives the view, which may reach beyond the canvas.
PressLanding WherePressLands(const World& world, glm::vec2 reference,
                             const CanvasPlacement& canvas = {});

/// The one road every press takes, from any host: the first pointer down owns the press until
/// it lifts, and its down, moves and up reach the world's input as reference points. The world
/// then decides what they land on, as it does for a script's press.
class PressRoad {
  public:
    void Down(World& world, const CanvasPlacement& canvas, PointerId id, glm::vec2 point);
    void Move(World& world, const CanvasPlacement& canvas, PointerId id, glm::vec2 point);
    void Up(World& world, const CanvasPlacement& canvas, PointerId id, glm::vec2 point);

  private:
    std::optional<PointerId> owner_;
};

}  // namespace loopline
