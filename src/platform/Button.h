#pragma once

#include <string>
#include <vector>

#include "platform/Widget.h"

namespace loopline {

class SceneObject;

/// One step of a click binding: a named operation on the target's behaviours (with an
/// optional text argument), or "SetActive" with the argument "true" or "false".
struct ButtonAction {
    SceneObject* target = nullptr;
    std::string operation;
    std::string argument;
};

/// A pressable control. A click runs its binding, in order, only while the button's object is
/// active in the hierarchy and the button is interactable. An operation that no behaviour on
/// its target handles is reported in the world's debug log.
class Button final : public Cloneable<Button, Widget> {
  public:
    Button() { blocks_pointer = true; }

    bool interactable = true;
    std::vector<ButtonAction> on_click;

    /// Runs the binding if the button can be clicked now; returns whether it ran.
    bool Click();
    void RemapReferences(const CloneMap& map) override;

  private:
    /// Hands the action to the first behaviour on its target that knows the operation.
    bool Dispatch(const ButtonAction& action) const;
    /// One debug log line naming the button, the target and the call that nobody took.
    void ReportUnhandled(const ButtonAction& action) const;
};

}  // namespace loopline
