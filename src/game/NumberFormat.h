#pragma once

#include <string>

namespace loopline {

/// `value` with exactly `decimals` digits after a decimal point and no digit grouping, rounded
/// to the nearest such number (an exact half to the even digit): the fixed-point form ("F0",
/// "F1") of the en-US culture. It never reads the process locale, so a machine set to a decimal
/// comma shows the same text.
std::string FormatFixed(double value, int decimals);

/// A balance as the money counter shows it: whole units below 1,000, then "1.5K", then "2.3KK".
std::string FormatMoney(float money);

}  // namespace loopline
