/*
 * Clears the "Active" flag on the object's own animator, directly or through the "EndAnim"
 * operation; other operation names are refused with false.
 */
#include "scene_behaviours/SpotAnimSC.h"

#include "platform/Animator.h"
#include "platform/SceneObject.h"

namespace loopline {

void SpotAnimSC::EndAnim() {
    if (auto* animator = object().GetComponent<Animator>()) animator->SetBool("Active", false);
}

bool SpotAnimSC::CallOperation(std::string_view operation, std::string_view) {
    if (operation != "EndAnim") return false;
    EndAnim();
    return true;
}

}  // namespace loopline
