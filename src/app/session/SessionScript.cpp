/*
 * Checks a script's whole text up front, then hands its commands to a player that is made on the
 * first frame and driven once per frame until it ends or fails.
 */
#include "app/session/SessionScript.h"

#include <utility>

namespace loopline {

std::unique_ptr<SessionScript> SessionScript::Parse(std::string_view text,
                                                    std::span<const std::string_view> host_commands,
                                                    ScriptPlayer::Extension extension,
                                                    std::string& error) {
    ParsedScript parsed = ParseScript(text, host_commands);
    if (!parsed.error.empty()) {
        error = std::move(parsed.error);
        return nullptr;
    }
    auto script = std::unique_ptr<SessionScript>(new SessionScript());
    script->commands_ = std::move(parsed.commands);
    script->extension_ = std::move(extension);
    return script;
}

bool SessionScript::Update(World& world, const LoadedScene& scene, int coming_steps) {
    if (!player_) {
        // Moves the extension and the commands out of this object, so it may happen only once;
        // `player_` being set keeps later frames out.
        player_ = std::make_unique<ScriptPlayer>(world, scene, std::move(extension_));
        player_->Play(std::move(commands_));
    }
    if (player_->Update(coming_steps)) return true;
    // The player returns false both at the end and on a failure; the message tells them apart.
    if (!player_->failure().empty())
        failure_ = "line " + std::to_string(player_->failed_line()) + ": " + player_->failure();
    return false;
}

}  // namespace loopline
