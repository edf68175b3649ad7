/*
 * Runs the game once against an X server of its own and turns the way it ended into a test result.
 * Start launches the server, learns its display through a pipe, writes a copy of the script with
 * progress dumps and spawns the game there. Finish waits for the exit or the deadline, stops the
 * server and loads the output files that Report quotes. The two pids hold the state: Start refuses
 * while either is above 0, and Finish sets both back to -1. Each child leads its own process
 * group, so kill with a negative pid also reaches what it started.
 */
#include "app/WindowRun.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/SqlitePreferenceStore.h"

// POSIX leaves it to the program to declare this array; EnvironmentWith copies from it.
extern char** environ;

namespace loopline {

namespace fs = std::filesystem;

namespace {

/// The X server writes the display it took to this descriptor, once it takes connections.
constexpr int kDisplayFd = 3;
/// How long the X server may take to come up, even on a machine that is very busy.
constexpr int kServerStartMilliseconds = 30000;
// The pause between two looks at a child in WaitUntil, so an exit may be noticed about this much
// late.
constexpr auto kPollInterval = std::chrono::milliseconds(20);

// A file that cannot be opened reads as empty text, so a report can still be built without it.
std::string ReadText(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

/// The program's path on the PATH, or empty.
std::string FindProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::stringstream folders(path != nullptr ? path : "/usr/bin:/bin");
    // The first match in PATH order wins, as in a shell. Empty entries, which a shell takes as the
    // current folder, are skipped.
    for (std::string folder; std::getline(folders, folder, ':');)
        if (!folder.empty() && access((fs::path(folder) / name).c_str(), X_OK) == 0)
            return (fs::path(folder) / name).string();
    return {};
}

/// The words as the NUL-ended array that exec takes; the strings must outlive it.
std::vector<char*> ArgumentArray(std::vector<std::string>& words) {
    std::vector<char*> array;
    // By reference, because the pointers must lead into the caller's strings; a copy would be gone
    // after its turn of the loop.
    for (std::string& word : words)
        array.push_back(word.data());
    array.push_back(nullptr);
    return array;
}

/// This process's environment with the given variables set (an empty value drops one).
std::vector<std::string> EnvironmentWith(
    const std::vector<std::pair<std::string, std::string>>& changes) {
    std::vector<std::string> result;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text(*entry);
        // Cut at the first '=' only, since a value may hold more: "ASAN_OPTIONS=detect_leaks=0"
        // gives "ASAN_OPTIONS".
        const std::string name = text.substr(0, text.find('='));
        bool changed = false;
        for (const auto& [key, value] : changes)
            changed = changed || key == name;
        // A changed variable is left out here and added once below, so the child never sees the
        // old value beside the new one.
        if (!changed) result.push_back(text);
    }
    for (const auto& [key, value] : changes)
        if (!value.empty()) result.push_back(key + "=" + value);
    return result;
}

/// Starts the program in a process group of its own (so it and what it starts can be stopped
/// together), its stdout and stderr into the files; -1 when it cannot start.
pid_t Spawn(std::vector<std::string> argv, std::vector<std::string> env, const fs::path& out,
            const fs::path& err, int display_fd = -1) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // dup2 clears close-on-exec on the copy, so only the server gets the pipe.
    if (display_fd >= 0) posix_spawn_file_actions_adddup2(&actions, display_fd, kDisplayFd);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    // Group 0 means a new group whose id is the child's own pid, which is what makes kill(-pid)
    // work later.
    posix_spawnattr_setpgroup(&attributes, 0);
    std::vector<char*> args = ArgumentArray(argv);
    std::vector<char*> vars = ArgumentArray(env);
    pid_t pid = -1;
    // posix_spawn does not search the PATH, so the first word must already be a path; an empty one
    // from FindProgram fails here and gives -1.
    const int error = posix_spawn(&pid, args[0], &actions, &attributes, args.data(), vars.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    return error == 0 ? pid : -1;
}

/// Waits for the child until `deadline`; true when it ended, with its status.
bool WaitUntil(pid_t pid, std::chrono::steady_clock::time_point deadline, int& status) {
    for (;;) {
        // Looked at before the clock, so a child that has already ended counts as ended even when
        // the deadline is past. An error from waitpid ends the wait too, with status left as the
        // caller set it.
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid || done < 0) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(kPollInterval);
    }
}

