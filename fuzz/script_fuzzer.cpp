// Any bytes as a simulator script: either every line becomes a command or the first bad line is
// named, and no command holds a value the simulator could not run.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "app/Script.h"
#include "platform/Widget.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const loopline::ParsedScript script = loopline::ParseScript(text);
    if (!script.error.empty()) {
        if (!script.commands.empty() || script.error.rfind("line ", 0) != 0) __builtin_trap();
        return 0;
    }
    for (const loopline::ScriptCommand& command : script.commands) {
        if (!std::isfinite(command.seconds) || command.seconds < 0.0 ||
            command.seconds > loopline::kMaxScriptSeconds)
            __builtin_trap();
        if (command.point &&
            !(command.point->x >= 0.0f && command.point->x <= loopline::kReferenceCanvas.x &&
              command.point->y >= 0.0f && command.point->y <= loopline::kReferenceCanvas.y))
            __builtin_trap();
        (void)loopline::CommandName(command.kind);
    }
    return 0;
}
