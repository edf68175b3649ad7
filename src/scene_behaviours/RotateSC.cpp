/*
 * Turns the object by the same local Euler step every physics step, unless all three speeds are
 * zero.
 */
#include "scene_behaviours/RotateSC.h"

#include "platform/SceneObject.h"

namespace loopline {

void RotateSC::FixedUpdate() {
    if (X_Speed == 0.0f && Y_Speed == 0.0f && Z_Speed == 0.0f) return;
    object().RotateLocalEuler({X_Speed, Y_Speed, Z_Speed});
}

}  // namespace loopline
