#pragma once

#include <glm/glm.hpp>

#include "platform/Widget.h"

namespace loopline {

/// Where the reference canvas, which the screens are laid out on, sits in the window, and the
/// rectangle the 3D view fills, both in window points. In a window wider than the canvas the
/// view reaches the window's edges while the screens keep their column in the middle.
struct CanvasPlacement {
    glm::vec2 origin{0.0f};
    float scale = 0.5f;  ///< window points per reference pixel
    /// The 3D view; an empty size means the canvas itself.
    glm::vec2 view_origin{0.0f};
    glm::vec2 view_size{0.0f};

    glm::vec2 ToWindow(glm::vec2 reference) const { return origin + reference * scale; }
    glm::vec2 ToReference(glm::vec2 window) const { return (window - origin) / scale; }
    glm::vec2 size() const { return kReferenceCanvas * scale; }
    /// Window points per density-independent pixel: the canvas is a phone 360 dp wide.
    float dp() const { return scale * 3.0f; }

    glm::vec2 ViewOrigin() const { return view_size.x > 0.0f ? view_origin : origin; }
    glm::vec2 ViewSize() const { return view_size.x > 0.0f ? view_size : size(); }
    /// The view's corners in reference pixels, where the camera's picture begins and ends.
    glm::vec2 ViewReferenceOrigin() const { return ToReference(ViewOrigin()); }
    glm::vec2 ViewReferenceSize() const { return ViewSize() / scale; }
    /// Whether a reference point lies on the view.
    bool OnView(glm::vec2 reference) const {
        const glm::vec2 p0 = ViewReferenceOrigin();
        const glm::vec2 p1 = p0 + ViewReferenceSize();
        return reference.x >= p0.x && reference.y >= p0.y && reference.x < p1.x &&
               reference.y < p1.y;
    }
};

/// The canvas as large as fits the surface, centred; the view as tall as the canvas and as wide
/// as the surface once the surface is wider than the canvas.
CanvasPlacement PlaceCanvas(glm::vec2 points);

}  // namespace loopline
