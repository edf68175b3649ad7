#include "train/TrainController.h"

#include "platform/Collider.h"
#include "platform/SceneObject.h"
#include "train/PathMoover.h"
#include "train/PlayerController.h"

namespace loopline {

void TrainController::Start() {
    MyMoover = object().GetComponent<PathMoover>();
}

void TrainController::OnTriggerEnter(const Collider&) {}

void TrainController::OnTriggerStay(const Collider&) {}

bool TrainController::Standing() const {
    return PC->RealSpeed == -PC->MinSpeed;
}

}  // namespace loopline
