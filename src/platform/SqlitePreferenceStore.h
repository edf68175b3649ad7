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
/// read and seed it with the sqlite3 shell. Every Set (or group of them) is its own committed
/// transaction in a WAL journal, so a kill at any moment leaves either the old or the new value.
/// A write that cannot land now (a full disk, another program holding the file) stays pending
/// and goes again with the next write and the next save; no write waits for the file.
class SqlitePreferenceStore final : public PreferenceStore {
  public:
    /// Opens or creates the store at `path`. A file that cannot be read is moved aside under a
    /// dated name and an empty store takes its place; a file that can be read but not written
    /// is read, and this run's writes stay pending; if no file can be used at all, the store
    /// lives in memory for this run. Each is reported on stderr; none ever fails.
    static std::unique_ptr<SqlitePreferenceStore> Open(const std::string& path);
    ~SqlitePreferenceStore() override;
    SqlitePreferenceStore(const SqlitePreferenceStore&) = delete;
    SqlitePreferenceStore& operator=(const SqlitePreferenceStore&) = delete;

    bool HasKey(std::string_view key) const override;
    std::optional<PrefValue> Find(std::string_view key) const override;
    void SetInt(std::string_view key, int value) override;
    void SetFloat(std::string_view key, float value) override;
    /// Writes what is pending and folds the journal into the file, so that the file alone
    /// holds everything and the journal stays small.
    void Save() override;
    std::vector<std::pair<std::string, PrefValue>> Entries() const override;
    std::string UnsavedReason() const override;

    const std::string& path() const { return path_; }
    /// True when no file could be used: nothing written this run outlives the store.
    bool in_memory() const { return in_memory_; }
    /// Writes made but not yet in the file.
    std::size_t pending_count() const { return pending_.size(); }

  protected:
    void BeginGroup() override { ++group_depth_; }
    void EndGroup() override;

  private:
    SqlitePreferenceStore(std::string path, sqlite3* db);

    void LoadRows(sqlite3* db);
    void Write(std::string_view key, const PrefValue& value);
    /// Commits every pending write in one transaction; false (and they stay pending) when the
    /// file does not take it now.
    bool Flush();
    bool WritePending();
    /// Says `message` when the trouble starts; `error` is kept for UnsavedReason().
    void ReportFailure(const std::string& message, const std::string& error);
    void ReportRecovery();

    std::string path_;
    sqlite3* db_ = nullptr;  ///< null when the file is read but cannot be written
    sqlite3_stmt* upsert_ = nullptr;
    bool in_memory_ = false;
    /// Why the file cannot be written this run; empty when it can.
    std::string unwritable_;
    /// Why the last write or save did not land; empty once everything has.
    std::string failure_;
    bool save_incomplete_ = false;  ///< the last save could not fold the journal
    int group_depth_ = 0;
    /// Mirror of the valid rows and of this run's writes, so reads never touch the file.
    std::map<std::string, PrefValue, std::less<>> values_;
    /// Writes not yet committed to the file: the latest value of each key.
    std::map<std::string, PrefValue, std::less<>> pending_;
};

}  // namespace loopline
