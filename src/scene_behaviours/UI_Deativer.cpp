/*
 * Deactivates its own object, directly or through the "Disable" operation, and answers false to
 * other names.
 */
#include "scene_behaviours/UI_Deativer.h"

#include "platform/SceneObject.h"

namespace loopline {

void UI_Deativer::Disable() {
    object().SetActive(false);
}

bool UI_Deativer::CallOperation(std::string_view operation, std::string_view) {
    if (operation != "Disable") return false;
    Disable();
    return true;
}

}  // namespace loopline
