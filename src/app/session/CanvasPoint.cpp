/*
 * Turns an object's name into the point where a press on it would land. The world finds the
 * object, then a widget gives the middle of its shown rect or a collider's centre goes through the
 * camera, and one bounds check serves both. Failures fill `error` and return nothing; success
 * leaves `error` untouched.
 */
#include "app/session/CanvasPoint.h"

#include "platform/Camera.h"
#include "platform/Collider.h"
#include "platform/InputText.h"
#include "platform/SceneObject.h"
#include "platform/Widget.h"
#include "platform/World.h"

namespace loopline {

std::optional<glm::vec2> CanvasPointOf(const World& world, const Camera& camera,
                                       std::string_view name, std::string& error) {
    const SceneObject* object = world.Find(name);
    if (object == nullptr) {
        error = Quote(name) + ": no object of that name in the scene";
        return std::nullopt;
    }
    std::optional<glm::vec2> point;
    if (const Widget* widget = object->GetComponent<Widget>()) {
        const UiRect& r = widget->shown_rect();
        point = glm::vec2(r.x + r.width * 0.5f, r.y + r.height * 0.5f);
    } else if (const Collider* collider = object->GetComponent<Collider>()) {
        point =
            camera.WorldToScreenPoint(object->position() + object->rotation() * collider->center);
    } else {
        error = Quote(name) + ": neither a widget nor an object with a collider";
        return std::nullopt;
    }
    // On the camera's picture, which in a wide window reaches past the canvas at the sides.
    const glm::vec2 view0 = camera.screen_origin;
    const glm::vec2 view1 = camera.screen_origin + camera.screen_size;
    // The far edges are outside: a view from 0 to 100 takes 0 but refuses 100. Testing `point`
    // first keeps the comparisons off an empty optional.
    if (!point || point->x < view0.x || point->y < view0.y || point->x >= view1.x ||
        point->y >= view1.y) {
        error = Quote(name) + ": not on screen";
        return std::nullopt;
    }
    return point;
}

}  // namespace loopline
