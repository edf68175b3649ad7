/*
 * Plays a script against the live world, a frame at a time. Load parses the whole file first, so a
 * syntax error shows before any command runs. The first Update hands the commands to a
 * ScriptPlayer and later calls only advance it; a capture command leaves its file name for
 * TakeCaptureRequest.
 */
#include "app/desktop/WindowScript.h"

#include <iostream>
#include <sstream>
#include <string_view>
#include <utility>

#include "platform/InputText.h"

namespace loopline {

namespace {

/// The window's own commands beyond the simulator's language.
constexpr std::string_view kWindowCommands[] = {"capture"};

}  // namespace

std::unique_ptr<WindowScript> WindowScript::Load(const std::string& path, std::string& error) {
    const InputFile file = ReadInputFile(path);
    if (!file.text) {
        error = file.error;
        return nullptr;
    }
    ParsedScript parsed = ParseScript(*file.text, kWindowCommands);
    if (!parsed.error.empty()) {
        error = path + ": " + parsed.error;
        return nullptr;
    }
    auto script = std::unique_ptr<WindowScript>(new WindowScript());
    script->path_ = path;
    script->commands_ = std::move(parsed.commands);
    return script;
}

bool WindowScript::Update(World& world, const LoadedScene& scene, int coming_steps) {
    if (!player_) {
        // The picture is taken after this frame is drawn, so it shows the moment of the command.
        player_ = std::make_unique<ScriptPlayer>(world, scene, [this](const ScriptCommand& c) {
            capture_request_ = c.argument;
            return std::string();
        });
        // This empties commands_; the player now set keeps the block from running again.
        player_->Play(std::move(commands_));
    }
    if (player_->Update(coming_steps)) return true;
    // The player returns false both at the end and on a failure; only the failure text tells them
    // apart.
    if (!player_->failure().empty()) {
        std::cerr << "loopline: " << path_ << ": line " << player_->failed_line() << ": "
                  << player_->failure() << "\n";
        exit_code_ = 1;
    }
    return false;
}

std::string WindowScript::TakeCaptureRequest() {
    return std::exchange(capture_request_, std::string());
}

}  // namespace loopline