// The command without its comment and outer blanks: "  wait 1.5 # settle" gives "wait 1.5", while
// a blank line or a lone comment gives an empty view. The result points into the caller's line and
// must not outlive it.
std::string_view TrimmedCommand(std::string_view line) {
    if (const std::size_t hash = line.find('#'); hash != std::string_view::npos)
        line = line.substr(0, hash);
    const std::size_t first = line.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    const std::size_t last = line.find_last_not_of(" \t\r");
    return line.substr(first, last - first + 1);
}

// Keeps the end of the text, where the last output before a failure stands. The dots come on top
// of the limit: 5000 characters cut to 4000 give 4003.
std::string Tail(const std::string& text, std::size_t most) {
    return text.size() <= most ? text : "..." + text.substr(text.size() - most);
}

}  // namespace

WindowRun::WindowRun(fs::path folder) : folder_(std::move(folder)) {}

WindowRun::~WindowRun() {
    // A game that Running has already reaped must not be signalled, as the system may have given
    // its pid to another process. The wait after the kill leaves no zombie behind.
    if (game_ > 0 && !game_ended_) {
        kill(-game_, SIGKILL);
        int status = 0;
        waitpid(game_, &status, 0);
    }
    StopServer();
}

std::string WindowRun::Unavailable() {
    if (FindProgram("Xvfb").empty()) return "Xvfb is not installed";
    if (!fs::exists(LOOPLINE_BINARY)) return std::string("no game binary ") + LOOPLINE_BINARY;
    return {};
}

::testing::AssertionResult WindowRun::Play(const std::string& script,
                                           const WindowRunOptions& options) {
    // Finish is skipped after a failed start, because its "no run was started" would hide the real
    // reason.
    if (auto started = Start(script, options); !started) return started;
    return Finish();
}

::testing::AssertionResult WindowRun::Start(const std::string& script,
                                            const WindowRunOptions& options) {
    // The game's pid stays set even after Running has seen it end, so Finish has to be called
    // before the next Start.
    if (game_ > 0 || server_ > 0) return ::testing::AssertionFailure() << "a run is going";
    allowed_ = options.deadline;
    // The clock starts before the server does, so a slow server start uses up part of the game's
    // time.
    deadline_ = std::chrono::steady_clock::now() + options.deadline;
    if (auto server = StartServer(options); !server) return server;
    return StartGame(script, options);
}

::testing::AssertionResult WindowRun::StartServer(const WindowRunOptions& options) {
    int pipe_fds[2];
    // Close-on-exec keeps both ends out of other children; a stray copy of the write end would
    // stop the read below from seeing that the server has died.
    if (pipe2(pipe_fds, O_CLOEXEC) != 0)
        return ::testing::AssertionFailure() << "no pipe: " << std::strerror(errno);
    const std::string screen =
        std::to_string(options.screen_width) + "x" + std::to_string(options.screen_height) + "x24";
    // The server picks a free display itself: two runs starting together never race for one,
    // as `xvfb-run -a` does.
    server_ = Spawn({FindProgram("Xvfb"), "-displayfd", std::to_string(kDisplayFd), "-screen", "0",
                     screen, "-nolisten", "tcp"},
                    EnvironmentWith({}), folder_ / "xvfb.log", folder_ / "xvfb.log", pipe_fds[1]);
    // The server holds its own copy now. With this one still open, a server that exits early would
    // not end the pipe, and the poll would wait its full 30 s.
    close(pipe_fds[1]);
    if (server_ < 0) {
        close(pipe_fds[0]);
        return ::testing::AssertionFailure() << "cannot start Xvfb";
    }
    std::string number;
    pollfd ready{pipe_fds[0], POLLIN, 0};
    // The number is whole only at its newline and may come in pieces, "9" and then "9\n". A
    // timeout, a poll error or the pipe's end leaves the loop without one, which the check below
    // reports.
    while (number.find('\n') == std::string::npos &&
           poll(&ready, 1, kServerStartMilliseconds) > 0) {
        char buffer[16];
        const ssize_t got = read(pipe_fds[0], buffer, sizeof buffer);
        if (got <= 0) break;
        number.append(buffer, static_cast<std::size_t>(got));
    }
    close(pipe_fds[0]);
    if (number.find('\n') == std::string::npos) {
        StopServer();
        return ::testing::AssertionFailure()
               << "Xvfb gave no display: " << ReadText(folder_ / "xvfb.log");
    }
    display_ = ":" + number.substr(0, number.find('\n'));
    return ::testing::AssertionSuccess();
}

