/*
 * Works out where a folded window shows each widget, in two passes over the world's widgets. The
 * first sorts them into groups that move together and measures how far each group reaches down the
 * canvas; the second turns that reach into a band and a column and stores the resulting rect in
 * `shown`. Positions are worked out in window points and then turned back into reference pixels.
 * Without a fold `shown` is just cleared.
 */
#include "app/ui/ScreenPlacement.h"

#include <algorithm>
#include <cfloat>
#include <vector>

#include "platform/Image.h"
#include "platform/SceneObject.h"
#include "platform/World.h"

namespace loopline {

namespace {

/// The widgets that move together in a fold, and where they reach on the canvas.
struct Group {
    const SceneObject* key = nullptr;
    bool in_full_screen = false;
    float top = 0.0f;
    float bottom = 0.0f;
};

bool FillsScreen(const SceneObject& screen) {
    const Image* face = screen.GetComponent<Image>();
    return face != nullptr && FillsCanvas(face->rect);
}

/// The part of its screen a widget moves with: the whole screen, or for a screen that fills
/// the canvas, the screen's child it lies under.
const SceneObject* KeyOf(const SceneObject& object, bool& in_full_screen) {
    const SceneObject* screen = ScreenOf(object);
    in_full_screen = FillsScreen(*screen);
    if (!in_full_screen || &object == screen) return screen;
    // Ends at the latest below the screen, which is an ancestor of the object once the object is
    // not the screen itself.
    const SceneObject* part = &object;
    while (part->parent() != screen)
        part = part->parent();
    return part;
}

// Divides by the canvas's `scale`, not `screens_scale`, so a widget in a fold comes out larger
// than its laid-out rect.
UiRect FromWindow(const CanvasPlacement& canvas, glm::vec2 p0, glm::vec2 p1) {
    const glm::vec2 r0 = canvas.ToReference(p0);
    const glm::vec2 size = (p1 - p0) / canvas.scale;
    return {r0.x, r0.y, size.x, size.y};
}

}  // namespace

// Stops one level below the root; an object without a parent is returned itself.
const SceneObject* ScreenOf(const SceneObject& object) {
    const SceneObject* o = &object;
    while (o->parent() != nullptr && o->parent()->parent() != nullptr)
        o = o->parent();
    return o;
}

bool FillsCanvas(const UiRect& r) {
    return r.x <= 0.0f && r.y <= 0.0f && r.x + r.width >= kReferenceCanvas.x &&
           r.y + r.height >= kReferenceCanvas.y;
}

void PlaceScreens(World& world, const CanvasPlacement& canvas) {
    if (!canvas.folded) {
        for (Widget* widget : world.widgets())
            widget->shown.reset();
        return;
    }
    // Where each group reaches, inactive widgets included, so a screen stays put while its
    // parts come and go.
    std::vector<Group> groups;
    // Indices, as `groups` may reallocate while it grows; entry i belongs to widget i, so both
    // passes rely on the same widget order.
    std::vector<std::size_t> group_of;
    group_of.reserve(world.widgets().size());
    for (const Widget* widget : world.widgets()) {
        bool in_full_screen = false;
        const SceneObject* key = KeyOf(widget->object(), in_full_screen);
        auto it = std::find_if(groups.begin(), groups.end(),
                               [key](const Group& g) { return g.key == key; });
        if (it == groups.end())
            it = groups.insert(groups.end(), {key, in_full_screen, FLT_MAX, -FLT_MAX});
        // A dim over the whole canvas would stretch its group's reach and turn any band into the
        // middle one.
        if (!FillsCanvas(widget->rect)) {
            it->top = std::min(it->top, widget->rect.y);
            it->bottom = std::max(it->bottom, widget->rect.y + widget->rect.height);
        }
        group_of.push_back(static_cast<std::size_t>(it - groups.begin()));
    }
    const glm::vec2 view0 = canvas.ViewOrigin();
    const glm::vec2 view1 = view0 + canvas.ViewSize();
    for (std::size_t i = 0; i < world.widgets().size(); ++i) {
        Widget& widget = *world.widgets()[i];
        if (FillsCanvas(widget.rect)) {
            widget.shown = FromWindow(canvas, view0, view1);
            continue;
        }
        const Group& group = groups[group_of[i]];
        // Widgets at 1300 to 1500 and 1520 to 1800 give a reach of 1300 to 1800, which is the
        // bottom band and so the left column.
        const CanvasPlacement::Band band = BandOf(group.top, group.bottom);
        CanvasPlacement::Column column = CanvasPlacement::Column::kRight;
        if (group.in_full_screen)
            column = CanvasPlacement::Column::kCentre;
        else if (band != CanvasPlacement::Band::kMiddle)
            column = CanvasPlacement::Column::kLeft;
        const UiRect& r = widget.rect;
        const glm::vec2 p0 = canvas.ScreenToWindow({r.x, r.y}, column, band);
        const glm::vec2 p1 = p0 + glm::vec2(r.width, r.height) * canvas.screens_scale;
        widget.shown = FromWindow(canvas, p0, p1);
    }
}

}  // namespace loopline
