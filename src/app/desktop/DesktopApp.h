#pragma once

#include <cstdint>
#include <string>

#include <glm/glm.hpp>

#include "app/SceneLookup.h"

namespace loopline {

/// How the windowed game starts: which scene, where it saves, and an optional demo script.
struct DesktopOptions {
    std::string scene_path = DefaultScenePath();
    std::string data_dir;  ///< folder for the preference store and the screenshot; empty = default
    std::uint64_t seed = 0;   ///< random seed for the world; 0 picks one from the clock
    std::string script_path;  ///< when set, the script is played in the window and the game exits
    glm::ivec2 window_size{540, 960};  ///< in points, as the window opens
};

/// Opens the window and plays until it is closed or the script ends; returns the exit code.
int RunDesktop(const DesktopOptions& options);

}  // namespace loopline