fs::path WindowRun::WritePlayedScript(const std::string& script) {
    const fs::path progress = folder_ / "progress";
    // Dumps of an earlier run in the same folder would make LastLineReached name a line this run
    // never got to.
    fs::remove_all(progress);
    fs::create_directories(progress);
    script_lines_.clear();
    std::stringstream in(script);
    std::ofstream out(folder_ / "played-script.txt", std::ios::trunc);
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        // Blank lines and comments are kept and counted too, so line N of the given script is
        // always script_lines_[N - 1].
        script_lines_.push_back(line);
        if (!TrimmedCommand(line).empty())
            out << "dump " << (progress / ("line-" + std::to_string(number) + ".json")).string()
                << "\n";
        out << line << "\n";
    }
    return folder_ / "played-script.txt";
}

::testing::AssertionResult WindowRun::StartGame(const std::string& script,
                                                const WindowRunOptions& options) {
    const fs::path played = WritePlayedScript(script);
    // The privacy page opens through xdg-open; this one writes the address down instead of
    // starting the machine's browser in the test's X server.
    const fs::path bin = folder_ / "bin";
    fs::create_directories(bin);
    // The temporary stream closes at the end of the statement, so the file is complete before it
    // is made executable and the game starts.
    std::ofstream(bin / "xdg-open") << "#!/bin/sh\nprintf '%s\\n' \"$*\" >> '"
                                    << (folder_ / "opened-urls.txt").string() << "'\n";
    fs::permissions(bin / "xdg-open", fs::perms::owner_all);
    // Under the sanitizers the window's system libraries (D-Bus, the GL driver and its
    // generated code) keep a few allocations to the end that the leak checker reports and
    // cannot name; the game's own code is leak-checked by every other test.
    std::string asan = "detect_leaks=0";
    // The given options come first, because the sanitizer lets a later setting win:
    // "halt_on_error=1" becomes "halt_on_error=1:detect_leaks=0".
    if (const char* given = std::getenv("ASAN_OPTIONS")) asan = std::string(given) + ":" + asan;
    const char* path = std::getenv("PATH");
    std::vector<std::string> argv = {
        LOOPLINE_BINARY,
        "--scene",
        LOOPLINE_SOURCE_DIR "/scenes/main.json",
        "--script",
        played.string(),
        "--data-dir",
        folder_.string(),
        "--window-size",
        std::to_string(options.width) + "x" + std::to_string(options.height)};
    argv.insert(argv.end(), options.arguments.begin(), options.arguments.end());
    game_ = Spawn(std::move(argv),
                  EnvironmentWith({{"DISPLAY", display_},
                                   {"XAUTHORITY", ""},
                                   {"SDL_AUDIODRIVER", "dummy"},
                                   {"ASAN_OPTIONS", asan},
                                   {"PATH", bin.string() + ":" + (path ? path : "/usr/bin:/bin")}}),
                  folder_ / "stdout.txt", folder_ / "stderr.txt");
    if (game_ < 0) {
        // Finish refuses to work without a game, so the server has to be stopped here.
        StopServer();
        return ::testing::AssertionFailure() << "cannot start " << LOOPLINE_BINARY;
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult WindowRun::Finish() {
    if (game_ <= 0) return ::testing::AssertionFailure() << "no run was started";
    int status = game_status_;
    // A child can be reaped only once, so when Running has done it the saved status is used and no
    // second wait is made.
    const bool ended = game_ended_ || WaitUntil(game_, deadline_, status);
    if (!ended) {
        kill(-game_, SIGKILL);
        waitpid(game_, &status, 0);
    }
    game_ = -1;
    game_ended_ = false;
    StopServer();
    // Read only after the game is gone, so the files hold all it wrote, and before any Report
    // below quotes them.
    ReadOutput();
    // The timeout is told first; otherwise the SIGKILL sent above would be reported as the game's
    // own end by signal 9.
    if (!ended)
        return ::testing::AssertionFailure()
               << Report("stuck: killed after " + std::to_string(allowed_.count()) + " s");
    if (!WIFEXITED(status))
        return ::testing::AssertionFailure()
               << Report("ended by signal " + std::to_string(WTERMSIG(status)));
    if (WEXITSTATUS(status) != 0)
        return ::testing::AssertionFailure()
               << Report("exit code " + std::to_string(WEXITSTATUS(status)));
    return ::testing::AssertionSuccess();
}

bool WindowRun::Running() {
    if (game_ <= 0 || game_ended_) return false;
    // With WNOHANG this gives 0 while the game plays and its pid once it has ended. That call also
    // uses up the exit status, hence the copy kept for Finish.
    game_ended_ = waitpid(game_, &game_status_, WNOHANG) == game_;
    return !game_ended_;
}

void WindowRun::StopServer() {
    // Makes a second call harmless: the destructor calls this again after Finish has already
    // stopped the server.
    if (server_ <= 0) return;
    // Asked first, so it takes its lock file away; killed if it does not go.
    kill(server_, SIGTERM);
    int status = 0;
    if (!WaitUntil(server_, std::chrono::steady_clock::now() + std::chrono::seconds(5), status)) {
        kill(-server_, SIGKILL);
        waitpid(server_, &status, 0);
    }
    server_ = -1;
}

void WindowRun::ReadOutput() {
    stdout_ = ReadText(folder_ / "stdout.txt");
    stderr_ = ReadText(folder_ / "stderr.txt");
}

std::string WindowRun::LastLineReached() const {
    int last = 0;
    std::error_code error;
    // With the error code given, a missing progress folder yields no entries instead of throwing,
    // and the result is empty.
    for (const auto& entry : fs::directory_iterator(folder_ / "progress", error)) {
        const std::string name = entry.path().stem().string();  // line-N
        // The number starts after the 5 characters of "line-". It is compared as a number, since
        // the folder has no set order and "line-10" sorts before "line-9" as text.
        if (name.rfind("line-", 0) == 0) last = std::max(last, std::atoi(name.c_str() + 5));
    }
    if (last <= 0 || last > static_cast<int>(script_lines_.size())) return {};
    return "line " + std::to_string(last) + ": " + script_lines_[last - 1];
}

// The output quoted is what Finish last loaded, so a report made during a first run has none.
std::string WindowRun::Report(const std::string& what) const {
    const std::string last = LastLineReached();
    return "the game in " + folder_.string() + ": " + what +
           "\nlast script line reached: " + (last.empty() ? "none" : last) +
           "\n(the script as played, with its progress dumps: played-script.txt)"
           "\nstderr:\n" +
           Tail(stderr_, 4000) + "\nstdout:\n" + Tail(stdout_, 2000);
}

fs::path FreshRunFolder(const std::string& what) {
    // mkdtemp overwrites the six X's in place, so the string must be writable and afterwards holds
    // the real path.
    std::string pattern = (fs::temp_directory_path() / ("loopline-" + what + "-XXXXXX")).string();
    if (mkdtemp(pattern.data()) == nullptr) return {};
    return pattern;
}

void SeedStore(const fs::path& folder, const std::vector<std::pair<std::string, float>>& values) {
    auto store = SqlitePreferenceStore::Open((folder / "prefs.sqlite3").string());
    for (const auto& [key, value] : values) {
        if (key == "Money") {
            store->SetFloat(key, value);
        } else {
            // The cast drops any fraction, so keys other than "Money" should be given whole
            // values.
            store->SetInt(key, static_cast<int>(value));
        }
    }
    store->Save();
}

bool HasProgram(const std::string& name) {
    return !FindProgram(name).empty();
}

// Only stdout is captured; a caller that wants the error text as well adds 2>&1 to the command.
std::optional<std::string> CommandOutput(const std::string& command) {
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return std::nullopt;
    std::string text;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr)
        text += buffer;
    // pclose gives the shell's wait status, so any nonzero exit discards the text already read.
    if (pclose(pipe) != 0) return std::nullopt;
    return text;
}

}  // namespace loopline
