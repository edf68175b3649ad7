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

/// A script of the simulator's language played in the window in real time, by the same player
/// as the simulator's, with one more command, `capture FILE`, which saves the window as
/// presented.
class WindowScript {
  public:
    /// Reads and checks the whole file; null with the file, line number and reason otherwise.
    static std::unique_ptr<WindowScript> Load(const std::string& path, std::string& error);

    /// Runs the commands that are due at the world's time; false once the script has ended
    /// (see exit_code()). Called once per frame, before the world runs `coming_steps` steps.
    bool Update(World& world, const LoadedScene& scene, int coming_steps);
    /// 0 when every command ran, 1 when one failed (the reason is on stderr).
    int exit_code() const { return exit_code_; }
    /// How many steps the world may run in this frame, once; none for no limit.
    std::optional<int> TakeStepLimit() { return player_ ? player_->TakeStepLimit() : std::nullopt; }
    /// The file a `capture` asked for in this frame, once; empty when none.
    std::string TakeCaptureRequest();

  private:
    std::string path_;
    std::vector<ScriptCommand> commands_;
    /// Made on the first frame, when the world and its scene exist.
    std::unique_ptr<ScriptPlayer> player_;
    int exit_code_ = 0;
    std::string capture_request_;
};

}  // namespace loopline
