/*
 * Turns the locomotive's contacts with track zones into calls on junctions, purchases, stations
 * and the shop. Entering a zone triggers its one-time step, while staying in one repeats its check
 * on every callback. The tags are resolved on the first contact and compared as numbers from then
 * on.
 */
#include "train/TrainController.h"

#include "game/GameController.h"
#include "junctions/BuyNewRailTriggerSC.h"
#include "junctions/PovorotController.h"
#include "passengers/SpotController.h"
#include "platform/Collider.h"
#include "platform/SceneObject.h"
#include "train/PathMoover.h"
#include "train/PlayerController.h"

namespace loopline {

void TrainController::Start() {
    MyMoover = object().GetComponent<PathMoover>();
}

void TrainController::OnTriggerEnter(const Collider& other) {
    const SceneObject& zone = other.object();
    const ZoneTags& tags = zone_tags();
    // The tag alone does not decide: a collider with the junction tag but another name does
    // nothing here.
    if (zone.tag_id() == tags.junction && zone.name() == "Povorot_Trigger_Vhod") {
        EnterJunction(zone);
    } else if (zone.tag_id() == tags.junction_purchase) {
        EnterPurchaseZone(zone);
    }
}

void TrainController::OnTriggerStay(const Collider& other) {
    const SceneObject& zone = other.object();
    const ZoneTags& tags = zone_tags();
    if (zone.tag_id() == tags.shop) {
        // Standing() must come before PC->UpgradeClose: it returns false on a null PC, which keeps
        // the last test from dereferencing it.
        if (!UpgradeClose && Standing() && !PC->UpgradeClose) OpenUpgradeMenu();
    } else if (zone.tag_id() == tags.loading) {
        // Moving or not: a station never refills under the locomotive.
        if (auto* station = zone.GetComponent<SpotController>()) station->StopSpawn();
    }
}

void TrainController::EnterJunction(const SceneObject& zone) {
    if (zone.parent() == nullptr) return;
    if (auto* junction = zone.parent()->GetComponent<PovorotController>())
        junction->EnterVoid(&object());
}

void TrainController::EnterPurchaseZone(const SceneObject& zone) {
    if (auto* purchase = zone.GetComponent<BuyNewRailTriggerSC>()) purchase->EnterVoid();
}
void TrainController::OpenUpgradeMenu() {
    if (GC != nullptr) GC->OpenUpgradeMenu();
}

bool TrainController::Standing() const {
    // The comparison is exact: with MinSpeed at 0.5 a RealSpeed of -0.5 is standing, and -0.51 is
    // still moving.
    return PC != nullptr && PC->RealSpeed == -PC->MinSpeed;
}

const ZoneTags& TrainController::zone_tags() {
    if (!zone_tags_) zone_tags_.emplace(world());
    return *zone_tags_;
}

}  // namespace loopline
