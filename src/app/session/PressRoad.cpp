/*
 * Carries one pointer's press from window points to the world's input. Down claims the road and
 * sends on the landing's reference point, Move and Up act for the owner alone, and Up frees the
 * road.
 */
#include "app/session/PressRoad.h"

#include "app/ui/ScreenPlacement.h"
#include "platform/Widget.h"
#include "platform/World.h"

namespace loopline {

PressLanding WherePressLands(const World& world, glm::vec2 reference,
                             const CanvasPlacement& canvas) {
    if (!canvas.OnView(reference)) return {PressLanding::Kind::kOffView, nullptr, reference};
    if (const Widget* widget = world.BlockingWidgetAt(reference))
        return {PressLanding::Kind::kWidget, widget, reference};
    // Beside the canvas only a screen that fills it reaches out over the rest of the view.
    const glm::vec2 inside = glm::clamp(reference, glm::vec2(0.0f), kReferenceCanvas - 1.0f);
    // A point at x = -30 is looked up again at x = 0; unless the widget there fills the canvas,
    // the press goes to the world at its original point.
    if (inside != reference)
        if (const Widget* widget = world.BlockingWidgetAt(inside);
            widget != nullptr && FillsCanvas(widget->rect))
            return {PressLanding::Kind::kWidget, widget, inside};
    return {PressLanding::Kind::kWorld, nullptr, reference};
}

void PressRoad::Down(World& world, const CanvasPlacement& canvas, PointerId id, glm::vec2 point) {
    if (owner_) return;
    const PressLanding landing = WherePressLands(world, canvas.ToReference(point), canvas);
    // A press in the letterbox is no press: the ray would start outside the camera's view.
    if (landing.kind == PressLanding::Kind::kOffView) return;
    // Claimed only after the letterbox check, so a refused press leaves the road free for another
    // pointer.
    owner_ = id;
    world.input().PointerPress(landing.reference);
}

void PressRoad::Move(World& world, const CanvasPlacement& canvas, PointerId id, glm::vec2 point) {
    if (owner_ != id) return;
    const glm::vec2 p0 = canvas.ViewReferenceOrigin();
    // Stops one unit short of the far edge: a drag out of a view from 0 to 500 stays at 499.
    world.input().PointerMove(glm::clamp(canvas.ToReference(point), p0,
                                         p0 + canvas.ViewReferenceSize() - glm::vec2(1.0f)));
}

void PressRoad::Up(World& world, const CanvasPlacement& canvas, PointerId id, glm::vec2 point) {
    if (owner_ != id) return;
    owner_.reset();
    world.input().PointerRelease(canvas.ToReference(point));
}

}  // namespace loopline
