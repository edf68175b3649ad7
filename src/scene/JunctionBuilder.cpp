#include "scene/JunctionBuilder.h"

namespace loopline {

JunctionParts BuildJunction(World&, const JunctionSettings&, const JunctionWiring&) {
    return {};
}

JunctionPurchaseParts BuildJunctionPurchase(World&, const JunctionPurchaseSettings&,
                                            PovorotController&, GameController*) {
    return {};
}

StationPurchaseParts BuildStationPurchase(World&, const StationPurchaseSettings&, PlayerController*,
                                          SceneObject*, SceneObject*) {
    return {};
}

}  // namespace loopline
