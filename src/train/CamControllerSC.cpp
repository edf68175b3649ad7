#include "train/CamControllerSC.h"

#include <glm/glm.hpp>

#include "platform/SceneObject.h"

namespace loopline {

void CamControllerSC::FixedUpdate() {
    if (ActiveTransform == nullptr) return;
    const glm::vec3 own = object().position();
    const glm::vec3 target = ActiveTransform->position();
    const float gap = glm::distance(own, target);
    if (!(gap > kDeadZone)) return;
    // Speed of 1 or more lands on the target; below 1 it closes that share of the gap.
    const float step = Speed * gap;
    object().SetPosition(step >= gap ? target : own + (target - own) * (step / gap));
}

}  // namespace loopline
