#include "app/session/PressRoad.h"

#include "platform/Widget.h"
#include "platform/World.h"

namespace loopline {

PressLanding WherePressLands(const World& world, glm::vec2 reference) {
    const bool on_view = reference.x >= 0.0f && reference.y >= 0.0f &&
                         reference.x < kReferenceCanvas.x && reference.y < kReferenceCanvas.y;
    if (!on_view) return {};
    if (const Widget* widget = world.BlockingWidgetAt(reference))
        return {PressLanding::Kind::kWidget, widget};
    return {PressLanding::Kind::kWorld, nullptr};
}

void PressRoad::Down(World& world, const CanvasPlacement& canvas, PointerId id, glm::vec2 point) {
    if (owner_) return;
    const glm::vec2 reference = canvas.ToReference(point);
    const PressLanding landing = WherePressLands(world, reference);
    // A press in the letterbox is no press: the ray would start outside the camera's view.
    if (landing.kind == PressLanding::Kind::kOffView) return;
    owner_ = id;
    world.input().PointerPress(reference);
}

void PressRoad::Move(World& world, const CanvasPlacement& canvas, PointerId id, glm::vec2 point) {
    if (owner_ != id) return;
    world.input().PointerMove(
        glm::clamp(canvas.ToReference(point), glm::vec2(0.0f), kReferenceCanvas - glm::vec2(1.0f)));
}

void PressRoad::Up(World& world, const CanvasPlacement& canvas, PointerId id, glm::vec2 point) {
    if (owner_ != id) return;
    owner_.reset();
    world.input().PointerRelease(canvas.ToReference(point));
}

}  // namespace loopline
