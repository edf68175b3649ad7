#pragma once

#include <array>

#include <glm/glm.hpp>

namespace loopline {

/// The colour of each passenger type, 1 to 5, in sRGB: one table for the figures, the track
/// paint of each type's stop and the numbered badges over the figures, so a type reads the same
/// everywhere. The hues stay apart for the common kinds of colour blindness, none of them so
/// dark that it reads as a missing texture on the grass; the number on every badge and stop
/// settles it for everyone else.
inline constexpr std::array<glm::vec4, 5> kPassengerTypeColors{{
    {0.90f, 0.62f, 0.00f, 1.0f},  // 1: orange
    {0.34f, 0.71f, 0.91f, 1.0f},  // 2: sky blue
    {0.00f, 0.62f, 0.45f, 1.0f},  // 3: bluish green
    {0.80f, 0.47f, 0.65f, 1.0f},  // 4: reddish purple
    {0.84f, 0.37f, 0.00f, 1.0f},  // 5: vermillion
}};

}  // namespace loopline
