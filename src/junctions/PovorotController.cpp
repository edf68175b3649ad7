#include "junctions/PovorotController.h"

#include "platform/SceneObject.h"

namespace loopline {

void PovorotController::EnterVoid(SceneObject*) {}
void PovorotController::ExitVoid() {}
void PovorotController::TapVoid() {}
void PovorotController::BuyVoid() {}
void PovorotController::Loading() {}
void PovorotController::Switching() {}
Routine PovorotController::PovorotIE() {
    co_return;
}
void PovorotController::PurchaseSteps() {}
void PovorotController::RecordPurchase() {}
void PovorotController::JumpTo(SceneObject&, float) {}

}  // namespace loopline
