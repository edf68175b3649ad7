#pragma once

#include <set>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/Widget.h"

namespace loopline {

/// Pointer and keyboard state as the game sees it. Positions are in reference pixels
/// (on kReferenceCanvas, origin top left); front ends convert window pixels before they report.
class Input {
  public:
    enum class PointerAction { kPress, kRelease, kDrag };
    struct PointerEvent {
        PointerAction action;
        glm::vec2 position;
    };

    void PointerPress(glm::vec2 position);
    void PointerRelease(glm::vec2 position);
    void PointerMove(glm::vec2 position);
    void KeyDown(const std::string& key);

    glm::vec2 pointer_position() const { return pointer_position_; }
    bool pointer_held() const { return pointer_held_; }
    /// The key went down during this frame.
    bool GetKeyDown(const std::string& key) const { return keys_down_.contains(key); }

    /// The events queued since the last frame, taken by the world's input dispatch.
    std::vector<PointerEvent> TakeEvents();
    void EndFrame() { keys_down_.clear(); }

  private:
    glm::vec2 pointer_position_ = kReferenceCanvas * 0.5f;
    bool pointer_held_ = false;
    std::vector<PointerEvent> events_;
    std::set<std::string, std::less<>> keys_down_;
};

}  // namespace loopline
