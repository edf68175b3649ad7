// BM_AutoplayHour in the page: the same hour of autoplay on the same scene, compiled to
// WebAssembly. The page calls loopline_autoplay_hour() once per hour it times; bench/web/
// autoplay-hour.mjs drives it in headless Chromium beside the native benchmark.
#include <emscripten/emscripten.h>

#include <exception>
#include <string>

#include <nlohmann/json.hpp>

#include "AutoplayHour.h"

namespace {

/// The scene as the page's file system holds it (packed beside the program).
constexpr const char* kScenePath = "/scenes/main.json";

std::string HourAsJson() {
    nlohmann::json out;
    try {
        const loopline::AutoplayHourRun run = loopline::PlayAutoplayHour(kScenePath);
        out = {{"wall_seconds", run.wall_seconds},
               {"sim_seconds", loopline::kAutoplayHour},
               {"money", run.end.money},
               {"speed", run.end.speed},
               {"capacity", run.end.capacity},
               {"wagons", run.end.wagons},
               {"stuck", run.stuck}};
    } catch (const std::exception& error) {
        out = {{"error", error.what()}};
    }
    return out.dump();
}

}  // namespace

/// One timed hour from a first start, as a JSON object; the text lives until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* loopline_autoplay_hour() {
    static std::string result;
    result = HourAsJson();
    return result.c_str();
}
