#include "platform/Button.h"

#include "platform/Behaviour.h"
#include "platform/SceneObject.h"

namespace loopline {

bool Button::Click() {
    if (!object().active_in_hierarchy() || !interactable) return false;
    // Copy: an action may change this very binding's object.
    const std::vector<ButtonAction> actions = on_click;
    for (const ButtonAction& action : actions) {
        if (action.target == nullptr) continue;
        if (action.operation == "SetActive") {
            action.target->SetActive(action.argument == "true");
            continue;
        }
        for (const auto& component : action.target->components()) {
            auto* behaviour = dynamic_cast<Behaviour*>(component.get());
            if (behaviour != nullptr && behaviour->CallOperation(action.operation, action.argument))
                break;
        }
    }
    return true;
}

void Button::RemapReferences(const CloneMap& map) {
    for (ButtonAction& action : on_click)
        map.Remap(action.target);
}

}  // namespace loopline
