#include "passengers/PasajirController_SC.h"

#include "platform/Animator.h"
#include "platform/SceneObject.h"

namespace loopline {

void PasajirController_SC::MovePogruzka(glm::vec3, SceneObject*, bool, bool) {}
void PasajirController_SC::FixedUpdate() {}
void PasajirController_SC::RemapReferences(const CloneMap& map) {
    map.Remap(EndPosition);
    map.Remap(MyTransform);
    map.Remap(Y_Transform);
    map.Remap(MyAnimator);
    map.Remap(ForwardPosition);
    map.Remap(MyParentAnim);
    map.Remap(DisableObject);
}
void PasajirController_SC::FlightStep() {}
void PasajirController_SC::Land() {}
void PasajirController_SC::WalkStep() {}

}  // namespace loopline
