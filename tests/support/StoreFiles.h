#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/SqlitePreferenceStore.h"
#include "platform/World.h"

namespace loopline {

/// A fresh, empty folder under the temp directory for one test. The process id keeps two
/// suites on one machine (the default build's and the sanitizer build's) out of each other's
/// files.
inline std::filesystem::path FreshFolder(const std::string& test) {
    const auto folder = std::filesystem::temp_directory_path() /
                        ("loopline-" + test + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

/// The store file in a fresh folder for one test.
inline std::string StoreFile(const std::string& test) {
    return (FreshFolder(test) / "prefs.sqlite3").string();
}

/// World options whose store is the SQLite file, as a run of the game opens it.
inline WorldOptions On(const std::string& file) {
    WorldOptions options;
    options.store = SqlitePreferenceStore::Open(file);
    return options;
}

}  // namespace loopline
