#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/Script.h"
#include "app/ScriptPlayer.h"

namespace loopline {

class World;
struct LoadedScene;

/// A script of the simulator's language played in a host's frames in real time, by the same
/// player as the simulator's, with the commands a host adds (the window's `capture FILE`, its
/// mouse and finger events).
class SessionScript {
  public:
    /// Checks the whole text; null with "line N: reason" otherwise. `host_commands` names the
    /// host's own commands, which `extension` runs.
    static std::unique_ptr<SessionScript> Parse(std::string_view text,
                                                std::span<const std::string_view> host_commands,
                                                ScriptPlayer::Extension extension,
                                                std::string& error);

    /// Runs the commands that are due; false once the script has ended (see failure()). Called
    /// once per frame, before the world runs `coming_steps` steps.
    bool Update(World& world, const LoadedScene& scene, int coming_steps);
    /// How many steps the world may run in this frame, once; none for no limit.
    std::optional<int> TakeStepLimit() { return player_ ? player_->TakeStepLimit() : std::nullopt; }
    /// "line N: reason" for the command that failed; empty when every command ran.
    const std::string& failure() const { return failure_; }

  private:
    SessionScript() = default;

    std::vector<ScriptCommand> commands_;
    ScriptPlayer::Extension extension_;
    /// Made on the first frame, so that the world has run up to the moment the script starts.
    std::unique_ptr<ScriptPlayer> player_;
    std::string failure_;
};

}  // namespace loopline
