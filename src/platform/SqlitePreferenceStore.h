#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/PreferenceStore.h"

struct sqlite3;
struct sqlite3_stmt;

namespace loopline {

/// The player's progress in an SQLite file, one row per key in table `prefs`, so that tools can
/// read and seed it with the sqlite3 shell. Every Set is its own committed transaction in a WAL
/// journal, so a kill at any moment leaves either the old or the new value.
class SqlitePreferenceStore final : public PreferenceStore {
  public:
    /// Opens or creates the store at `path`. A file that cannot be read is moved aside under a
    /// dated name and an empty store takes its place; if no file can be used at all, the store
    /// lives in memory for this run. Both are reported on stderr; neither ever fails.
    static std::unique_ptr<SqlitePreferenceStore> Open(const std::string& path);
    ~SqlitePreferenceStore() override;
    SqlitePreferenceStore(const SqlitePreferenceStore&) = delete;
    SqlitePreferenceStore& operator=(const SqlitePreferenceStore&) = delete;

    bool HasKey(std::string_view key) const override;
    std::optional<PrefValue> Find(std::string_view key) const override;
    void SetInt(std::string_view key, int value) override;
    void SetFloat(std::string_view key, float value) override;
    void Save() override;
    std::vector<std::pair<std::string, PrefValue>> Entries() const override;

    const std::string& path() const { return path_; }
    /// True when no file could be used: nothing written this run outlives the store.
    bool in_memory() const { return in_memory_; }

  private:
    SqlitePreferenceStore(std::string path, sqlite3* db, bool in_memory);

    void LoadRows();
    void Write(std::string_view key, const PrefValue& value);
    void ReportWriteFailure(std::string_view key, const char* error);

    std::string path_;
    sqlite3* db_ = nullptr;  ///< null only when not even an in-memory database could be made
    sqlite3_stmt* upsert_ = nullptr;
    bool in_memory_ = false;
    bool write_failure_reported_ = false;  ///< a full disk would otherwise report every step
    /// Mirror of the valid rows, so reads never touch the file.
    std::map<std::string, PrefValue, std::less<>> values_;
};

}  // namespace loopline
