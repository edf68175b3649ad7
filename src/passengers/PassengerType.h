#pragma once

#include <string_view>

namespace loopline {

/// The passenger type carried in an object name such as "Stickman_Type_3_Spot",
/// "Stickman_Type_3_Vagon" or "Vigruzka_Trigger_Type_3": the digit after "_Type_", 1 to 5.
/// 0 for a name that carries none.
inline int PassengerTypeOf(std::string_view name) {
    constexpr std::string_view kMarker = "_Type_";
    const auto at = name.find(kMarker);
    if (at == std::string_view::npos || at + kMarker.size() >= name.size()) return 0;
    const char digit = name[at + kMarker.size()];
    if (digit < '1' || digit > '5') return 0;
    const auto after = at + kMarker.size() + 1;
    if (after < name.size() && name[after] != '_') return 0;
    return digit - '0';
}

}  // namespace loopline
