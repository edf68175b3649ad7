#pragma once

#include "train/PlayerController.h"

namespace loopline {

/// Where a locomotive at `distance` comes to rest if the throttle is released now: the braking
/// steps of the speed model, run ahead without touching the train.
inline float StopPoint(const PlayerController& player, float distance) {
    float speed = player.RealSpeed;
    for (;;) {
        speed += player.Tormoz_Koef;
        if (speed > -player.MinSpeed) speed = -player.MinSpeed;
        if (!(speed < -player.MinSpeed)) return distance;
        distance -= speed;
    }
}

}  // namespace loopline
