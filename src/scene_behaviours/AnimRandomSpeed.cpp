/*
 * Sets the animator's speed once, at start, to a random factor between 0.5 and 1.5; an object
 * without an animator is left alone.
 */
#include "scene_behaviours/AnimRandomSpeed.h"

#include "platform/Animator.h"
#include "platform/Random.h"
#include "platform/SceneObject.h"

namespace loopline {

void AnimRandomSpeed::Start() {
    if (auto* animator = object().GetComponent<Animator>())
        animator->speed = random().Range(0.5f, 1.5f);
}

}  // namespace loopline
