#include "game/NumberFormat.h"

#include <array>
#include <charconv>
#include <cmath>
#include <string_view>

namespace loopline {

namespace {

/// More fractional digits than any float or money value needs, so the digits are exact and a
/// half is seen as a half.
constexpr int kExactDigits = 60;

/// Adds one unit in the last place of a string of decimal digits (a '.' may sit inside).
void RoundUpDigits(std::string& digits) {
    for (std::size_t i = digits.size(); i-- > 0;) {
        if (digits[i] == '.') continue;
        if (digits[i] != '9') {
            ++digits[i];
            return;
        }
        digits[i] = '0';
    }
    digits.insert(digits.begin(), '1');
}

}  // namespace

std::string FormatFixed(double value, int decimals) {
    if (!std::isfinite(value))
        return std::isnan(value) ? "NaN" : (value < 0 ? "-Infinity" : "Infinity");
    const bool negative = std::signbit(value);
    std::array<char, 512> buffer{};
    const auto [end, error] =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), std::fabs(value),
                      std::chars_format::fixed, kExactDigits);
    if (error != std::errc()) return "0";
    const std::string_view exact(buffer.data(), static_cast<std::size_t>(end - buffer.data()));
    const std::size_t point = exact.find('.');
    std::string digits(exact.substr(0, decimals > 0 ? point + 1 + decimals : point));
    if (exact[point + 1 + decimals] >= '5') RoundUpDigits(digits);
    const bool all_zero = digits.find_first_not_of("0.") == std::string::npos;
    return (negative && !all_zero ? "-" : "") + digits;
}

}  // namespace loopline
