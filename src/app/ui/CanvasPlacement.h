#pragma once

#include <glm/glm.hpp>

#include "platform/Widget.h"

namespace loopline {

/// Where the reference canvas, which the screens are laid out on, sits in the window, and the
/// rectangle the 3D view fills, both in window points. In a window wider than the canvas the
/// view reaches the window's edges while the screens keep their column in the middle.
///
/// A landscape window too short for the canvas (a phone on its side) would shrink its buttons
/// below a finger's size. There the screens fold: at the scale the window's height allows for
/// the panels alone, the bars of the canvas's top and bottom (the counter, the hint, the hand)
/// stand in a column at the window's left and the panels (the menu, the settings) in one at its
/// right, while a screen that fills the canvas (consent, loading) keeps the middle.
struct CanvasPlacement {
    /// Which column of a folded window a screen stands in.
    enum class Column { kLeft, kCentre, kRight };
    /// Which part of the canvas's height a screen belongs to, and so how it rides in a fold:
    /// the top's stay at the window's top, the bottom's at its bottom, the middle's centred.
    enum class Band { kTop, kMiddle, kBottom };

    glm::vec2 origin{0.0f};
    float scale = 0.5f;  ///< window points per reference pixel
    /// The 3D view; an empty size means the canvas itself.
    glm::vec2 view_origin{0.0f};
    glm::vec2 view_size{0.0f};
    glm::vec2 window{0.0f};  ///< the whole surface
    bool folded = false;
    /// Window points per reference pixel of the screens: `scale`, or larger in a fold.
    float screens_scale = 0.5f;

    glm::vec2 ToWindow(glm::vec2 reference) const { return origin + reference * scale; }
    glm::vec2 ToReference(glm::vec2 window) const { return (window - origin) / scale; }
    glm::vec2 size() const { return kReferenceCanvas * scale; }
    /// Window points per density-independent pixel: the canvas is a phone 360 dp wide.
    float dp() const { return scale * 3.0f; }
    /// The same for the screens, which a fold draws larger than the canvas.
    float screens_dp() const { return screens_scale * 3.0f; }
    /// Where a reference point of a screen in this column and band lands in the window: on the
    /// canvas itself unless the window is folded.
    glm::vec2 ScreenToWindow(glm::vec2 reference, Column column, Band band) const;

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
/// as the surface once the surface is wider than the canvas; folded where a landscape surface
/// is too short for the canvas's touch targets.
CanvasPlacement PlaceCanvas(glm::vec2 points);

/// The band of a screen whose widgets reach from `top` to `bottom` on the canvas.
CanvasPlacement::Band BandOf(float top, float bottom);

/// The reach of the canvas's height that a fold shows whole: every screen of the middle band
/// lies inside it (from the menu's close button to the consent's last button, with a margin).
inline constexpr float kFoldMiddleTop = 396.0f;
inline constexpr float kFoldMiddleBottom = 1646.0f;

}  // namespace loopline
