#include "app/ui/CanvasPlacement.h"

#include <algorithm>

namespace loopline {

namespace {

// The canvas's smallest touch targets are 144 reference pixels tall; below this scale they
// are under 44 points, too small for a finger.
constexpr float kSmallestTargetScale = 44.0f / 144.0f;
// The screens of the top and bottom bands reach no further into the canvas than these.
constexpr float kTopBandEnd = 640.0f;
constexpr float kBottomBandStart = 1280.0f;

/// The scale a fold of this window draws the screens at: the middle band's reach fills the
/// height, and two columns fit the width.
float FoldScale(glm::vec2 points) {
    return std::min(points.y / (kFoldMiddleBottom - kFoldMiddleTop),
                    points.x / (2.0f * kReferenceCanvas.x));
}

}  // namespace

CanvasPlacement::Band BandOf(float top, float bottom) {
    if (bottom <= kTopBandEnd) return CanvasPlacement::Band::kTop;
    if (top >= kBottomBandStart) return CanvasPlacement::Band::kBottom;
    return CanvasPlacement::Band::kMiddle;
}

glm::vec2 CanvasPlacement::ScreenToWindow(glm::vec2 reference, Column column, Band band) const {
    if (!folded) return ToWindow(reference);
    const float s = screens_scale;
    const float width = kReferenceCanvas.x * s;
    float x0 = (window.x - width) * 0.5f;
    if (column == Column::kLeft) x0 = 0.0f;
    if (column == Column::kRight) x0 = window.x - width;
    float y = window.y * 0.5f + (reference.y - (kFoldMiddleTop + kFoldMiddleBottom) * 0.5f) * s;
    if (band == Band::kTop) y = reference.y * s;
    if (band == Band::kBottom) y = window.y - (kReferenceCanvas.y - reference.y) * s;
    return {x0 + reference.x * s, y};
}

CanvasPlacement PlaceCanvas(glm::vec2 points) {
    CanvasPlacement canvas;
    canvas.window = points;
    canvas.scale = std::min(points.x / kReferenceCanvas.x, points.y / kReferenceCanvas.y);
    canvas.screens_scale = canvas.scale;
    if (points.x > points.y && canvas.scale < kSmallestTargetScale &&
        FoldScale(points) > canvas.scale) {
        canvas.folded = true;
        canvas.screens_scale = FoldScale(points);
    }
    canvas.origin = (points - canvas.size()) * 0.5f;
    canvas.view_origin = canvas.origin;
    canvas.view_size = canvas.size();
    // A wider window shows more of the world at the sides rather than bars.
    if (points.x > canvas.view_size.x) {
        canvas.view_origin.x = 0.0f;
        canvas.view_size.x = points.x;
    }
    return canvas;
}

}  // namespace loopline
