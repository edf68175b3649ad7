#include "platform/SqlitePreferenceStore.h"

#include <sqlite3.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <limits>
#include <optional>
#include <string_view>
#include <system_error>
#include <thread>

#include "platform/InputText.h"
#include "platform/Log.h"

namespace loopline {
namespace {

constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY, kind TEXT NOT NULL CHECK (kind IN "
    "('int','float')), value NOT NULL)";
constexpr const char* kUpsert =
    "INSERT INTO prefs(key, kind, value) VALUES(?1, ?2, ?3) "
    "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value";
// Opening may wait a little for another program that holds the file (the sqlite3 shell).
constexpr int kOpenBusyTimeoutMs = 1000;
// While the game plays, a write never waits for another program's lock: what cannot land now
// stays pending for the next write. (Even a 1 ms wait overshot to 5 ms on a busy machine.)
constexpr int kWriteBusyTimeoutMs = 0;
// The journal is folded back into the file every 64 pages (and at each save) and kept at most
// this large afterwards, so that it reuses its own room instead of growing on a full disk.
constexpr const char* kJournalLimits[] = {"PRAGMA wal_autocheckpoint=64",
                                          "PRAGMA journal_size_limit=524288"};
// Files SQLite keeps beside the database; they belong to it, so they move with it.
constexpr const char* kCompanionSuffixes[] = {"-wal", "-shm", "-journal"};

struct DatabaseCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Database = std::unique_ptr<sqlite3, DatabaseCloser>;

struct StatementFinalizer {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

enum class FileState {
    kReady,
    kDamaged,   ///< unreadable or not a store of ours: it is moved aside
    kUnusable,  ///< cannot be used here (read-only, folder missing): it is left alone
};

struct OpenedFile {
    Database db;
    FileState state = FileState::kReady;
    std::string reason;  ///< why the file is not ready, for the one logged line
};

// Runs `sql` to the end, handing each row to `on_row`; SQLITE_OK when it finished.
int Run(sqlite3* db, const char* sql, const std::function<void(sqlite3_stmt*)>& on_row = {}) {
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
    const Statement statement(raw);
    if (rc != SQLITE_OK) return rc;
    while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
        if (on_row) on_row(raw);
    }
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

std::string ColumnText(sqlite3_stmt* row, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(row, column));
    return text == nullptr ? std::string() : std::string(text, sqlite3_column_bytes(row, column));
}

bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           sqlite3_strnicmp(a.data(), b.data(), static_cast<int>(a.size())) == 0;
}

// An absent table is fine (a new file); one that exists must have the columns tools expect.
bool HasExpectedPrefsTable(sqlite3* db, std::string* reason) {
    std::string type;
    int rc = Run(db, "SELECT type FROM sqlite_schema WHERE name = 'prefs' COLLATE NOCASE",
                 [&type](sqlite3_stmt* row) { type = ColumnText(row, 0); });
    if (rc != SQLITE_OK) {
        *reason = sqlite3_errmsg(db);
        return false;
    }
    if (type.empty()) return true;
    if (type != "table") {
        *reason = "prefs is a " + Shown(type) + ", not a table";
        return false;
    }

    struct Column {
        const char* name;
        const char* type;
        bool not_null;
        bool primary_key;
    };
    constexpr Column kExpected[] = {
        {"key", "TEXT", false, true}, {"kind", "TEXT", true, false}, {"value", "", true, false}};
    std::size_t count = 0;
    bool matches = true;
    rc = Run(db, "PRAGMA table_info(prefs)", [&](sqlite3_stmt* row) {
        if (count < std::size(kExpected)) {
            const Column& column = kExpected[count];
            matches = matches && SameName(ColumnText(row, 1), column.name) &&
                      SameName(ColumnText(row, 2), column.type) &&
                      (sqlite3_column_int(row, 3) != 0) == column.not_null &&
                      (sqlite3_column_int(row, 5) != 0) == column.primary_key;
        }
        ++count;
    });
    if (rc != SQLITE_OK) {
        *reason = sqlite3_errmsg(db);
        return false;
    }
    if (!matches || count != std::size(kExpected)) {
        *reason = "table prefs does not have the columns key TEXT PRIMARY KEY, kind TEXT, value";
        return false;
    }
    return true;
}

bool IsDamage(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

OpenedFile OpenFile(const std::string& path) {
    sqlite3* raw = nullptr;
    const int open_rc =
        sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    OpenedFile opened;
    opened.db.reset(raw);
    const auto fail = [&opened](FileState state, std::string reason) {
        opened.state = state;
        opened.reason = std::move(reason);
        return std::move(opened);
    };
    if (open_rc != SQLITE_OK) {
        std::error_code error;
        const bool exists = std::filesystem::exists(std::filesystem::symlink_status(path, error));
        return fail(exists ? FileState::kDamaged : FileState::kUnusable,
                    raw != nullptr ? sqlite3_errmsg(raw) : sqlite3_errstr(open_rc));
    }
    // Closing must not checkpoint a journal into a file that turns out to be damaged.
    sqlite3_db_config(raw, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_busy_timeout(raw, kOpenBusyTimeoutMs);
    if (sqlite3_db_readonly(raw, "main") == 1) {
        return fail(FileState::kUnusable, "the file is read-only");
    }

    std::string first_problem;
    int rc = Run(raw, "PRAGMA quick_check", [&first_problem](sqlite3_stmt* row) {
        std::string line = ColumnText(row, 0);
        if (line != "ok" && first_problem.empty()) first_problem = std::move(line);
    });
    if (rc != SQLITE_OK) {
        return fail(IsDamage(rc) ? FileState::kDamaged : FileState::kUnusable, sqlite3_errmsg(raw));
    }
    // The check's report runs over several lines and names what the file holds.
    if (!first_problem.empty())
        return fail(FileState::kDamaged, "damaged: " + Shown(first_problem));
    std::string shape_problem;
    if (!HasExpectedPrefsTable(raw, &shape_problem)) {
        return fail(FileState::kDamaged, shape_problem);
    }

    for (const char* sql : {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=NORMAL", kCreateTable}) {
        rc = Run(raw, sql);
        if (rc != SQLITE_OK) {
            return fail(IsDamage(rc) ? FileState::kDamaged : FileState::kUnusable,
                        sqlite3_errmsg(raw));
        }
    }
    for (const char* sql : kJournalLimits)
        Run(raw, sql);
    sqlite3_db_config(raw, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    sqlite3_busy_timeout(raw, kWriteBusyTimeoutMs);
    return opened;
}

// Whether a journal beside the file holds anything: without one, the file alone is the store.
bool JournalHoldsFrames(const std::string& path) {
    std::error_code error;
    const auto size = std::filesystem::file_size(path + "-wal", error);
    return !error && size > 0;
}

// "file:" URI of a path, for the query parameters below.
std::string FileUri(const std::string& path) {
    std::string uri = "file:";
    for (const char c : path) {
        if (c == '%' || c == '?' || c == '#') {
            char escaped[4];
            std::snprintf(escaped, sizeof(escaped), "%%%02X", static_cast<unsigned char>(c));
            uri += escaped;
        } else {
            uri += c;
        }
    }
    return uri;
}

// A read-only connection to a store that cannot be written, when its rows can be read at all.
// A WAL file needs its companions; where they cannot be made (a read-only folder) the file is
// read alone, which holds everything after a clean close.
Database OpenForReading(const std::string& path) {
    // Without a journal to read, the file is read as immutable, which makes no -wal or -shm:
    // those would be read-only like the file, and would block a later run once it is writable.
    std::vector<const char*> queries{"?immutable=1"};
    if (JournalHoldsFrames(path)) queries.insert(queries.begin(), "?mode=ro");
    for (const char* query : queries) {
        sqlite3* raw = nullptr;
        const int rc = sqlite3_open_v2((FileUri(path) + query).c_str(), &raw,
                                       SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
        Database db(raw);
        if (rc != SQLITE_OK) continue;
        sqlite3_busy_timeout(raw, kOpenBusyTimeoutMs);
        std::string ignored;
        bool ok = false;
        if (Run(raw, "PRAGMA quick_check",
                [&ok](sqlite3_stmt* row) { ok = ColumnText(row, 0) == "ok"; }) == SQLITE_OK &&
            ok && HasExpectedPrefsTable(raw, &ignored))
            return db;
    }
    return nullptr;
}

using Entry = std::pair<std::string, PrefValue>;

// The key and value of a row whose key, kind and value start at `first`; nothing (with one line
// naming the key) when the row does not hold a value of the game's kinds.
std::optional<Entry> ParseRow(sqlite3_stmt* row, int first, const std::string& shown_path) {
    const auto ignore = [&shown_path](const std::string& key, const std::string& why) {
        LogMessage("ignoring preference ", Quote(key), " in ", shown_path, ": ", why);
        return std::nullopt;
    };
    // Read the stored type before any text conversion of the row.
    const int type = sqlite3_column_type(row, first + 2);
    if (sqlite3_column_type(row, first) == SQLITE_NULL) return ignore("", "the key is NULL");
    std::string key = ColumnText(row, first);
    const std::string kind = ColumnText(row, first + 1);
    const auto value_text = [&] { return Quote(ColumnText(row, first + 2)); };
    const std::optional<PrefValue::Kind> known = PrefValue::KindNamed(kind);
    if (known == PrefValue::Kind::kInt) {
        const sqlite3_int64 value = sqlite3_column_int64(row, first + 2);
        if (type != SQLITE_INTEGER || value < std::numeric_limits<int>::min() ||
            value > std::numeric_limits<int>::max()) {
            return ignore(key,
                          "kind 'int' but the value " + value_text() + " is not a 32-bit integer");
        }
        return Entry{std::move(key), PrefValue::Int(static_cast<int>(value))};
    }
    if (known == PrefValue::Kind::kFloat) {
        const double value = sqlite3_column_double(row, first + 2);
        if (type != SQLITE_FLOAT && type != SQLITE_INTEGER)
            return ignore(key, "kind 'float' but the value " + value_text() + " is not a number");
        // An infinite balance would make every price affordable, or none, for good.
        if (!std::isfinite(value))
            return ignore(key, "the value " + value_text() + " is not a finite number");
        if (std::abs(value) > std::numeric_limits<float>::max())
            return ignore(key, "the value " + value_text() + " does not fit a float");
        return Entry{std::move(key), PrefValue::Float(static_cast<float>(value))};
    }
    return ignore(key, "unknown kind " + Quote(kind));
}

// Every row that a damaged file still gives, in rowid order. A scan that stops at a damaged
// page goes on after the last row it read, and when that seek fails too, ever further past it,
// so that rows behind one bad page are still found. Nothing when the file has no readable
// table of ours at all.
std::optional<BatchedPreferenceStore::Batch> SalvageRows(const std::string& path,
                                                         const std::string& shown_path) {
    sqlite3* raw = nullptr;
    // Read as OpenForReading does, so that no -wal or -shm is made beside a file without one.
    const std::string uri =
        FileUri(path) + (JournalHoldsFrames(path) ? "?mode=ro" : "?immutable=1");
    const int open_rc =
        sqlite3_open_v2(uri.c_str(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    const Database db(raw);
    if (open_rc != SQLITE_OK) return std::nullopt;
    sqlite3_busy_timeout(raw, kOpenBusyTimeoutMs);
    std::string ignored;
    if (!HasExpectedPrefsTable(raw, &ignored)) return std::nullopt;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(raw,
                           "SELECT rowid, key, kind, value FROM prefs NOT INDEXED WHERE rowid > ?1 "
                           "ORDER BY rowid",
                           -1, &statement, nullptr) != SQLITE_OK)
        return std::nullopt;
    const Statement finalizer(statement);
    BatchedPreferenceStore::Batch rows;
    // The store's rows take SQLite's own rowids, which start at 1.
    sqlite3_int64 after = 0;
    sqlite3_int64 skip = 1;
    // A rowid fits 63 bits, so the jumps past one bad page end within that many tries.
    for (int tries = 0; tries < 64;) {
        sqlite3_bind_int64(statement, 1, after);
        bool read_any = false;
        int rc = SQLITE_OK;
        while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
            after = sqlite3_column_int64(statement, 0);
            read_any = true;
            if (auto entry = ParseRow(statement, 1, shown_path))
                rows.insert_or_assign(std::move(entry->first), entry->second);
        }
        sqlite3_reset(statement);
        if (rc == SQLITE_DONE) break;
        if (read_any) {
            skip = 1;
        } else {
            ++tries;
            if (after > std::numeric_limits<sqlite3_int64>::max() - skip) break;
            after += skip;
            skip *= 2;
        }
    }
    return rows;
}

// Whether this process may write the file (root may write any).
bool MayWrite(const std::string& path) {
    return access(path.c_str(), W_OK) == 0;
}

// A run on a read-only store in WAL mode leaves its -wal and -shm read-only as well (SQLite
// makes them with the file's mode), and SQLite then refuses every write even once the file is
// writable again. Gives them the file's mode back, or, when they belong to someone else,
// replaces each with a copy of this process's own (the same bytes, so every committed row in
// the journal stays). Empty when nothing needed doing; else the line to say.
std::string RepairCompanions(const std::string& path, const std::string& shown_path) {
    struct stat file {};
    if (stat(path.c_str(), &file) != 0 || !S_ISREG(file.st_mode) || !MayWrite(path)) return {};
    std::string names;
    std::string trouble;
    for (const char* suffix : {"-wal", "-shm"}) {
        const std::string companion = path + suffix;
        struct stat info {};
        if (lstat(companion.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || MayWrite(companion))
            continue;
        names += names.empty() ? suffix : std::string(" and ") + suffix;
        if (chmod(companion.c_str(), file.st_mode & 07777) == 0 && MayWrite(companion)) continue;
        const std::string copy = companion + ".loopline-copy";
        std::error_code error;
        std::filesystem::remove(copy, error);
        if (!std::filesystem::copy_file(companion, copy, error) ||
            chmod(copy.c_str(), file.st_mode & 07777) != 0 ||
            std::rename(copy.c_str(), companion.c_str()) != 0) {
            trouble = error ? error.message() : std::strerror(errno);
            std::filesystem::remove(copy, error);
        }
    }
    if (names.empty()) return {};
    if (!trouble.empty())
        return "preference store " + shown_path + ": its " + names +
               " files cannot be written and could not be made writable (" + trouble + ")";
    return "preference store " + shown_path + ": its " + names +
           " files could not be written (left so by a run on a read-only store); made them "
           "writable again, with every saved change kept";
}

std::string LocalTimestamp() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof(text), "%Y%m%d-%H%M%S", &local);
    return text;
}

bool Taken(const std::string& name) {
    std::error_code error;
    return std::filesystem::exists(std::filesystem::symlink_status(name, error));
}

// Renames the file and its companions to `<path>.broken-<date>-<time>`, with a counter when
// that name is taken, so that an earlier broken file is never overwritten.
bool MoveAside(const std::string& path, std::string* moved_to, std::string* error) {
    const std::string base = path + ".broken-" + LocalTimestamp();
    std::string target = base;
    for (int n = 2;; ++n) {
        bool free = !Taken(target);
        for (const char* suffix : kCompanionSuffixes)
            free = free && !Taken(target + suffix);
        if (free) break;
        target = base + "-" + std::to_string(n);
    }
    if (std::rename(path.c_str(), target.c_str()) != 0) {
        *error = std::strerror(errno);
        return false;
    }
    *moved_to = target;
    for (const char* suffix : kCompanionSuffixes) {
        if (!Taken(path + suffix)) continue;
        // A journal left at the old name would be replayed into the new, empty store.
        if (std::rename((path + suffix).c_str(), (target + suffix).c_str()) != 0) {
            *error = "moved the file to " + target + " but not its " + suffix +
                     " file: " + std::strerror(errno);
            return false;
        }
    }
    return true;
}

}  // namespace

std::unique_ptr<SqlitePreferenceStore> SqlitePreferenceStore::Open(const std::string& path) {
    const std::string shown = ShownPath(path);
    if (const std::string repaired = RepairCompanions(path, shown); !repaired.empty())
        LogMessage(repaired);
    OpenedFile opened = OpenFile(path);
    std::optional<Batch> salvaged;
    if (opened.state == FileState::kDamaged) {
        opened.db.reset();
        const std::string reason = opened.reason;
        salvaged = SalvageRows(path, shown);
        std::string moved_to;
        std::string error;
        if (!MoveAside(path, &moved_to, &error)) {
            LogMessage("preference store ", shown, " cannot be read (", reason,
                       ") and could not be moved aside (", error,
                       "); progress will not be saved this run");
            auto store =
                std::unique_ptr<SqlitePreferenceStore>(new SqlitePreferenceStore(path, nullptr));
            store->in_memory_ = true;
            store->unwritable_ = reason;
            // What could be read is still played; it is only not kept.
            if (salvaged)
                for (const auto& [key, value] : *salvaged)
                    store->Restore(key, value);
            return store;
        }
        opened = OpenFile(path);
        if (!salvaged) {
            LogMessage("preference store ", shown, " cannot be read (", reason, "); moved it to ",
                       ShownPath(moved_to), " and started an empty store");
        } else {
            LogMessage("preference store ", shown, " is damaged (", reason, "); moved it to ",
                       ShownPath(moved_to), " and kept the ", salvaged->size(),
                       salvaged->size() == 1 ? " key" : " keys", " it still gave in a fresh store");
        }
    }
    if (opened.state == FileState::kReady) {
        auto store = std::unique_ptr<SqlitePreferenceStore>(
            new SqlitePreferenceStore(path, opened.db.release()));
        store->LoadRows(store->db_);
        if (salvaged && !salvaged->empty()) store->TakeSalvaged(*salvaged);
        return store;
    }
    opened.db.reset();
    auto store = std::unique_ptr<SqlitePreferenceStore>(new SqlitePreferenceStore(path, nullptr));
    store->unwritable_ = opened.reason;
    // The player's progress is still shown and played; only this run's changes are lost.
    if (const Database reader = OpenForReading(path)) {
        LogMessage("preference store ", shown, " cannot be written (", opened.reason,
                   "); its progress is loaded, but nothing will be saved this run");
        store->LoadRows(reader.get());
        return store;
    }
    LogMessage("preference store ", shown, " cannot be used (", opened.reason,
               "); progress will not be saved this run");
    store->in_memory_ = true;
    if (salvaged)
        for (const auto& [key, value] : *salvaged)
            store->Restore(key, value);
    return store;
}

void SqlitePreferenceStore::TakeSalvaged(const Batch& rows) {
    // Through the ordinary road, as one group: into the fresh file at once, or pending like
    // any write the file does not take now.
    const Group together(*this);
    for (const auto& [key, value] : rows) {
        if (value.kind == PrefValue::Kind::kInt)
            SetInt(key, value.int_value);
        else
            SetFloat(key, value.float_value);
    }
}

SqlitePreferenceStore::SqlitePreferenceStore(std::string path, sqlite3* db)
    : path_(std::move(path)), shown_path_(ShownPath(path_)), db_(db) {
    if (db_ == nullptr) return;
    if (sqlite3_prepare_v3(db_, kUpsert, -1, SQLITE_PREPARE_PERSISTENT, &upsert_, nullptr) !=
        SQLITE_OK) {
        unwritable_ = sqlite3_errmsg(db_);
        upsert_ = nullptr;
    }
}

SqlitePreferenceStore::~SqlitePreferenceStore() {
    // One last try for what is still pending.
    if (!Flush() && db_ != nullptr)
        LogMessage(pending().size(), " preference changes never reached ", shown_path_, " (",
                   failure_, ")");
    sqlite3_finalize(upsert_);
    // Closing the last connection checkpoints the journal into the file and removes it.
    sqlite3_close_v2(db_);
}

void SqlitePreferenceStore::LoadRows(sqlite3* db) {
    const int rc = Run(db, "SELECT key, kind, value FROM prefs", [this](sqlite3_stmt* row) {
        if (auto entry = ParseRow(row, 0, shown_path_))
            Restore(std::move(entry->first), entry->second);
    });
    if (rc != SQLITE_OK) {
        LogMessage("could not read every preference from ", shown_path_, " (", sqlite3_errmsg(db),
                   ")");
    }
}

bool SqlitePreferenceStore::CanHold(std::string_view key, const PrefValue& value) {
    if (value.kind == PrefValue::Kind::kInt || std::isfinite(value.float_value)) return true;
    // The old value is kept instead.
    LogMessage("preference ", Quote(key), " not set: ", value.float_value, " cannot be stored");
    return false;
}

bool SqlitePreferenceStore::WriteBatch(const Batch& batch) {
    if (db_ == nullptr || upsert_ == nullptr) return false;
    if (!WriteRows(batch)) {
        const std::string error = sqlite3_errmsg(db_);
        last_failure_code_ = sqlite3_extended_errcode(db_);
        if (!sqlite3_get_autocommit(db_)) Run(db_, "ROLLBACK");
        ReportFailure("could not write " + std::to_string(batch.size()) +
                          " preference changes to " + shown_path_ + " (" + error +
                          "); they are kept and written again with the next write or save",
                      error);
        return false;
    }
    ReportRecovery();
    return true;
}

bool SqlitePreferenceStore::WriteRows(const Batch& batch) {
    // IMMEDIATE takes the write lock at once, so a busy file fails here, before any row.
    if (Run(db_, "BEGIN IMMEDIATE") != SQLITE_OK) return false;
    for (const auto& [key, value] : batch) {
        // A null pointer would bind SQL NULL instead of the empty key.
        sqlite3_bind_text(upsert_, 1, key.c_str(), static_cast<int>(key.size()), SQLITE_STATIC);
        const std::string_view kind = PrefValue::KindName(value.kind);
        sqlite3_bind_text(upsert_, 2, kind.data(), static_cast<int>(kind.size()), SQLITE_STATIC);
        if (value.kind == PrefValue::Kind::kInt)
            sqlite3_bind_int(upsert_, 3, value.int_value);
        else
            sqlite3_bind_double(upsert_, 3, value.float_value);
        const int rc = sqlite3_step(upsert_);
        sqlite3_reset(upsert_);
        sqlite3_clear_bindings(upsert_);
        if (rc != SQLITE_DONE) return false;
    }
    return Run(db_, "COMMIT") == SQLITE_OK;
}

void SqlitePreferenceStore::ReportFailure(const std::string& message, const std::string& error) {
    // One line when the trouble starts and one when it ends: a full disk would otherwise
    // report every step.
    if (failure_.empty()) LogMessage(message);
    failure_ = error;
}

void SqlitePreferenceStore::ReportRecovery() {
    if (failure_.empty() || save_incomplete_) return;
    LogMessage("the preference changes kept back are now in ", shown_path_);
    failure_.clear();
}

void SqlitePreferenceStore::Save() {
    if (!Flush()) return;
    if (db_ == nullptr) return;
    // RESTART folds the whole journal into the file and lets the next write start it from its
    // beginning again, so it never grows past one save's worth of writes.
    int frames = -1;
    int folded = -1;
    const int rc =
        sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_RESTART, &frames, &folded);
    // A reader (the sqlite3 shell) can keep the journal from starting over; when every frame
    // is in the file all the same, the save is done.
    const bool all_folded = rc == SQLITE_BUSY && frames >= 0 && folded == frames;
    if (rc != SQLITE_OK && !all_folded) {
        save_incomplete_ = true;
        last_failure_code_ = rc;
        const std::string error = sqlite3_errmsg(db_);
        ReportFailure("could not fold the journal of " + shown_path_ + " into the file (" + error +
                          "); the next save tries again",
                      error);
        return;
    }
    save_incomplete_ = false;
    ReportRecovery();
}

void SqlitePreferenceStore::SaveWithin(std::chrono::milliseconds wait) {
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        Save();
        // Only another program's lock goes away by itself; a full disk or a read-only file is
        // reported at once, as before.
        if (db_ == nullptr || UnsavedReason().empty() || !LastFailureWasBusy()) return;
        if (std::chrono::steady_clock::now() >= deadline) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

bool SqlitePreferenceStore::LastFailureWasBusy() const {
    const int primary = last_failure_code_ & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

std::string SqlitePreferenceStore::UnsavedReason() const {
    if (in_memory_) return "no file could be used at " + shown_path_ + " (" + unwritable_ + ")";
    if (!unwritable_.empty()) return shown_path_ + " cannot be written (" + unwritable_ + ")";
    if (!pending().empty())
        return std::to_string(pending().size()) + " preference changes have not reached " +
               shown_path_ + " (" + failure_ + ")";
    if (save_incomplete_)
        return "the last save of " + shown_path_ + " did not finish (" + failure_ + ")";
    return {};
}

}  // namespace loopline
