/*
 * Queues pointer events in arrival order, while the current position and held state change at
 * once.
 */
#include "platform/Input.h"

namespace loopline {

void Input::PointerPress(glm::vec2 position) {
    pointer_position_ = position;
    pointer_held_ = true;
    events_.push_back({PointerAction::kPress, position});
}

void Input::PointerRelease(glm::vec2 position) {
    pointer_position_ = position;
    pointer_held_ = false;
    events_.push_back({PointerAction::kRelease, position});
}

void Input::PointerMove(glm::vec2 position) {
    pointer_position_ = position;
    // A move with nothing held updates the position but queues no event.
    if (pointer_held_) events_.push_back({PointerAction::kDrag, position});
}

void Input::KeyDown(const std::string& key) {
    keys_down_.insert(key);
}

std::vector<Input::PointerEvent> Input::TakeEvents() {
    std::vector<PointerEvent> taken;
    // The swap empties the queue, so each event is handed out once.
    taken.swap(events_);
    return taken;
}

}  // namespace loopline
