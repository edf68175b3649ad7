// Any bytes as a scene file: the reader refuses them with one message or accepts them, and an
// accepted scene builds and runs a second without fault.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/World.h"
#include "scene/SceneFile.h"
#include "scene/SceneLoader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const loopline::SceneFileResult result = loopline::ParseSceneText(text, "fuzz.json");
    if (result.scene.has_value() == !result.error.empty()) __builtin_trap();
    if (!result.scene) return 0;
    loopline::World world;
    loopline::BuildScene(world, *result.scene);
    world.RunFor(1.0);
    return 0;
}
