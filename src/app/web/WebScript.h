#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/Script.h"
#include "app/ScriptPlayer.h"

namespace loopline {

class World;
struct LoadedScene;

/// A script of the simulator's language handed over by the page (`loopline.run(text)`), played
/// in real time by the same player as the simulator's and the window's.
class WebScript {
  public:
    /// Checks the whole text; null with the line number and reason otherwise.
    static std::unique_ptr<WebScript> Parse(const std::string& text, std::string& error);

    /// Runs the commands that are due; false once the script has ended (see failure()). Called
    /// once per frame, before the world runs `coming_steps` steps.
    bool Update(World& world, const LoadedScene& scene, int coming_steps);
    /// How many steps the world may run in this frame, once; none for no limit.
    std::optional<int> TakeStepLimit() { return player_ ? player_->TakeStepLimit() : std::nullopt; }
    /// "line N: reason" for the command that failed; empty when every command ran.
    const std::string& failure() const { return failure_; }

  private:
    WebScript() = default;

    std::vector<ScriptCommand> commands_;
    /// Made on the first frame, so that the world has run up to the moment the script starts.
    std::unique_ptr<ScriptPlayer> player_;
    std::string failure_;
};

}  // namespace loopline
