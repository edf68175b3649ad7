#include "game/NumberFormat.h"

#include <array>
#include <cmath>

#include "platform/CharConv.h"

namespace loopline {

std::string FormatFixed(double value, int decimals) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-Infinity" : "Infinity";
    // Values of the game stay far below 1e300, which is what the buffer is sized for.
    std::array<char, 400> buffer{};
    const auto [end, error] =
        ToCharsFixed(buffer.data(), buffer.data() + buffer.size(), value, decimals);
    if (error != std::errc()) return "0";
    return std::string(buffer.data(), end);
}

std::string FormatMoney(float money) {
    const float whole = std::floor(money);
    if (money >= 1000000.0f) return FormatFixed(whole / 1000000.0f, 1) + "KK";
    if (money >= 1000.0f) return FormatFixed(whole / 1000.0f, 1) + "K";
    return FormatFixed(whole, 0);
}

}  // namespace loopline
