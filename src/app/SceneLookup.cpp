/*
 * Picks the default scene by probing a fixed list of places on disk and returning the first
 * regular file as text. DefaultScenePath supplies the executable's path and an empty working
 * folder, and FindDefaultScene does the search.
 */
#include "app/SceneLookup.h"

#include <system_error>

#ifndef LOOPLINE_DATA_FROM_BIN
#define LOOPLINE_DATA_FROM_BIN "../share/loopline"
#endif

namespace loopline {
namespace {

const std::filesystem::path kScene = std::filesystem::path("scenes") / "main.json";

// The error code overload makes a missing or unreadable path answer false instead of throwing.
bool IsFile(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

}  // namespace

std::string FindDefaultScene(const std::filesystem::path& executable,
                             const std::filesystem::path& working_folder) {
    const std::filesystem::path in_working_folder = working_folder / kScene;
    if (IsFile(in_working_folder)) return in_working_folder.string();
    if (!executable.empty()) {
        const std::filesystem::path folder = executable.parent_path();
        for (const std::filesystem::path& candidate :
             {folder / kScene, folder / LOOPLINE_DATA_FROM_BIN / kScene}) {
            // The `..` is folded by text alone: /opt/bin/../share/loopline becomes
            // /opt/share/loopline.
            if (IsFile(candidate)) return candidate.lexically_normal().string();
        }
    }
    return in_working_folder.string();
}

std::string DefaultScenePath() {
    std::error_code error;
    // Linux names the running executable here whichever way it was started (PATH, a link).
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    // An empty working folder leaves the path relative, so it resolves against the current
    // directory. If the link cannot be read, the empty executable skips the other two places.
    return FindDefaultScene(error ? std::filesystem::path() : executable, {});
}

}  // namespace loopline
