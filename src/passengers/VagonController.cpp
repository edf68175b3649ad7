/*
 * Carries a wagon's passengers from platform to seat to drop-off spot, driven by zone callbacks.
 * Standing in a loading zone starts a tick that asks the station for one passenger; the platform
 * answers through PeopleLoading, which reserves a seat and launches a flying copy. Entering an
 * unloading zone stores its name and drop-off places, and standing there starts a second tick that
 * lets off one matching passenger at a time. Neither loop ends by itself: StopLoading and
 * StopUnLoading do that. Loading must run first, since it sets up the seats and the pointers
 * passed along with each request.
 */
#include "passengers/VagonController.h"

#include <algorithm>

#include <glm/geometric.hpp>

#include "game/GameController.h"
#include "junctions/BuyNewRailTriggerSC.h"
#include "junctions/PovorotController.h"
#include "passengers/PasajirController_SC.h"
#include "passengers/PassengerType.h"
#include "passengers/SpotController.h"
#include "passengers/VigruzkaController.h"
#include "platform/Collider.h"
#include "platform/Random.h"
#include "platform/SceneObject.h"
#include "platform/World.h"
#include "train/PlayerController.h"
#include "train/TrainController.h"

namespace loopline {

namespace {

constexpr double kTickSeconds = 0.2;

}  // namespace

void VagonController::Loading() {
    MyTranfrom = &object();
    VGC = object().GetComponent<VagonController>();
    // The seat sets hang under the first child of the wagon's first child; set 0 is in use until
    // CapasityReloading picks another.
    SpotsTransform = object().ChildAt({0, 0});
    NewPlaser = SpotsTransform != nullptr ? SpotsTransform->ChildAt({0}) : nullptr;
    // Without a seat set the wagon has no seats: it boards nobody and lets nobody off.
    PassajireBox.assign(NewPlaser != nullptr ? NewPlaser->child_count() : 0, nullptr);
}

void VagonController::CapasityReloading(int lvl) {
    // A level past the authored seat sets would leave the wagon without seats; keep the set.
    if (SpotsTransform == nullptr || lvl < 0) return;
    // Here lvl is the index of the set, so 1 picks the second one, whereas a platform's
    // CapasityUpgrade picks its second layout at level 2.
    SceneObject* next = SpotsTransform->ChildAt({static_cast<std::size_t>(lvl)});
    if (next == nullptr) return;
    // Hidden now and shown again at the end, so asking for the set already in use leaves it
    // visible.
    if (NewPlaser != nullptr) NewPlaser->SetActive(false);
    NewPlaser = next;
    // Copied because the assign below clears the seats while the old figures' names are still
    // needed to find their types.
    const std::vector<SceneObject*> old_box = PassajireBox;
    PassajireBox.assign(NewPlaser->child_count(), nullptr);
    // Passengers keep their seat index: going from 4 seats to 6, seats 0 to 3 carry over and 4 and
    // 5 start free.
    const std::size_t kept = std::min(old_box.size(), PassajireBox.size());
    for (std::size_t i = 0; i < kept; ++i) {
        if (old_box[i] == nullptr) continue;
        const int type = PassengerTypeOf(old_box[i]->name());
        if (type == 0) continue;
        // A type 3 passenger in seat 2 maps to child 2 of seat 2 in the new set.
        PassajireBox[i] = NewPlaser->ChildAt({i, static_cast<std::size_t>(type - 1)});
        if (PassajireBox[i] != nullptr) PassajireBox[i]->SetActive(true);
    }
    NewPlaser->SetActive(true);
}

void VagonController::VipVoid() {
    VipBool = true;
}

void VagonController::StartLoading() {
    // OnTriggerStay can call this repeatedly during one stop; the flag keeps a second routine from
    // starting.
    if (LoadingBool) return;
    StartRoutine("PogruzkaIE", PogruzkaIE());
    LoadingBool = true;
}

void VagonController::StopLoading() {
    LoadingBool = false;
    StopRoutine("PogruzkaIE");
}

Routine VagonController::PogruzkaIE() {
    for (;;) {
        co_await WaitForSeconds(kTickSeconds);
        PogruzkaTick();
    }
}

void VagonController::PogruzkaTick() {
    // The first free seat ends the tick after one request, so at most one passenger boards per
    // tick. The code after the loop runs only when no seat is free.
    for (SceneObject* seat : PassajireBox) {
        if (seat != nullptr) continue;
        if (SpotSC != nullptr) SpotSC->ZaprosNaPogruzku(VGC, MyTranfrom);
        return;
    }
    if (ObuchStady_1) return;
    if (ObuchObject != nullptr) {
        ObuchObject->SetChildActive({0}, false);
        ObuchObject->SetChildActive({1}, true);
    }
    ObuchStady_1 = true;
}

// Called by the platform in reply to ZaprosNaPogruzku. The seat is taken before the flight lands,
// so the next tick cannot give it away again. With a template present the figure is not shown
// here, and PeopleUnLoading treats a hidden figure as still flying.
void VagonController::PeopleLoading(const std::string& PassajireType, glm::vec3 PassajirPosition) {
    for (std::size_t i = 0; i < PassajireBox.size(); ++i) {
        if (PassajireBox[i] != nullptr) continue;
        const int type = PassengerTypeOf(PassajireType);
        if (type == 0) return;
        SceneObject* seated = NewPlaser->ChildAt({i, static_cast<std::size_t>(type - 1)});
        if (seated == nullptr) return;
        PassajireBox[i] = seated;
        LaunchPassenger(type, PassajirPosition, *seated, true);
        return;
    }
}

void VagonController::StartUnLoading() {
    if (UnLoadingBool) return;
    StartRoutine("VigruzkaIE", VigruzkaIE());
    UnLoadingBool = true;
}

void VagonController::StopUnLoading() {
    UnLoadingBool = false;
    StopRoutine("VigruzkaIE");
}

Routine VagonController::VigruzkaIE() {
    for (;;) {
        co_await WaitForSeconds(kTickSeconds);
        PeopleUnLoading();
    }
}

void VagonController::PeopleUnLoading() {
    // After entering "Vigruzka_Trigger_Type_3" only type 3 passengers get off; a zone name without
    // a type lets nobody off.
    const int stop_type = PassengerTypeOf(VirguzkaSpotName);
    if (stop_type == 0 || VigruzkaPlase_1 == nullptr || VigruzkaPlase_2 == nullptr) return;
    // Searched from the last seat: with matching passengers in seats 0 and 3, seat 3 empties on
    // this tick and seat 0 on the next.
    for (std::size_t n = PassajireBox.size(); n-- > 0;) {
        SceneObject* figure = PassajireBox[n];
        if (figure == nullptr || PassengerTypeOf(figure->name()) != stop_type) continue;
        // Still flying in: letting it off now would leave its landing to show a passenger in a
        // seat that is already free again.
        if (!figure->active_self()) continue;
        AlightFrom(n);
        return;
    }
}

void VagonController::AlightFrom(std::size_t seat) {
    SceneObject* spot = DropOffSpot();
    // Without a spot the passenger stays seated and pays nothing, and a later tick tries again.
    if (spot == nullptr) return;
    SceneObject& figure = *PassajireBox[seat];
    const int type = PassengerTypeOf(figure.name());
    LaunchPassenger(type, figure.position(), *spot, false);
    PayFare(figure.name());
    figure.SetActive(false);
    PassajireBox[seat] = nullptr;
    // Because seats are searched from the back, seat 0 is reached only once no other landed type 1
    // passenger is aboard.
    if (type == 1 && seat == 0 && !ObuchStady_2) {
        if (ObuchObject != nullptr) {
            ObuchObject->SetChildActive({1}, false);
            ObuchObject->SetChildActive({2}, true);
        }
        ObuchStady_2 = true;
    }
}

SceneObject* VagonController::DropOffSpot() {
    const int spots = static_cast<int>(VigruzkaPlase_1->child_count());
    if (spots == 0) return nullptr;
    int k = 0;
    // With a single spot there is no other index to draw; drawing on would never end.
    if (spots > 1) {
        // With 3 spots and spot 1 used last, the draw repeats until it gives 0 or 2. The stored
        // index starts at 0, so a wagon's first draw among several spots never gives spot 0.
        do {
            k = random().Range(0, spots);
        } while (k == OldRandomVugruzkaPos);
    }
    const float d1 = glm::distance(MyTranfrom->position(), VigruzkaPlase_1->position());
    const float d2 = glm::distance(MyTranfrom->position(), VigruzkaPlase_2->position());
    SceneObject* place = d1 < d2 ? VigruzkaPlase_1 : VigruzkaPlase_2;
    // The index was drawn from the first place's spot count; the second place may have fewer, and
    // then nobody gets off on this tick.
    if (static_cast<std::size_t>(k) >= place->child_count()) return nullptr;
    OldRandomVugruzkaPos = k;
    return place->child(static_cast<std::size_t>(k));
}

void VagonController::PayFare(const std::string& figure_name) {
    if (GC != nullptr) GC->PassajireSend(figure_name, VipBool);
}

// When boarding, target is the reserved seat figure and start is the platform position; when
// alighting, target is the drop-off spot and start is the seat being left.
void VagonController::LaunchPassenger(int type, glm::vec3 start, SceneObject& target,
                                      bool boarding) {
    SceneObject* original = PassengerTemplate(type);
    if (original == nullptr) {
        // Without a template nobody flies; a boarding passenger is seated at once.
        if (boarding) target.SetActive(true);
        return;
    }
    SceneObject& copy = world().Spawn(*original);
    if (auto* flight = copy.GetComponent<PasajirController_SC>())
        flight->MovePogruzka(start, &target, boarding, VipBool);
}

SceneObject* VagonController::PassengerTemplate(int type) const {
    switch (type) {
        case 1:
            return Passajir_Type_1_Object;
        case 2:
            return Passajir_Type_2_Object;
        case 3:
            return Passajir_Type_3_Object;
        case 4:
            return Passajir_Type_4_Object;
        case 5:
            return Passajir_Type_5_Object;
        default:
            return nullptr;
    }
}

void VagonController::OnTriggerEnter(const Collider& other) {
    const SceneObject& zone = other.object();
    const ZoneTags& tags = zone_tags();
    if (zone.tag_id() == tags.junction && zone.name() == "Povorot_Trigger_Vhod") {
        // The junction re-routes only for the locomotive; it is told all the same.
        EnterJunction(zone);
    } else if (zone.tag_id() == tags.unloading) {
        VirguzkaSpotName = zone.name();
        // Sets this wagon's two drop-off places, without which PeopleUnLoading does nothing.
        if (auto* stop = zone.GetComponentInParent<VigruzkaController>()) stop->PoezdPrvibil(this);
    }
}

void VagonController::OnTriggerStay(const Collider& other) {
    const SceneObject& zone = other.object();
    if (!Standing()) return;
    const ZoneTags& tags = zone_tags();
    if (zone.tag_id() == tags.loading) {
        // Set again on each call, so the boarding routine asks the station the wagon is standing
        // at now.
        SpotSC = zone.GetComponent<SpotController>();
        StartLoading();
    } else if (zone.tag_id() == tags.unloading) {
        StartUnLoading();
    }
}

void VagonController::OnTriggerExit(const Collider& other) {
    // Once the rearmost wagon leaves, the whole train has cleared the zone, so platforms may
    // refill and a junction may be released.
    if (!LastVagon) return;
    const SceneObject& zone = other.object();
    const std::uint32_t tag = zone.tag_id();
    const ZoneTags& tags = zone_tags();
    if (tag == tags.loading) {
        if (auto* station = zone.GetComponent<SpotController>()) station->StartSpawn();
        AskForInterstitial();
    } else if (tag == tags.unloading) {
        AskForInterstitial();
    } else if (tag == tags.junction && zone.name() == "Povorot_Trigger_Exit") {
        ExitJunction(zone);
    } else if (tag == tags.junction_purchase) {
        ExitPurchaseZone(zone);
    } else if (tag == tags.shop) {
        if (TC != nullptr) TC->UpgradeClose = false;
    }
}

void VagonController::EnterJunction(const SceneObject& zone) {
    if (zone.parent() == nullptr) return;
    if (auto* junction = zone.parent()->GetComponent<PovorotController>())
        junction->EnterVoid(&object());
}

void VagonController::ExitJunction(const SceneObject& zone) {
    if (zone.parent() == nullptr) return;
    if (auto* junction = zone.parent()->GetComponent<PovorotController>()) junction->ExitVoid();
}

void VagonController::ExitPurchaseZone(const SceneObject& zone) {
    if (auto* purchase = zone.GetComponent<BuyNewRailTriggerSC>()) purchase->ExitVoid();
}
void VagonController::AskForInterstitial() {
    if (GC != nullptr) GC->InterShow();
}

bool VagonController::Standing() const {
    // An exact comparison: with MinSpeed 2, a speed of -2 counts as standing and -1.9 does not.
    return PC != nullptr && PC->RealSpeed == -PC->MinSpeed;
}

const ZoneTags& VagonController::zone_tags() {
    if (!zone_tags_) zone_tags_.emplace(world());
    return *zone_tags_;
}

}  // namespace loopline
