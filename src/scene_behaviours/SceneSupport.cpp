/*
 * Drops the create flag on the first update after it is set.
 */
#include "scene_behaviours/SceneSupport.h"

namespace loopline {

void SceneSupport::Update() {
    if (CreateBool) CreateBool = false;
}

}  // namespace loopline
