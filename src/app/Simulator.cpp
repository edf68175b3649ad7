/*
 * Builds a world from a scene file and plays script commands on it without a window, as fast as
 * the machine allows. Create sets up the store, the world, the scene and the player in that order,
 * since each needs the one before it. The command methods pack their arguments into a
 * ScriptCommand and hand it to the player through Run, and PlayToEnd then alternates the player's
 * Update with Tick until the commands are done or one fails.
 */
#include "app/Simulator.h"

#include <filesystem>
#include <ostream>

#include "app/StateDump.h"
#include "platform/Button.h"
#include "platform/Camera.h"
#include "platform/Collider.h"
#include "platform/DataFolderLock.h"
#include "platform/SceneObject.h"
#include "platform/World.h"
#if LOOPLINE_HAS_SQLITE
#include "platform/SqlitePreferenceStore.h"
#endif

namespace loopline {
namespace {

/// A command on a named object, as a script line would give it.
ScriptCommand Named(ScriptCommand::Kind kind, const std::string& name) {
    ScriptCommand command;
    command.kind = kind;
    command.argument = name;
    return command;
}

}  // namespace

std::unique_ptr<Simulator> Simulator::Create(const SimulatorOptions& options, std::string& error,
                                             SimulatorFailure* failure) {
    // The nullptr converts to the empty pointer Create returns, so each refusal is a single
    // return. On success neither `error` nor `failure` is written.
    const auto fail = [&](SimulatorFailure why, std::string reason) {
        if (failure != nullptr) *failure = why;
        error = std::move(reason);
        return nullptr;
    };
    std::unique_ptr<Simulator> sim(new Simulator());
    // Read before the data folder is touched, so a refused scene leaves no new folder behind.
    SceneFileResult file = ReadSceneFile(options.scene_path);
    if (!file.scene) return fail(SimulatorFailure::kBadInput, file.error);
    WorldOptions world_options;
    world_options.seed = options.seed;
    if (!options.data_dir.empty()) {
#if !LOOPLINE_HAS_SQLITE
        // The browser keeps its saves in its own storage; its runs play on the memory store.
        return fail(SimulatorFailure::kDataFolder,
                    options.data_dir + ": this build keeps no data folders");
#else
        // The error code is not looked at because the directory check below decides: a folder that
        // already exists is as good as a new one.
        std::error_code ignored;
        std::filesystem::create_directories(options.data_dir, ignored);
        if (!std::filesystem::is_directory(options.data_dir))
            return fail(SimulatorFailure::kDataFolder,
                        options.data_dir + ": cannot be made a data folder");
        std::string lock_error;
        // Taken before the store is opened, so the preferences file is opened only by the holder
        // of the lock.
        sim->folder_lock_ = DataFolderLock::Take(options.data_dir, lock_error);
        if (!sim->folder_lock_) return fail(SimulatorFailure::kDataFolder, lock_error);
        world_options.store = SqlitePreferenceStore::Open(options.data_dir + "/prefs.sqlite3");
        world_options.data_folder = options.data_dir;
#endif
    }
    // The wrapper is always given a store: a run without a data folder gets an explicit in-memory
    // one first.
    if (options.wrap_store) {
        if (!world_options.store) world_options.store = std::make_unique<MemoryPreferenceStore>();
        world_options.store = options.wrap_store(std::move(world_options.store));
    }
    sim->world_ = std::make_unique<World>(std::move(world_options));
    // Set before the scene is built, so lines logged while building reach the stream too. The sink
    // keeps only a pointer, so the stream must outlive the world's logging.
    if (std::ostream* out = options.log_out)
        sim->world_->device().set_log_sink(
            [out](const std::string& line) { *out << line << "\n"; });
    sim->scene_ = BuildScene(*sim->world_, *file.scene);
    // The player keeps references to the world and to the `scene_` member, so both must stay in
    // place while it lives.
    sim->player_ = std::make_unique<ScriptPlayer>(*sim->world_, sim->scene_);
    sim->Tick();
    return sim;
}

// Defined here, where the types the header only declares are complete, as unique_ptr needs to
// delete them.
Simulator::~Simulator() = default;

std::string Simulator::RunScript(const std::vector<ScriptCommand>& commands) {
    player_->Play(commands);
    const std::string reason = PlayToEnd();
    if (reason.empty()) return {};
    std::string message = "line " + std::to_string(player_->failed_line());
    return message.append(": ").append(reason);
}

std::string Simulator::Run(const ScriptCommand& command) {
    player_->Play({command});
    return PlayToEnd();
}

std::string Simulator::PlayToEnd() {
    // Update comes first, so a command acts before the step of its frame, and no tick follows once
    // it returns false.
    while (player_->Update(1))
        Tick();
    return player_->failure();
}

void Simulator::Wait(double seconds) {
    ScriptCommand wait;
    wait.kind = ScriptCommand::Kind::kWait;
    wait.seconds = seconds;
    Run(wait);
}

void Simulator::Tick() {
    // The runner replaces only the physics step; the frame follows either way.
    if (step_runner)
        step_runner(*world_);
    else
        world_->Step();
    world_->Frame();
}

void Simulator::Press(glm::vec2 point) {
    ScriptCommand press;
    press.kind = ScriptCommand::Kind::kPress;
    press.point = point;
    Run(press);
}

void Simulator::Release() {
    ScriptCommand release;
    release.kind = ScriptCommand::Kind::kRelease;
    Run(release);
}

void Simulator::PauseAndResume() {
    ScriptCommand pause;
    pause.kind = ScriptCommand::Kind::kPause;
    Run(pause);
}

std::string Simulator::Tap(const std::string& name) {
    return Run(Named(ScriptCommand::Kind::kTap, name));
}

std::string Simulator::Click(const std::string& name) {
    return Run(Named(ScriptCommand::Kind::kClick, name));
}

std::string Simulator::StopIn(const std::string& name) {
    return Run(Named(ScriptCommand::Kind::kStopIn, name));
}

std::string Simulator::StopNear(const std::string& name) {
    return Run(Named(ScriptCommand::Kind::kStopNear, name));
}

std::string Simulator::DriveTo(const std::string& what, const std::function<bool(float)>& goal) {
    player_->Drive(what, goal);
    return PlayToEnd();
}

}  // namespace loopline
