#pragma once

#include <cstdint>

#include "platform/World.h"

namespace loopline {

/// The tags of the zones that the cars' trigger hooks tell apart, as their world's tag numbers:
/// the hooks run for every zone a car touches, every step, so they compare numbers, not texts.
struct ZoneTags {
    explicit ZoneTags(World& world)
        : junction(world.TagId("Povorot_Trigger")),
          junction_purchase(world.TagId("BuyNewRailTrigger")),
          shop(world.TagId("Shop_Trigger")),
          loading(world.TagId("Zagruzka_Trigger")),
          unloading(world.TagId("Vigruzka_Trigger")) {}

    std::uint32_t junction;
    std::uint32_t junction_purchase;
    std::uint32_t shop;
    std::uint32_t loading;
    std::uint32_t unloading;
};

}  // namespace loopline
