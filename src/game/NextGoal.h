#pragma once

#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/Behaviour.h"

namespace loopline {

class CostSC;
class GameController;
class SceneObject;
class WorldSprite;

/// Once the guide is over, the purchase a player should make next: the cheapest one the money
/// covers and that is not made yet, a station, a junction, or the shop while an upgrade is
/// affordable. It only points; it buys nothing and changes no rule of the game.
class NextGoal final : public Cloneable<NextGoal, Behaviour> {
  public:
    enum class Kind { kNone, kStation, kJunction, kShop };

    /// A purchase point for sale: its object stays active until it is bought.
    struct Sign {
        Kind kind = Kind::kStation;
        SceneObject* point = nullptr;         ///< the station's tap target, the junction's zone
        const CostSC* cost = nullptr;         ///< its price tag
        SceneObject* target = nullptr;        ///< where the player presses (the sign)
        const WorldSprite* marker = nullptr;  ///< its map marker, when the scene has one
    };

    /// What is pointed at now.
    struct Goal {
        Kind kind = Kind::kNone;
        int price = 0;
        const SceneObject* target = nullptr;  ///< the sign, or the shop's zone
        const Sign* sign = nullptr;           ///< for a station or a junction
        glm::vec3 position{0.0f};             ///< where the arrow points
    };

    GameController* GC = nullptr;
    SceneObject* Shop = nullptr;  ///< the shop zone
    std::vector<Sign> Signs;

    /// The goal for the balance, levels and purchases of this moment; none during the guide.
    Goal Current() const;

    /// The cheapest upgrade's price, or -1 when every ladder is full.
    int CheapestUpgrade() const;
};

/// The name the dump gives a goal's kind: "station", "junction", "shop", or "" for none.
std::string GoalKindName(NextGoal::Kind kind);

}  // namespace loopline
