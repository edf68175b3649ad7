#include "platform/Button.h"

#include "platform/Behaviour.h"
#include "platform/InputText.h"
#include "platform/Log.h"
#include "platform/SceneObject.h"
#include "platform/World.h"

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
        if (!Dispatch(action)) ReportUnhandled(action);
    }
    return true;
}

bool Button::Dispatch(const ButtonAction& action) const {
    for (const auto& component : action.target->components()) {
        auto* behaviour = dynamic_cast<Behaviour*>(component.get());
        if (behaviour != nullptr && behaviour->CallOperation(action.operation, action.argument))
            return true;
    }
    return false;
}

void Button::ReportUnhandled(const ButtonAction& action) const {
    // A binding that does nothing looks like a dead button to the player; say which it is.
    std::string call = Shown(action.operation);
    if (!action.argument.empty()) call += "(" + Quote(action.argument) + ")";
    // Said at the first click: the same dead binding would be said again at every one.
    if (!world().said().FirstTime("unhandled button", object().path() + "\n" + call)) return;
    LogMessage("button ", Shown(object().path()), ": no behaviour on ",
               Shown(action.target->path()), " handles ", call);
}

void Button::RemapReferences(const CloneMap& map) {
    for (ButtonAction& action : on_click)
        map.Remap(action.target);
}

}  // namespace loopline
