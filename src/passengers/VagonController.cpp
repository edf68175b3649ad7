#include "passengers/VagonController.h"

#include "platform/Collider.h"
#include "platform/SceneObject.h"

namespace loopline {

void VagonController::Loading() {}
void VagonController::CapasityReloading(int) {}
void VagonController::VipVoid() {
    VipBool = true;
}
void VagonController::StartLoading() {}
void VagonController::StopLoading() {}
void VagonController::PeopleLoading(const std::string&, glm::vec3) {}
void VagonController::StartUnLoading() {}
void VagonController::StopUnLoading() {}
void VagonController::OnTriggerEnter(const Collider&) {}
void VagonController::OnTriggerStay(const Collider&) {}
void VagonController::OnTriggerExit(const Collider&) {}
Routine VagonController::PogruzkaIE() {
    co_return;
}
void VagonController::PogruzkaTick() {}
Routine VagonController::VigruzkaIE() {
    co_return;
}
void VagonController::PeopleUnLoading() {}
SceneObject* VagonController::PassengerTemplate(int) const {
    return nullptr;
}
void VagonController::LaunchPassenger(int, glm::vec3, SceneObject&, bool) {}
bool VagonController::Standing() const {
    return false;
}

}  // namespace loopline
