#pragma once

#include <filesystem>
#include <string>

#include "platform/SqlitePreferenceStore.h"
#include "platform/World.h"

namespace loopline {

/// A fresh, empty folder under the temp directory for one test's store file; the file's path.
inline std::string StoreFile(const std::string& test) {
    const auto folder = std::filesystem::temp_directory_path() / ("loopline-store-" + test);
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return (folder / "prefs.sqlite3").string();
}

/// World options whose store is the SQLite file, as a run of the game opens it.
inline WorldOptions On(const std::string& file) {
    WorldOptions options;
    options.store = SqlitePreferenceStore::Open(file);
    return options;
}

}  // namespace loopline
