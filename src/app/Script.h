#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

namespace loopline {

/// One line of a simulator script.
struct ScriptCommand {
    enum class Kind {
        kWait,
        kPress,
        kRelease,
        kHold,
        kTap,
        kClick,
        kStopIn,
        kStopNear,
        kKey,
        kPause,
        kDump,
        /// A command a front end adds to the language, such as the window's `capture FILE`.
        kExtension
    };
    Kind kind = Kind::kWait;
    int line = 0;          ///< 1-based line in the script, for messages
    double seconds = 0.0;  ///< wait and hold
    /// Press point in reference pixels; none means the centre of the view.
    std::optional<glm::vec2> point;
    /// The object name or path (tap, click, stop-in, stop-near), the key, or the file of a dump
    /// or an extension.
    std::string argument;
    /// An extension's name as the script spells it.
    std::string extension;
};

/// The longest single wait a script may ask for: a hundred simulated hours.
inline constexpr double kMaxScriptSeconds = 360000.0;

/// How long a drive may hold the throttle on a standing train before it gives up, in world
/// seconds: the press is going somewhere else (a menu or screen over the view).
inline constexpr double kDriveStartTimeout = 5.0;
/// What a drive says when it gives up for that reason.
inline constexpr std::string_view kDriveDoesNotStart =
    "the train does not start (is a screen covering the view?)";

/// Whether a stop-in needs every shown wagon inside the zone, not the locomotive only: at a
/// station's loading zone or an unloading stop, where each wagon boards or alights itself.
inline bool StopInNeedsWholeTrain(std::string_view zone_tag) {
    return zone_tag == "Zagruzka_Trigger" || zone_tag == "Vigruzka_Trigger";
}

/// The commands of a script, or the first bad line as "line N: reason".
struct ParsedScript {
    std::vector<ScriptCommand> commands;
    std::string error;  ///< empty when the whole script is good
};

/// Reads a script: one command per line, `#` starts a comment, blank lines are skipped.
/// `extensions` names a front end's own commands, each taking a file name as `dump` does.
ParsedScript ParseScript(std::string_view text, std::span<const std::string_view> extensions = {});

/// The command's name as a script spells it.
std::string_view CommandName(ScriptCommand::Kind kind);

}  // namespace loopline
