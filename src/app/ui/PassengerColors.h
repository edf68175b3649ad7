#pragma once

#include <array>

#include <glm/glm.hpp>

namespace loopline {

/// The colour of each passenger type, 1 to 5: one table for the figures in the 3D view and the
/// numbered badges over them, so a type reads the same everywhere. The hues stay apart for the
/// common kinds of colour blindness; the number on every badge settles it for everyone else.
inline constexpr std::array<glm::vec4, 5> kPassengerTypeColors{{
    {0.90f, 0.62f, 0.00f, 1.0f},  // 1: orange
    {0.34f, 0.71f, 0.91f, 1.0f},  // 2: sky blue
    {0.00f, 0.62f, 0.45f, 1.0f},  // 3: bluish green
    {0.80f, 0.47f, 0.65f, 1.0f},  // 4: reddish purple
    {0.20f, 0.20f, 0.20f, 1.0f},  // 5: near black
}};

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
