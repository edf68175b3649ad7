#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace loopline {

struct LoadedScene;
class World;

/// What a player and the store would see right now, as one JSON object.
nlohmann::json DumpState(World& world, const LoadedScene& scene);

/// The buttons a press can reach now (active in the hierarchy and interactable), by object
/// name: [x, y, width, height] in reference pixels. Apart from DumpState, whose replay fixture
/// holds no layout.
nlohmann::json DumpButtons(const World& world);

/// Writes the dump to `path`; returns the reason when it cannot.
std::string WriteStateDump(World& world, const LoadedScene& scene, const std::string& path);

}  // namespace loopline
