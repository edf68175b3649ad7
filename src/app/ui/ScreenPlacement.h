#pragma once

#include "app/ui/CanvasPlacement.h"
#include "platform/Widget.h"

namespace loopline {

class SceneObject;
class World;

/// The screen an object belongs to: its ancestor right under the canvas.
const SceneObject* ScreenOf(const SceneObject& object);
/// Whether a rect covers the whole canvas (a blocker's dim, the loading screen's card).
bool FillsCanvas(const UiRect& r);

/// Tells every widget where the window shows it (`Widget::shown`), so that the world tests a
/// press where the player sees the widget: on the canvas as laid out, or in a folded window
/// in the column and band of its screen. A screen moves as one, so its cards, buttons and
/// labels keep their places on it; a screen that fills the canvas fills the view, and its
/// parts (the title, the consent) stand in the middle column, each in its own band.
void PlaceScreens(World& world, const CanvasPlacement& canvas);

}  // namespace loopline
