/*
 * Turns the samples of an autoplay run into a CSV table and an SVG chart and writes both to a
 * directory. The chart first scans the samples for the latest time and the highest money. Times,
 * amounts and levels are then placed through one Frame holding those ranges, which keeps axes,
 * purchase ticks and curves aligned. The curves join samples as they come, so these must be in
 * time order.
 */
#include "app/BalanceReport.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "game/GameController.h"

namespace loopline {
namespace {

constexpr double kWidth = 960.0;
constexpr double kHeight = 540.0;
constexpr double kLeft = 70.0;
constexpr double kRight = 60.0;
constexpr double kTop = 40.0;
constexpr double kBottom = 50.0;

struct Series {
    const char* name;
    const char* color;
    int AutoplaySample::*level;
};

constexpr Series kLevels[] = {{"speed", "#d62728", &AutoplaySample::speed},
                              {"capacity", "#2ca02c", &AutoplaySample::capacity},
                              {"wagons", "#9467bd", &AutoplaySample::wagons}};

// Each character is replaced once, in a single pass, so the ampersand of a replacement is not
// escaped again.
std::string Escape(const std::string& text) {
    std::string out;
    for (const char c : text) {
        if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else if (c == '&')
            out += "&amp;";
        else if (c == '"')
            out += "&quot;";
        else
            out += c;
    }
    return out;
}

/// The chart's frame: time and money mapped onto the drawing area.
struct Frame {
    // Starting both ranges at 1 keeps the divisions below from dividing by zero when there are no
    // samples or no money was earned.
    double end_time = 1.0;
    double max_money = 1.0;
    double X(double t) const { return kLeft + (kWidth - kLeft - kRight) * t / end_time; }
    // SVG y grows downwards, so amounts are subtracted from the bottom edge at 490: zero or a
    // negative amount lies at 490, half the maximum at 265 and the maximum at 40.
    double MoneyY(double m) const {
        return kHeight - kBottom - (kHeight - kTop - kBottom) * std::max(0.0, m) / max_money;
    }
    // Level 1, not 0, lies on the bottom edge, and kLadderLevels reaches the top.
    double LevelY(int level) const {
        return kHeight - kBottom - (kHeight - kTop - kBottom) * (level - 1) / (kLadderLevels - 1.0);
    }
};

void Axes(std::ostringstream& svg, const Frame& f) {
    svg << "<rect x='0' y='0' width='" << kWidth << "' height='" << kHeight << "' fill='white'/>\n";
    svg << "<line x1='" << kLeft << "' y1='" << kHeight - kBottom << "' x2='" << kWidth - kRight
        << "' y2='" << kHeight - kBottom << "' stroke='black'/>\n";
    svg << "<line x1='" << kLeft << "' y1='" << kTop << "' x2='" << kLeft << "' y2='"
        << kHeight - kBottom << "' stroke='black'/>\n";
    for (int i = 0; i <= 5; ++i) {
        const double t = f.end_time * i / 5.0;
        svg << "<text x='" << f.X(t) << "' y='" << kHeight - kBottom + 18
            << "' font-size='12' text-anchor='middle'>" << std::lround(t / 60.0) << " min</text>\n";
        const double m = f.max_money * i / 5.0;
        svg << "<text x='" << kLeft - 6 << "' y='" << f.MoneyY(m) + 4
            << "' font-size='12' text-anchor='end'>" << std::lround(m) << "</text>\n";
    }
    for (int level = 1; level <= kLadderLevels; level += 3)
        svg << "<text x='" << kWidth - kRight + 6 << "' y='" << f.LevelY(level) + 4
            << "' font-size='12'>L" << level << "</text>\n";
    svg << "<text x='" << kLeft << "' y='24' font-size='14'>money (blue, left axis) and upgrade "
        << "levels (right axis); grey ticks mark purchases</text>\n";
}

}  // namespace

std::string BalanceCsv(const std::vector<AutoplaySample>& samples) {
    std::ostringstream csv;
    csv << "time,money,speed,capacity,wagons,purchase\n";
    // The cast drops the fraction, so 12.9 is written as 12, and it keeps large amounts out of
    // exponent notation.
    for (const AutoplaySample& s : samples)
        csv << s.time << "," << static_cast<long long>(s.money) << "," << s.speed << ","
            << s.capacity << "," << s.wagons << "," << s.purchase << "\n";
    return csv.str();
}

std::string BalanceSvg(const std::vector<AutoplaySample>& samples) {
    Frame f;
    for (const AutoplaySample& s : samples) {
        f.end_time = std::max(f.end_time, s.time);
        f.max_money = std::max(f.max_money, static_cast<double>(s.money));
    }
    std::ostringstream svg;
    svg << "<svg xmlns='http://www.w3.org/2000/svg' width='" << kWidth << "' height='" << kHeight
        << "' font-family='sans-serif'>\n";
    Axes(svg, f);
    // Ticks are written before the curves because SVG paints later elements on top.
    for (const AutoplaySample& s : samples)
        if (!s.purchase.empty())
            svg << "<line x1='" << f.X(s.time) << "' y1='" << kTop << "' x2='" << f.X(s.time)
                << "' y2='" << kHeight - kBottom << "' stroke='#bbbbbb'><title>"
                << Escape(s.purchase) << " at " << std::lround(s.time) << " s</title></line>\n";
    svg << "<polyline fill='none' stroke='#1f77b4' stroke-width='2' points='";
    for (const AutoplaySample& s : samples)
        svg << f.X(s.time) << "," << f.MoneyY(s.money) << " ";
    svg << "'/>\n";
    for (const Series& series : kLevels) {
        svg << "<polyline fill='none' stroke='" << series.color << "' stroke-width='2' points='";
        // Levels are steps: each holds until the next sample.
        for (std::size_t i = 0; i < samples.size(); ++i) {
            const double y = f.LevelY(samples[i].*series.level);
            // The old level is repeated at the new time before the new level is added. Going from
            // 1 to 2 at 30 seconds gives two points there, one per level, and so an upright step
            // instead of a slope.
            if (i > 0)
                svg << f.X(samples[i].time) << "," << f.LevelY(samples[i - 1].*series.level) << " ";
            svg << f.X(samples[i].time) << "," << y << " ";
        }
        svg << "'/>\n";
    }
    for (std::size_t k = 0; k < std::size(kLevels); ++k)
        svg << "<text x='" << kLeft + 10 + 110 * k << "' y='" << kTop + 14
            << "' font-size='13' fill='" << kLevels[k].color << "'>" << kLevels[k].name
            << " level</text>\n";
    svg << "</svg>\n";
    return svg.str();
}

std::string WriteBalanceReport(const std::string& dir, const std::vector<AutoplaySample>& samples) {
    std::error_code ignored;
    // A failure here needs no message of its own: without the directory the files below cannot be
    // opened, and that is reported.
    std::filesystem::create_directories(dir, ignored);
    const std::pair<std::string, std::string> files[] = {
        {dir + "/report.csv", BalanceCsv(samples)}, {dir + "/report.svg", BalanceSvg(samples)}};
    for (const auto& [path, text] : files) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << text;
        // Closing flushes the buffer, so a late write error shows in the stream's state before the
        // test. The first failure ends the call, so report.csv may already be written when
        // report.svg fails.
        out.close();
        if (!out) return "cannot write " + path;
    }
    return {};
}

}  // namespace loopline
