#pragma once

#include <glm/glm.hpp>

struct ImDrawList;

namespace loopline {

/// The screens' pictograms, drawn as vector shapes so they stay sharp at any window size.
enum class Icon {
    kNone,
    kCoin,
    kCoinPile,  ///< a VIP fare: two coins
    kLock,
    kGear,
    kClose,
    kSpeed,     ///< the speed ladder: a lightning bolt
    kCapacity,  ///< the capacity ladder: two passengers
    kWagons,    ///< the wagon ladder: a wagon
    kArrow,     ///< from the current value to the next
    kSwitchOn,
    kSwitchOff,
    kHand,  ///< a hand pressing, animated by `press`
    kStar,
    kStation,   ///< a station for sale: a roof over a platform
    kJunction,  ///< a junction for sale: a track that forks
    kPointer,   ///< a solid arrowhead pointing right, for the next goal at the view's edge
};

/// Draws `icon` centred on `centre`, fitting a square of side `size`. `angle` turns it
/// (radians, clockwise on screen); `press` (0..1) is how far a hand has pushed in.
void DrawIcon(ImDrawList& list, Icon icon, glm::vec2 centre, float size, float angle = 0.0f,
              float press = 0.0f);

}  // namespace loopline
