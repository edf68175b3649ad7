#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "app/SceneLookup.h"
#include "app/Script.h"
#include "app/ScriptPlayer.h"
#include "scene/SceneLoader.h"

namespace loopline {

class DataFolderLock;
class PreferenceStore;
class SceneObject;
class World;

struct SimulatorOptions {
    std::string scene_path = DefaultScenePath();
    /// Holds the store; empty runs on an in-memory store that forgets everything.
    std::string data_dir;
    std::uint64_t seed = 1;
    /// Where the game's debug log lines go, one per line; none keeps them in the world only.
    std::ostream* log_out = nullptr;
    /// When set, the store the run plays on is the one this makes of the data folder's store,
    /// so a test can time or watch every write.
    std::function<std::unique_ptr<PreferenceStore>(std::unique_ptr<PreferenceStore>)> wrap_store;
};

/// Why a simulator could not start.
enum class SimulatorFailure {
    kNone,
    kBadInput,    ///< the scene file is refused
    kDataFolder,  ///< the data folder cannot be made, or another copy of the game plays on it
};

/// The game without a window: one world on the scene, driven at full speed by script commands.
class Simulator {
  public:
    /// Claims the data folder, opens the store, loads the scene and runs the first tick; null
    /// with `error` (and, when asked, `failure`) when it cannot.
    static std::unique_ptr<Simulator> Create(const SimulatorOptions& options, std::string& error,
                                             SimulatorFailure* failure = nullptr);
    ~Simulator();

    World& world() { return *world_; }
    LoadedScene& scene() { return scene_; }

    /// Runs every command in order; the first failure stops it as "line N: reason".
    std::string RunScript(const std::vector<ScriptCommand>& commands);
    /// Runs one command; returns the reason when it fails.
    std::string Run(const ScriptCommand& command);

    void Wait(double seconds);
    /// One physics step and one frame; every tick of a run goes through here.
    void Tick();
    void Press(glm::vec2 point);
    void Release();
    std::string Tap(const std::string& name);
    std::string Click(const std::string& name);
    std::string StopIn(const std::string& name);
    std::string StopNear(const std::string& name);
    /// The application's pause notice and its resume, as a phone that goes to the background.
    void PauseAndResume();

    /// A point of the view whose press drives the train; none when there is no such point.
    std::optional<glm::vec2> DrivePoint() const { return player_->DrivePoint(); }
    /// Drives on to the next place where `goal` holds for the locomotive's distance and stands
    /// there; `what` names the goal in the failure message.
    std::string DriveTo(const std::string& what, const std::function<bool(float)>& goal);
    /// A drive's goal: the locomotive (and, with `whole_train`, every shown wagon behind it)
    /// stands inside the zone; see ScriptPlayer::InsideGoal.
    std::function<bool(float)> InsideGoal(const SceneObject& zone, bool whole_train) const {
        return player_->InsideGoal(zone, whole_train);
    }
    /// A drive's goal: the locomotive stands at the track point nearest to `object`.
    std::function<bool(float)> NearGoal(const SceneObject& object) const {
        return player_->NearGoal(object);
    }

    /// Runs the physics step in place of the world's own when set, so a benchmark can time it.
    std::function<void(World&)> step_runner;

  private:
    Simulator() = default;
    /// Plays what the player was given, one step per frame, to its end; the failure's reason.
    std::string PlayToEnd();

    std::unique_ptr<DataFolderLock> folder_lock_;  ///< outlives the world and its store
    std::unique_ptr<World> world_;
    LoadedScene scene_;
    std::unique_ptr<ScriptPlayer> player_;
};

}  // namespace loopline
