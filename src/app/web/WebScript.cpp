/*
 * Parses a script in full before any of it plays, then on the first Update moves the commands into
 * a player that later calls only advance.
 */
#include "app/web/WebScript.h"

#include <utility>

namespace loopline {

std::unique_ptr<WebScript> WebScript::Parse(const std::string& text, std::string& error) {
    ParsedScript parsed = ParseScript(text);
    if (!parsed.error.empty()) {
        error = parsed.error;
        return nullptr;
    }
    // make_unique cannot reach the private constructor.
    auto script = std::unique_ptr<WebScript>(new WebScript());
    script->commands_ = std::move(parsed.commands);
    return script;
}

bool WebScript::Update(World& world, const LoadedScene& scene, int coming_steps) {
    // Later calls ignore `world` and `scene`; the player stays with the first call's.
    if (!player_) {
        player_ = std::make_unique<ScriptPlayer>(world, scene);
        player_->Play(std::move(commands_));
    }
    if (player_->Update(coming_steps)) return true;
    // A script that simply ended leaves failure_ empty.
    if (!player_->failure().empty())
        failure_ = "line " + std::to_string(player_->failed_line()) + ": " + player_->failure();
    return false;
}

}  // namespace loopline
