/*
 * Plays the game unattended in simulated time and records how money and levels grow. Each turn of
 * Play lists the places worth a stop just now, drives until the locomotive reaches one, acts there
 * and lists afresh, because boarding or buying changes what is worthwhile. Actions go through the
 * simulator's clicks, taps and waits, and their effect is judged by reading the game's state
 * again. Samples are taken at the start and end, after purchases and at intervals, and they
 * accumulate across calls.
 */
#include "app/Autoplay.h"

#include <algorithm>

#include "app/Simulator.h"
#include "game/GameController.h"
#include "junctions/CostSC.h"
#include "passengers/PlaceController.h"
#include "passengers/SpotController.h"
#include "passengers/VagonController.h"
#include "platform/Animator.h"
#include "platform/SceneObject.h"
#include "platform/World.h"
#include "train/PathMoover.h"

namespace loopline {
namespace {

/// Seconds between the chart's samples when nothing is bought.
constexpr double kSampleInterval = 10.0;
/// The longest a stop at a station or an unloading stop may take.
constexpr double kStopLimit = 20.0;
// The order matches the levels and prices arrays in Shop, where one index picks from all three.
// The texts also complete the button names, as in Upgrade_Speed.
constexpr const char* kLadders[] = {"Speed", "Capacity", "Wagons"};

// The type is the digit at index 14 of the figure's name, so a '3' there gives 3. An empty seat,
// or a name of 14 characters or fewer, gives 0.
int SeatType(const SceneObject* figure) {
    if (figure == nullptr) return 0;
    const std::string& name = figure->name();
    return name.size() > 14 ? name[14] - '0' : 0;
}

}  // namespace

std::string Autoplay::Play(double seconds) {
    World& world = sim_.world();
    // A balancing run draws nothing and dumps no look.
    world.set_looks_read(false);
    const double end = world.clock().seconds() + seconds;
    // A later call carries on where the previous one stopped.
    if (samples_.empty()) {
        Sample("");
        if (sim_.scene().game != nullptr && sim_.scene().game->LoadingMenu != nullptr &&
            sim_.scene().game->LoadingMenu->object().active_in_hierarchy())
            sim_.Click("AgreementOn");
        sim_.Wait(1.5);
    }
    // The end is checked only between turns, so a drive or stop begun before it may run past it.
    while (world.clock().seconds() < end) {
        const std::vector<Target> targets = Targets();
        const std::string error = sim_.DriveTo("autoplay", [&](float d) {
            return std::any_of(targets.begin(), targets.end(),
                               [&](const Target& t) { return t.reached(d); });
        });
        // A failed drive ends the run only when there was nothing to stop at. Otherwise the loop
        // lists the targets again and tries another drive.
        if (!error.empty() && targets.empty()) return "autoplay: nothing worth stopping at";
        const float d = sim_.scene().train.locomotive_mover->DistanceTravelled;
        if (error.empty())
            for (const Target& target : targets)
                if (target.reached(d)) {
                    // One target is served per turn. When several are reached at once the earliest
                    // in the list wins, so boarding goes before unloading, the shop and the
                    // purchase points; the others can come up again in the next list.
                    Act(target);
                    break;
                }
        if (world.clock().seconds() - last_sample_ >= kSampleInterval) Sample("");
    }
    Sample("");
    return {};
}

std::vector<Autoplay::Target> Autoplay::Targets() const {
    const LoadedScene& scene = sim_.scene();
    std::vector<Target> targets;
    using Kind = Target::Kind;
    if (FreeSeats() > 0)
        for (const StationParts& station : scene.stations)
            if (station.root->active_in_hierarchy())
                targets.push_back({Kind::kBoard, station.zone, nullptr, 0, {}});
    for (const StopParts& stop : scene.stops) {
        // The last character of the zone's name is its passenger type, so a name ending in 2 is a
        // stop for type 2.
        const int type = stop.zone->name().back() - '0';
        if (Carries(type)) targets.push_back({Kind::kAlight, stop.zone, nullptr, type, {}});
    }
    const GameController* gc = scene.game;
    if (gc != nullptr) {
        const int levels[] = {gc->speed_lvl, gc->capacity_lvl, gc->wagon_lvl};
        const std::vector<int>* prices[] = {&gc->Speed_Cost_Box, &gc->Capacity_Cost_Box,
                                            &gc->Wagons_Cost_Box};
        bool affordable = !sim_.world().store().HasKey("Obuch") && Money() >= 10.0f;
        // Entry level - 1 holds the price of the next level, so level 1 reads index 0. The ladder
        // test comes first and keeps a finished ladder from being looked up.
        for (int k = 0; k < 3; ++k)
            if (levels[k] < kLadderLevels &&
                Money() >= static_cast<float>((*prices[k])[levels[k] - 1]))
                affordable = true;
        if (affordable) targets.push_back({Kind::kShop, scene.shop, nullptr, 0, {}});
    }
    for (const StationPurchaseParts& point : scene.station_purchases)
        if (point.root->active_self() && Money() >= static_cast<float>(point.cost->Cost))
            targets.push_back({Kind::kBuyStation, point.root, point.root, 0, {}});
    for (const JunctionPurchaseParts& point : scene.junction_purchases)
        if (point.zone->active_self() && Money() >= static_cast<float>(point.cost->Cost))
            targets.push_back({Kind::kBuyJunction, point.zone, point.tap_target, 0, {}});
    for (Target& target : targets)
        target.reached = Goal(target);
    return targets;
}

std::function<bool(float)> Autoplay::Goal(const Target& target) const {
    switch (target.kind) {
        case Target::Kind::kBoard:
        case Target::Kind::kAlight:
            return sim_.InsideGoal(*target.place, true);
        case Target::Kind::kShop:
        case Target::Kind::kBuyJunction:
            return sim_.InsideGoal(*target.place, false);
        case Target::Kind::kBuyStation:
            return sim_.NearGoal(*target.place);
    }
    return [](float) { return false; };
}

void Autoplay::Act(const Target& target) {
    switch (target.kind) {
        case Target::Kind::kBoard:
            // Set before waiting, because WaitUntil calls a check without arguments, and that
            // check reads the zone from this member.
            station_zone_ = target.place;
            WaitUntil(kStopLimit, &Autoplay::WagonsFullOrStationEmpty);
            return;
        case Target::Kind::kAlight:
            alight_type_ = target.type;
            WaitUntil(kStopLimit, &Autoplay::NothingToLetOff);
            sim_.Wait(0.5);
            return;
        case Target::Kind::kShop:
            Shop();
            return;
        case Target::Kind::kBuyStation:
            Buy(*target.tap, target.tap->name());
            return;
        case Target::Kind::kBuyJunction:
            sim_.Wait(0.1);
            Buy(*target.tap, target.tap->name());
            return;
    }
}

// Polls a check every 0.2 seconds, after a first half second that passes in any case. The limit
// includes that half second and is tested between waits, so a stop limited to 20 seconds may end
// slightly later.
void Autoplay::WaitUntil(double limit, bool (Autoplay::*done)() const) {
    const double end = sim_.world().clock().seconds() + limit;
    sim_.Wait(0.5);
    while (!(this->*done)() && sim_.world().clock().seconds() < end)
        sim_.Wait(0.2);
}

void Autoplay::Shop() {
    sim_.Wait(0.2);
    if (!MenuOpen()) return;
    GameController& gc = *sim_.scene().game;
    if (gc.BuyButton_Obuch != nullptr && gc.BuyButton_Obuch->active_in_hierarchy() &&
        Money() >= static_cast<float>(gc.Capacity_Cost_Box[gc.capacity_lvl - 1])) {
        // The level is compared before and after, so a click that bought nothing leaves no sample.
        const int before = gc.capacity_lvl;
        sim_.Click("BuyButton_Obuch");
        if (gc.capacity_lvl != before) Sample("Capacity " + std::to_string(gc.capacity_lvl));
    }
    for (;;) {
        // The cheapest affordable level next.
        int best = -1;
        int best_price = 0;
        const int levels[] = {gc.speed_lvl, gc.capacity_lvl, gc.wagon_lvl};
        const std::vector<int>* prices[] = {&gc.Speed_Cost_Box, &gc.Capacity_Cost_Box,
                                            &gc.Wagons_Cost_Box};
        for (int k = 0; k < 3; ++k) {
            if (levels[k] >= kLadderLevels) continue;
            const int price = (*prices[k])[levels[k] - 1];
            // The strict comparison leaves ties to the earlier ladder. With 50 money and prices of
            // 30, 20 and 60, Speed is picked first, Capacity replaces it at 20, and Wagons is too
            // dear.
            if (Money() >= static_cast<float>(price) && (best < 0 || price < best_price)) {
                best = k;
                best_price = price;
            }
        }
        if (best < 0) break;
        const int before = levels[best];
        sim_.Click(std::string("Upgrade_") + kLadders[best]);
        const int after = best == 0 ? gc.speed_lvl : best == 1 ? gc.capacity_lvl : gc.wagon_lvl;
        if (after == before) break;  // the card is hidden by the guide or the button locked
        Sample(std::string(kLadders[best]) + " " + std::to_string(after));
    }
    sim_.Click("CloseUpgradeMenu");
}

void Autoplay::Buy(SceneObject& tap, const std::string& what) {
    const float before = Money();
    // A tap counts as a purchase only when it reported no error and the money fell.
    if (sim_.Tap(what).empty() && Money() < before) Sample(tap.name());
}

// Full wagons end the wait even while people remain; otherwise every active place must have run
// out. A zone without a SpotController ends the wait at once.
bool Autoplay::WagonsFullOrStationEmpty() const {
    if (FreeSeats() == 0) return true;
    const auto* station = station_zone_->GetComponent<SpotController>();
    if (station == nullptr) return true;
    for (const PlaceController* place : station->PlacecBox)
        if (place->object().active_self() && place->MobCounter > 0) return false;
    return true;
}

bool Autoplay::NothingToLetOff() const {
    return !Carries(alight_type_);
}

bool Autoplay::MenuOpen() const {
    const GameController* gc = sim_.scene().game;
    return gc != nullptr && gc->UpgradeMenu != nullptr && gc->UpgradeMenu->active_in_hierarchy();
}

// A seat is free when its entry is null; wagons not active in the hierarchy add none.
int Autoplay::FreeSeats() const {
    int free = 0;
    for (const SceneObject* wagon : sim_.scene().train.wagons)
        if (wagon->active_in_hierarchy())
            if (const auto* vagon = wagon->GetComponent<VagonController>())
                free += static_cast<int>(
                    std::count(vagon->PassajireBox.begin(), vagon->PassajireBox.end(), nullptr));
    return free;
}

bool Autoplay::Carries(int type) const {
    for (const SceneObject* wagon : sim_.scene().train.wagons)
        if (wagon->active_in_hierarchy())
            if (const auto* vagon = wagon->GetComponent<VagonController>())
                for (const SceneObject* seat : vagon->PassajireBox)
                    if (SeatType(seat) == type) return true;
    return false;
}

float Autoplay::Money() const {
    return sim_.scene().game != nullptr ? sim_.scene().game->Money : 0.0f;
}

void Autoplay::Sample(const std::string& purchase) {
    const GameController* gc = sim_.scene().game;
    AutoplaySample sample;
    sample.time = sim_.world().clock().seconds();
    sample.money = Money();
    if (gc != nullptr) {
        sample.speed = gc->speed_lvl;
        sample.capacity = gc->capacity_lvl;
        sample.wagons = gc->wagon_lvl;
    }
    sample.purchase = purchase;
    samples_.push_back(sample);
    // Purchases restart the interval too: after one at 27 seconds, the next periodic sample comes
    // at 37 or later.
    last_sample_ = sample.time;
}

}  // namespace loopline
