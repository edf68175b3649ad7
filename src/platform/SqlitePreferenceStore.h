#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "platform/PreferenceStore.h"

struct sqlite3;
struct sqlite3_stmt;

namespace loopline {

/// The player's progress in an SQLite file, one row per key in table `prefs`, so that tools can
/// read and seed it with the sqlite3 shell. Every Set (or group of them) is its own committed
/// transaction in a WAL journal, so a kill at any moment leaves either the old or the new value.
/// A write that cannot land now (a full disk, another program holding the file) stays pending
/// and goes again with the next write and the next save; no write waits for the file.
class SqlitePreferenceStore final : public BatchedPreferenceStore {
  public:
    /// Opens or creates the store at `path`. A writable file whose -wal or -shm is not writable
    /// (as a run on a read-only store leaves them) gets them writable again first. A file that
    /// fails its check is moved aside under a dated name and a fresh store takes its place,
    /// holding every row the damaged file still gives; a file that can be read but not written
    /// is read, and this run's writes stay pending; if no file can be used at all, the store
    /// lives in memory for this run. Each is logged in one line; none ever fails.
    static std::unique_ptr<SqlitePreferenceStore> Open(const std::string& path);
    ~SqlitePreferenceStore() override;
    SqlitePreferenceStore(const SqlitePreferenceStore&) = delete;
    SqlitePreferenceStore& operator=(const SqlitePreferenceStore&) = delete;

    /// Writes what is pending and folds the journal into the file, so that the file alone
    /// holds everything and the journal stays small.
    void Save() override;
    /// Saves, retrying while another program holds the file's lock, until `wait` has passed.
    void SaveWithin(std::chrono::milliseconds wait) override;
    std::string UnsavedReason() const override;

    const std::string& path() const { return path_; }
    /// True when no file could be used: nothing written this run outlives the store.
    bool in_memory() const { return in_memory_; }
    /// Writes made but not yet in the file.
    std::size_t pending_count() const { return pending().size(); }

  private:
    SqlitePreferenceStore(std::string path, sqlite3* db);

    void LoadRows(sqlite3* db);
    /// Writes the rows read from a damaged file into this fresh one, as one group.
    void TakeSalvaged(const Batch& rows);
    /// Whether the last failed step met another connection's lock.
    bool LastFailureWasBusy() const;
    /// SQLite would turn NaN into NULL, which the table refuses, and an infinity would not be
    /// read back.
    bool CanHold(std::string_view key, const PrefValue& value) override;
    /// Commits the batch in one transaction; false (and it stays pending) when the file does
    /// not take it now.
    bool WriteBatch(const Batch& batch) override;
    bool WriteRows(const Batch& batch);
    /// Says `message` when the trouble starts; `error` is kept for UnsavedReason().
    void ReportFailure(const std::string& message, const std::string& error);
    void ReportRecovery();

    std::string path_;
    std::string shown_path_;  ///< the path as messages show it
    sqlite3* db_ = nullptr;   ///< null when the file is read but cannot be written
    sqlite3_stmt* upsert_ = nullptr;
    bool in_memory_ = false;
    /// Why the file cannot be written this run; empty when it can.
    std::string unwritable_;
    /// Why the last write or save did not land; empty once everything has.
    std::string failure_;
    bool save_incomplete_ = false;  ///< the last save could not fold the journal
    int last_failure_code_ = 0;     ///< SQLite's code for the last write or save that failed
};

}  // namespace loopline
