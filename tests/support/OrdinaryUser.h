#pragma once

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace loopline {

/// A user whom file modes bind. Root writes through them, so a test of a read-only file that
/// runs as root (as CI does) drops to such a user in a child process.
struct OrdinaryUser {
    uid_t uid = 0;
    gid_t gid = 0;
};

/// This process's own user when it is not root; else "nobody"; nothing when root has no user
/// to drop to.
inline std::optional<OrdinaryUser> FindOrdinaryUser() {
    if (geteuid() != 0) return OrdinaryUser{geteuid(), getegid()};
    const passwd* nobody = getpwnam("nobody");
    if (nobody == nullptr || nobody->pw_uid == 0) return std::nullopt;
    return OrdinaryUser{nobody->pw_uid, nobody->pw_gid};
}

/// Gives `folder` and everything in it to `user`, so that the user's runs can use it.
inline void GiveTo(const std::filesystem::path& folder, const OrdinaryUser& user) {
    if (geteuid() != 0) return;
    if (chown(folder.c_str(), user.uid, user.gid) != 0) return;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (lchown(entry.path().c_str(), user.uid, user.gid) != 0) return;
}

/// In a child process: becomes `user` for good; false when that did not work.
inline bool BecomeUser(const OrdinaryUser& user) {
    if (geteuid() == user.uid) return true;
    return setgroups(0, nullptr) == 0 && setresgid(user.gid, user.gid, user.gid) == 0 &&
           setresuid(user.uid, user.uid, user.uid) == 0 && geteuid() == user.uid;
}

/// How a run of the game binary as an ordinary user ended.
struct UserRun {
    int exit_code = -1;  ///< -1 when it did not exit by itself
    std::string err;
};

/// A copy of the game binary with the main scene and its models beside it, in `folder`, for a
/// user who may not reach the build or source folders (a clone under /root). Its scene is
/// `<folder>/scenes/main.json`.
inline std::filesystem::path PlaceGameIn(const std::filesystem::path& folder) {
    namespace fs = std::filesystem;
    const fs::path game = folder / "game";
    fs::create_directories(game / "scenes");
    fs::copy_file(LOOPLINE_BINARY, game / "loopline", fs::copy_options::overwrite_existing);
    fs::copy_file(fs::path(LOOPLINE_SOURCE_DIR) / "scenes" / "main.json",
                  game / "scenes" / "main.json", fs::copy_options::overwrite_existing);
    fs::copy(fs::path(LOOPLINE_SOURCE_DIR) / "assets", game / "assets",
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    return game;
}

/// Runs the game that PlaceGameIn put in `game` with `args` as `user`, in that folder, and
/// waits for its end.
inline UserRun RunGameAs(const OrdinaryUser& user, const std::filesystem::path& game,
                         const std::vector<std::string>& args) {
    const std::string binary = (game / "loopline").string();
    int err_pipe[2];
    if (pipe(err_pipe) != 0) return {};
    const pid_t child = fork();
    if (child == 0) {
        dup2(err_pipe[1], 2);
        close(err_pipe[0]);
        close(err_pipe[1]);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        if (!BecomeUser(user) || chdir(game.c_str()) != 0) _exit(126);
        std::vector<char*> argv{const_cast<char*>(binary.c_str())};
        for (const std::string& arg : args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        unsetenv("DISPLAY");
        execv(binary.c_str(), argv.data());
        _exit(127);
    }
    close(err_pipe[1]);
    UserRun run;
    char buffer[4096];
    for (ssize_t n; (n = read(err_pipe[0], buffer, sizeof(buffer))) > 0;)
        run.err.append(buffer, static_cast<std::size_t>(n));
    close(err_pipe[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFEXITED(status)) run.exit_code = WEXITSTATUS(status);
    return run;
}

}  // namespace loopline
