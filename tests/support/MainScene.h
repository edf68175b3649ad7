#pragma once

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "app/Simulator.h"

namespace loopline {

/// The source tree's main scene without a window, on the given options (an in-memory store and
/// seed 1 unless they say otherwise); null, with the reason as a test failure, when it does not
/// start.
inline std::unique_ptr<Simulator> MainScene(SimulatorOptions options = {}) {
    options.scene_path = std::string(LOOPLINE_SOURCE_DIR) + "/scenes/main.json";
    std::string error;
    auto sim = Simulator::Create(options, error);
    if (sim == nullptr) ADD_FAILURE() << error;
    return sim;
}

}  // namespace loopline
