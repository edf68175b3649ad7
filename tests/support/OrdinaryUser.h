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

/// Runs the game binary with `args` as `user`, in the source folder, and waits for its end.
inline UserRun RunGameAs(const OrdinaryUser& user, const std::vector<std::string>& args) {
    int err_pipe[2];
    if (pipe(err_pipe) != 0) return {};
    const pid_t child = fork();
    if (child == 0) {
        dup2(err_pipe[1], 2);
        close(err_pipe[0]);
        close(err_pipe[1]);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        if (!BecomeUser(user) || chdir(LOOPLINE_SOURCE_DIR) != 0) _exit(126);
        std::vector<char*> argv{const_cast<char*>(LOOPLINE_BINARY)};
        for (const std::string& arg : args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        unsetenv("DISPLAY");
        execv(LOOPLINE_BINARY, argv.data());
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
