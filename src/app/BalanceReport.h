#pragma once

#include <string>
#include <vector>

#include "app/Autoplay.h"

namespace loopline {

/// The samples as CSV: time, money, the three levels and the purchase of each moment.
std::string BalanceCsv(const std::vector<AutoplaySample>& samples);

/// A chart of money (left axis) and the three levels (right axis) over time, each purchase
/// marked by a tick at its moment, so the pacing shows at a glance.
std::string BalanceSvg(const std::vector<AutoplaySample>& samples);

/// Writes DIR/report.csv and DIR/report.svg; returns the reason when it cannot.
std::string WriteBalanceReport(const std::string& dir, const std::vector<AutoplaySample>& samples);

}  // namespace loopline
