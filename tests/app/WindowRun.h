#pragma once

// The real game in a real window: one run on a data folder, in an X server of its own, so runs
// can go side by side (in threads of one test or in tests that CTest runs at once).
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace loopline {

/// What a test of the window may take, its runs together: short of CTest's timeout, so a stuck
/// run fails with its own report rather than CTest's.
inline constexpr std::chrono::seconds kWindowTestSeconds{270};

/// How the window opens and how long the run may take.
struct WindowRunOptions {
    int width = 540;  ///< the window, in points (--window-size)
    int height = 960;
    /// The X server's screen; at least as large as the window.
    int screen_width = 1280;
    int screen_height = 1024;
    /// More of the game's arguments, such as {"--seed", "7"}.
    std::vector<std::string> arguments;
    /// A run still going after this is stuck: it is killed and fails, before CTest's 300 s are
    /// up. Live runs are slow on a busy machine: with it eight times overbooked the longest run
    /// here took 140 s, twice its time on an idle one.
    std::chrono::seconds deadline{kWindowTestSeconds};
};

/// One run of the game on a script. The game's stdout and stderr go to files in the folder and
/// a failed run shows both with the last script line the run reached: before each command the
/// script as played dumps the state to `progress/line-N.json` (N the line in the given script),
/// which takes no frame and changes nothing the script sees.
class WindowRun {
  public:
    /// Plays in `folder`, which is the game's data folder too.
    explicit WindowRun(std::filesystem::path folder);
    /// Kills what is still running: a run never outlives its test.
    ~WindowRun();
    WindowRun(const WindowRun&) = delete;
    WindowRun& operator=(const WindowRun&) = delete;

    /// Why no run can start on this machine (no Xvfb, no game), or empty.
    static std::string Unavailable();

    /// Starts the X server and the game on the script, and returns at once.
    ::testing::AssertionResult Start(const std::string& script, const WindowRunOptions& options);
    /// Waits until the game has ended or the deadline has passed (then kills it); a success
    /// only for an exit code of 0 in time.
    ::testing::AssertionResult Finish();
    /// Start, then Finish.
    ::testing::AssertionResult Play(const std::string& script, const WindowRunOptions& options);

    /// The X display the run's window is on, ":N"; empty before Start.
    const std::string& display() const { return display_; }
    /// Whether the game is still playing (it may have ended on its own before Finish).
    bool Running();
    /// When the run is killed if it has not ended.
    std::chrono::steady_clock::time_point deadline() const { return deadline_; }
    const std::string& game_stdout() const { return stdout_; }
    const std::string& game_stderr() const { return stderr_; }
    /// The last line of the given script the run reached, "line N: text"; empty for none.
    std::string LastLineReached() const;
    /// What a failure shows: the exit, the last line reached, the game's stderr.
    std::string Report(const std::string& what) const;
    std::string Path(const std::string& name) const { return (folder_ / name).string(); }
    const std::filesystem::path& folder() const { return folder_; }

  private:
    ::testing::AssertionResult StartServer(const WindowRunOptions& options);
    ::testing::AssertionResult StartGame(const std::string& script,
                                         const WindowRunOptions& options);
    /// Writes the script as played, with its progress dumps.
    std::filesystem::path WritePlayedScript(const std::string& script);
    void StopServer();
    void ReadOutput();

    std::filesystem::path folder_;
    std::vector<std::string> script_lines_;
    pid_t server_ = -1;
    pid_t game_ = -1;
    bool game_ended_ = false;  ///< reaped by Running, its status kept for Finish
    int game_status_ = 0;
    std::string display_;
    std::chrono::steady_clock::time_point deadline_;
    std::chrono::seconds allowed_{0};
    std::string stdout_;
    std::string stderr_;
};

/// A fresh folder under the temp directory for one run, "/tmp/loopline-<what>-XXXXXX".
std::filesystem::path FreshRunFolder(const std::string& what);

/// Seeds the store in `folder`, as an earlier run would have left it: "Money" is a float, the
/// rest whole numbers.
void SeedStore(const std::filesystem::path& folder,
               const std::vector<std::pair<std::string, float>>& values);

/// Whether an executable of that name is on the PATH.
bool HasProgram(const std::string& name);

/// What a shell command printed, or nullopt when it failed.
std::optional<std::string> CommandOutput(const std::string& command);

}  // namespace loopline
