#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace loopline {

struct LoadedScene;
class World;

/// What a player and the store would see right now, as one JSON object.
nlohmann::json DumpState(World& world, const LoadedScene& scene);

/// Writes the dump to `path`; returns the reason when it cannot.
std::string WriteStateDump(World& world, const LoadedScene& scene, const std::string& path);

}  // namespace loopline
