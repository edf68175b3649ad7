#include "app/ui/CanvasPlacement.h"

#include <algorithm>

namespace loopline {

CanvasPlacement PlaceCanvas(glm::vec2 points) {
    CanvasPlacement canvas;
    canvas.scale = std::min(points.x / kReferenceCanvas.x, points.y / kReferenceCanvas.y);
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
