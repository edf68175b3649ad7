/*
 * Carries out two actions, called directly or by operation name: destroying the object through its
 * world, or switching off the assigned animator, if there is one.
 */
#include "scene_behaviours/DeativerSC.h"

#include "platform/Animator.h"
#include "platform/SceneObject.h"
#include "platform/World.h"

namespace loopline {

void DeativerSC::DestroyVoid() {
    world().Destroy(object());
}

void DeativerSC::AnimatorDisabled() {
    if (MyAnimator != nullptr) MyAnimator->enabled = false;
}

bool DeativerSC::CallOperation(std::string_view operation, std::string_view) {
    if (operation == "DestroyVoid") {
        DestroyVoid();
        return true;
    }
    if (operation == "AnimatorDisabled") {
        AnimatorDisabled();
        return true;
    }
    // An unknown name changes nothing, and false tells the caller so.
    return false;
}

}  // namespace loopline
