#pragma once

#include <array>

#include <glm/glm.hpp>

#include "scene/PassengerPalette.h"

namespace loopline {

/// The colour of passenger type `type` (1 to 5); grey for any other number.
constexpr glm::vec4 PassengerTypeColor(int type) {
    if (type < 1 || type > static_cast<int>(kPassengerTypeColors.size()))
        return {0.6f, 0.6f, 0.6f, 1.0f};
    return kPassengerTypeColors[static_cast<std::size_t>(type - 1)];
}

/// Whether a label on `color` reads better in dark ink than in white.
constexpr bool WantsDarkInk(glm::vec4 color) {
    return 0.299f * color.r + 0.587f * color.g + 0.114f * color.b > 0.62f;
}

}  // namespace loopline
