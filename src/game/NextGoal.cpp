/*
 * Picks one purchase to point at, from the state of the moment and without keeping any of its own.
 * Current goes through the signs still for sale, then weighs the cheapest upgrade from
 * CheapestUpgrade against the best sign, and returns an empty goal when nothing is affordable.
 */
#include "game/NextGoal.h"

#include "game/GameController.h"
#include "junctions/CostSC.h"
#include "platform/SceneObject.h"
#include "platform/World.h"

namespace loopline {

namespace {

/// The price of the ladder's next level, or -1 at level 10 or past the table.
int NextPrice(const std::vector<int>& prices, int level) {
    // The price of leaving level L is entry L - 1, so level 3 reads entry 2.
    if (level < 1 || level >= 10 || static_cast<std::size_t>(level - 1) >= prices.size()) return -1;
    return prices[static_cast<std::size_t>(level - 1)];
}

}  // namespace

int NextGoal::CheapestUpgrade() const {
    if (GC == nullptr) return -1;
    int cheapest = -1;
    // Full ladders give -1 and are passed over: prices of 120, -1 and 80 yield 80.
    for (const int price : {NextPrice(GC->Speed_Cost_Box, GC->speed_lvl),
                            NextPrice(GC->Capacity_Cost_Box, GC->capacity_lvl),
                            NextPrice(GC->Wagons_Cost_Box, GC->wagon_lvl)})
        if (price >= 0 && (cheapest < 0 || price < cheapest)) cheapest = price;
    return cheapest;
}

NextGoal::Goal NextGoal::Current() const {
    Goal goal;
    // The guide leads the first purchase itself; pointing elsewhere would pull against it.
    if (GC == nullptr || !world().store().HasKey("Obuch")) return goal;
    const float money = GC->Money;
    const auto better = [&](int price) {
        // The comparison is strict, so at equal prices the earlier sign stays, and a sign wins
        // over the shop.
        return static_cast<float>(price) <= money &&
               (goal.kind == Kind::kNone || price < goal.price);
    };
    for (const Sign& sign : Signs) {
        if (sign.point == nullptr || sign.cost == nullptr || !sign.point->active_in_hierarchy())
            continue;
        if (!better(sign.cost->Cost)) continue;
        const SceneObject* target = sign.target != nullptr ? sign.target : sign.point;
        goal = {sign.kind, sign.cost->Cost, target, &sign, target->position()};
    }
    // The test for -1 must come before better, which would take a negative price as affordable and
    // cheapest.
    if (const int upgrade = CheapestUpgrade(); Shop != nullptr && upgrade >= 0 && better(upgrade))
        goal = {Kind::kShop, upgrade, Shop, nullptr, Shop->position()};
    return goal;
}

std::string GoalKindName(NextGoal::Kind kind) {
    switch (kind) {
        case NextGoal::Kind::kStation:
            return "station";
        case NextGoal::Kind::kJunction:
            return "junction";
        case NextGoal::Kind::kShop:
            return "shop";
        case NextGoal::Kind::kNone:
            break;
    }
    return "";
}

}  // namespace loopline
