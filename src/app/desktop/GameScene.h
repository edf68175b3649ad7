#pragma once

#include <string>

namespace loopline {

class World;

/// Builds the scene file's objects into the world; false with a one-line reason otherwise.
bool LoadGameScene(World& world, const std::string& scene_path, std::string& error);

}  // namespace loopline
