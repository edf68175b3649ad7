// Saved progress under the faults a player's machine meets: a full disk, another program holding
// the store, a store that cannot be written, and a second copy of the game on the same folder.

#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/Autoplay.h"
#include "app/Simulator.h"
#include "game/GameController.h"
#include "platform/SqlitePreferenceStore.h"
#include "platform/World.h"
#include "support/OrdinaryUser.h"
#include "support/PowerCutVfs.h"
#include "support/SmallDisk.h"
#include "support/StoreFiles.h"

namespace loopline {
namespace {

namespace fs = std::filesystem;
using Rows = std::vector<std::pair<std::string, PrefValue>>;
using Clock = std::chrono::steady_clock;

std::string MainScene() {
    return std::string(LOOPLINE_SOURCE_DIR) + "/scenes/main.json";
}

SimulatorOptions On(const fs::path& data_dir, std::uint64_t seed = 3) {
    SimulatorOptions options;
    options.scene_path = MainScene();
    options.data_dir = data_dir.string();
    options.seed = seed;
    return options;
}

std::unique_ptr<Simulator> Start(const SimulatorOptions& options) {
    std::string error;
    auto sim = Simulator::Create(options, error);
    EXPECT_EQ(error, "");
    return sim;
}

/// What a later run of the game would find in the folder.
Rows Reopened(const fs::path& data_dir) {
    return SqlitePreferenceStore::Open((data_dir / "prefs.sqlite3").string())->Entries();
}

/// Every row of the file as a plain reader sees it, parsed the way the store parses it.
Rows RowsOnDisk(const std::string& file) {
    Rows rows;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, "SELECT key, kind, value FROM prefs ORDER BY key", -1, &statement,
                           nullptr);
        while (statement != nullptr && sqlite3_step(statement) == SQLITE_ROW) {
            const std::string key =
                reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
            const std::string kind =
                reinterpret_cast<const char*>(sqlite3_column_text(statement, 1));
            rows.emplace_back(key, kind == "int" ? PrefValue::Int(sqlite3_column_int(statement, 2))
                                                 : PrefValue::Float(static_cast<float>(
                                                       sqlite3_column_double(statement, 2))));
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return rows;
}

std::string Describe(const Rows& entries) {
    std::ostringstream out;
    for (const auto& [key, value] : entries)
        out << key << "="
            << (value.kind == PrefValue::Kind::kInt ? std::to_string(value.int_value)
                                                    : std::to_string(value.float_value))
            << " ";
    return out.str();
}

/// The game's own store, with every call timed, and the file compared with the game's state
/// each time the store says that everything has landed.
/// The default VFS with its sleep counted: SQLite waits for another connection's lock only by
/// sleeping through the VFS (the busy handler and the journal's read retries alike), so the time
/// asked of it is the time a write waited, however busy the machine is. Counted per thread, so
/// the lock holder's own waits stay out of the game's figure.
class SleepCountingVfs {
  public:
    SleepCountingVfs() {
        root_ = sqlite3_vfs_find(nullptr);
        vfs_ = *root_;
        vfs_.zName = "loopline-sleep-counting";
        vfs_.xSleep = [](sqlite3_vfs*, int micros) {
            slept_ += std::chrono::microseconds(micros);
            return root_->xSleep(root_, micros);
        };
        sqlite3_vfs_register(&vfs_, 1);
    }
    ~SleepCountingVfs() {
        sqlite3_vfs_unregister(&vfs_);
        sqlite3_vfs_register(root_, 1);
    }
    SleepCountingVfs(const SleepCountingVfs&) = delete;
    SleepCountingVfs& operator=(const SleepCountingVfs&) = delete;

    /// How long this thread's connections have slept so far.
    static std::chrono::microseconds slept() { return slept_; }

  private:
    static inline sqlite3_vfs* root_ = nullptr;
    static inline thread_local std::chrono::microseconds slept_{0};
    sqlite3_vfs vfs_{};
};

class WatchedStore final : public PreferenceStore {
  public:
    WatchedStore(std::unique_ptr<PreferenceStore> inner, std::string file)
        : inner_(std::move(inner)), file_(std::move(file)) {}

    bool HasKey(std::string_view key) const override { return inner_->HasKey(key); }
    std::optional<PrefValue> Find(std::string_view key) const override { return inner_->Find(key); }
    void SetInt(std::string_view key, int value) override {
        written_.emplace(key);
        Timed([&] { inner_->SetInt(key, value); });
        if (groups_.empty()) Check();
    }
    void SetFloat(std::string_view key, float value) override {
        written_.emplace(key);
        Timed([&] { inner_->SetFloat(key, value); });
        if (groups_.empty()) Check();
    }
    void Save() override {
        const auto start = Clock::now();
        inner_->Save();
        longest_save_ = std::max(longest_save_, Clock::now() - start);
        Check();
    }
    Rows Entries() const override { return inner_->Entries(); }
    std::string UnsavedReason() const override { return inner_->UnsavedReason(); }

    /// The longest write (or group end), and the longest save: a save comes with a pause.
    Clock::duration longest() const { return longest_; }
    /// The longest time one write (or group end) spent waiting for a lock.
    std::chrono::microseconds longest_wait() const { return longest_wait_; }
    Clock::duration longest_save() const { return longest_save_; }
    int landed_checks() const { return landed_checks_; }
    int pending_writes() const { return pending_writes_; }
    int purchases_without_debit() const { return purchases_without_debit_; }
    /// What the file held when it disagreed with the game although nothing was pending.
    const std::vector<std::string>& mismatches() const { return mismatches_; }

  protected:
    void BeginGroup() override { groups_.push_back(std::make_unique<Group>(*inner_)); }
    void EndGroup() override {
        Timed([&] { groups_.pop_back(); });
        if (groups_.empty()) Check();
    }

  private:
    template <class F>
    void Timed(F&& call) {
        const auto start = Clock::now();
        const auto slept = SleepCountingVfs::slept();
        call();
        longest_ = std::max(longest_, Clock::now() - start);
        longest_wait_ = std::max(longest_wait_, SleepCountingVfs::slept() - slept);
    }
    void Check() {
        if (!inner_->UnsavedReason().empty()) {
            ++pending_writes_;
            return;
        }
        ++landed_checks_;
        const auto on_disk = RowsOnDisk(file_);
        const auto live = inner_->Entries();
        if (on_disk != live && mismatches_.size() < 5)
            mismatches_.push_back("file: " + Describe(on_disk) + "\ngame: " + Describe(live));
        // What was bought since the file last changed came with its debit: the balance was
        // written in the same landing.
        const bool debited = written_.contains("Money");
        written_.clear();
        if (PurchasesIn(on_disk) != PurchasesIn(last_on_disk_) && !debited) {
            ++purchases_without_debit_;
            if (mismatches_.size() < 5)
                mismatches_.push_back("bought without a debit: " + Describe(last_on_disk_) +
                                      "\nthen: " + Describe(on_disk));
        }
        last_on_disk_ = on_disk;
    }
    static Rows PurchasesIn(const Rows& rows) {
        Rows purchases;
        for (const auto& row : rows)
            if (row.first.ends_with("_lvl") || row.first.starts_with("Povorot") ||
                row.first.starts_with("OpenSpot"))
                purchases.push_back(row);
        return purchases;
    }

    std::unique_ptr<PreferenceStore> inner_;
    std::string file_;
    std::vector<std::unique_ptr<Group>> groups_;
    Clock::duration longest_{};
    std::chrono::microseconds longest_wait_{0};
    Clock::duration longest_save_{};
    int landed_checks_ = 0;
    int pending_writes_ = 0;
    int purchases_without_debit_ = 0;
    Rows last_on_disk_;
    std::set<std::string> written_;  ///< keys written since the file last took everything
    std::vector<std::string> mismatches_;
};

/// The balance and levels the game holds must be what its store holds.
void ExpectStoreHoldsTheGame(Simulator& sim) {
    const GameController& game = *sim.scene().game;
    const PreferenceStore& store = sim.world().store();
    EXPECT_EQ(store.GetFloat("Money"), game.Money);
    EXPECT_EQ(store.GetInt("speed_lvl", 1), game.speed_lvl);
    EXPECT_EQ(store.GetInt("capacity_lvl", 1), game.capacity_lvl);
    EXPECT_EQ(store.GetInt("wagon_lvl", 1), game.wagon_lvl);
}

// An hour of play on a nearly full disk lost every write that did not fit. Now what is written
// while the disk is full waits, and lands once there is room again.
TEST(SavedProgress, WritesMadeWhileTheDiskIsFullLandOnceThereIsRoom) {
    // A 4 MiB tmpfs when the test may mount one; otherwise the VFS shim plays the full disk.
    SmallDisk disk("progress-disk-full", 4);
    PowerCutVfs* shim = disk.mounted() ? nullptr : &PowerCutVfs::Install();
    const fs::path data = (disk.mounted() ? disk.folder() : FreshFolder("progress-full")) / "data";
    const auto set_full = [&](bool full) {
        if (shim != nullptr) return shim->SetFull(full);
        full ? disk.Fill() : disk.Free();
    };
    auto sim = Start(On(data));
    Autoplay autoplay(*sim);
    ASSERT_EQ(autoplay.Play(60.0), "");
    sim->PauseAndResume();
    ASSERT_EQ(sim->world().store().UnsavedReason(), "");

    set_full(true);
    bool unsaved_seen = false;
    testing::internal::CaptureStderr();
    for (int minute = 0; minute < 12; ++minute) {
        ASSERT_EQ(autoplay.Play(60.0), "");
        unsaved_seen = unsaved_seen || !sim->world().store().UnsavedReason().empty();
    }
    const std::string full_disk_errors = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(unsaved_seen) << "the full disk took every write: nothing was tested";
    EXPECT_NE(full_disk_errors.find("could not write"), std::string::npos) << full_disk_errors;
    // Purchases happened while the disk was full.
    EXPECT_GT(sim->scene().game->speed_lvl + sim->scene().game->capacity_lvl +
                  sim->scene().game->wagon_lvl,
              4);

    set_full(false);
    testing::internal::CaptureStderr();
    sim->PauseAndResume();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(sim->world().store().UnsavedReason(), "");
    ExpectStoreHoldsTheGame(*sim);
    const Rows live = sim->world().store().Entries();
    sim.reset();
    const Rows reopened = Reopened(data);
    ASSERT_EQ(reopened.size(), live.size()) << Describe(reopened) << "\n" << Describe(live);
    for (std::size_t i = 0; i < live.size(); ++i) {
        EXPECT_EQ(reopened[i].first, live[i].first);
        EXPECT_EQ(reopened[i].second, live[i].second) << live[i].first;
    }
}

// Another program holds the store's write lock for 4 s while the game plays.
TEST(SavedProgress, AStoreLockedForFourSecondsHoldsUpNoStepAndLosesNothing) {
    const SleepCountingVfs counting;
    const fs::path data = FreshFolder("progress-locked");
    const std::string file = (data / "prefs.sqlite3").string();
    SimulatorOptions options = On(data);
    WatchedStore* watched = nullptr;
    options.wrap_store = [&](std::unique_ptr<PreferenceStore> store) {
        auto wrapper = std::make_unique<WatchedStore>(std::move(store), file);
        watched = wrapper.get();
        return wrapper;
    };
    auto sim = Start(options);
    ASSERT_NE(watched, nullptr);
    Autoplay autoplay(*sim);
    ASSERT_EQ(autoplay.Play(90.0), "");

    std::atomic<bool> locked{false};
    std::atomic<bool> released{false};
    std::thread holder([&] {
        sqlite3* other = nullptr;
        sqlite3_open(file.c_str(), &other);
        sqlite3_busy_timeout(other, 1000);
        locked = sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK;
        std::this_thread::sleep_for(std::chrono::seconds(4));
        sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(other);
        released = true;
    });
    const int before_lock = sim->scene().game->speed_lvl + sim->scene().game->capacity_lvl +
                            sim->scene().game->wagon_lvl;
    testing::internal::CaptureStderr();
    double played = 0.0;
    while (!released) {
        ASSERT_EQ(autoplay.Play(10.0), "");
        played += 10.0;
    }
    holder.join();
    ASSERT_EQ(autoplay.Play(60.0), "");
    sim->PauseAndResume();
    const std::string errors = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(locked);

    EXPECT_GT(played, 60.0) << "the game hardly played while the store was locked";
    EXPECT_GT(sim->scene().game->speed_lvl + sim->scene().game->capacity_lvl +
                  sim->scene().game->wagon_lvl,
              before_lock)
        << "nothing was bought while the store was locked";
    EXPECT_GT(watched->pending_writes(), 0) << "the lock never held a write back";
    const auto micros = [](Clock::duration d) {
        return std::to_string(std::chrono::duration_cast<std::chrono::microseconds>(d).count());
    };
    RecordProperty("longest_write_us", micros(watched->longest()));
    RecordProperty("longest_save_us", micros(watched->longest_save()));
    RecordProperty("longest_wait_us", std::to_string(watched->longest_wait().count()));
    // What a write waited for the lock, not its wall time, which a busy machine stretches.
    EXPECT_LE(watched->longest_wait(), std::chrono::milliseconds(5))
        << watched->longest_wait().count() << " us";
    // Each time the store had nothing pending, the file was the game's state: no purchase
    // without its debit, no debit without its purchase.
    EXPECT_GT(watched->landed_checks(), 0);
    EXPECT_EQ(watched->purchases_without_debit(), 0);
    EXPECT_TRUE(watched->mismatches().empty()) << watched->mismatches().front();
    EXPECT_EQ(sim->world().store().UnsavedReason(), "");
    EXPECT_NE(errors.find("could not write"), std::string::npos) << errors;
    ExpectStoreHoldsTheGame(*sim);
    const Rows live = sim->world().store().Entries();
    sim.reset();
    EXPECT_EQ(Reopened(data), live);
}

struct GameRun {
    int exit_code = -1;
    std::string err;
};

/// Runs the real game binary to its end; stdout is dropped.
GameRun RunGame(const std::string& args) {
    const std::string err_file = FreshFolder("progress-run-err").string() + "/err";
    const std::string command =
        std::string(LOOPLINE_BINARY) + " " + args + " >/dev/null 2>" + err_file;
    GameRun run;
    const int status = std::system(command.c_str());
    run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(err_file);
    std::ostringstream text;
    text << in.rdbuf();
    run.err = text.str();
    return run;
}

void Seed(const fs::path& data) {
    auto store = SqlitePreferenceStore::Open((data / "prefs.sqlite3").string());
    store->SetFloat("Money", 1670.0f);
    store->SetInt("speed_lvl", 6);
    store->SetInt("ConsentAccept", 1);
    store->SetInt("Obuch", 1);
}

// A read-only store started the game as a first run: consent, tutorial, money 0.
TEST(SavedProgress, AStoreThatCannotBeWrittenLoadsAndPlaysAndTheRunSaysNothingWasSaved) {
    if (!fs::exists(LOOPLINE_BINARY)) GTEST_SKIP() << "no game binary";
    SmallDisk disk("progress-read-only", 4);
    const fs::path data = (disk.mounted() ? disk.folder() : FreshFolder("progress-ro")) / "data";
    fs::create_directories(data);
    Seed(data);
    const std::string before = Describe(Reopened(data));
    // Root writes through permissions, so a read-only mount stands in for them.
    if (disk.mounted()) {
        ASSERT_TRUE(disk.SetReadOnly(true));
    } else {
        fs::permissions(data / "prefs.sqlite3", fs::perms::owner_read);
        fs::permissions(data, fs::perms::owner_read | fs::perms::owner_exec);
    }
    const fs::path out = FreshFolder("progress-ro-out");
    const std::string script = (out / "play.txt").string();
    std::ofstream(script) << "wait 1.5\nstop-in Zagruzka_1\nwait 3\n"
                          << "stop-in Vigruzka_Trigger_Type_1\nwait 3\n";
    const GameRun run =
        RunGame("--headless --scene " + MainScene() + " --data-dir " + data.string() +
                " --script " + script + " --dump " + (out / "dump.json").string());
    if (disk.mounted()) disk.SetReadOnly(false);
    fs::permissions(data, fs::perms::owner_all);
    fs::permissions(data / "prefs.sqlite3", fs::perms::owner_read | fs::perms::owner_write);

    EXPECT_EQ(run.exit_code, 1) << run.err;
    EXPECT_NE(run.err.find("cannot be written"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("loopline: progress not saved: "), std::string::npos) << run.err;
    std::ifstream dump_file(out / "dump.json");
    const auto dump = nlohmann::json::parse(dump_file, nullptr, false);
    ASSERT_FALSE(dump.is_discarded());
    // The progress loaded: no consent screen, the balance and level, and fares on top.
    EXPECT_FALSE(dump["ui"]["consent"]);
    EXPECT_EQ(dump["levels"]["speed"], 6);
    EXPECT_GT(dump["money"].get<double>(), 1670.0);
    EXPECT_EQ(Describe(Reopened(data)), before);
}

/// A few fares after a start on stored progress, as a script of the simulator.
const char* kPlayFares =
    "wait 1.5\nstop-in Zagruzka_1\nwait 3\nstop-in Vigruzka_Trigger_Type_1\nwait 3\n";

// A run as the player on a read-only store in WAL mode left its -wal and -shm read-only too,
// and every later run, on a writable file again, ended "attempt to write a readonly database".
TEST(SavedProgress, AReadOnlyRunLeavesNothingThatBlocksTheNextWritableRun) {
    if (!fs::exists(LOOPLINE_BINARY)) GTEST_SKIP() << "no game binary";
    const std::optional<OrdinaryUser> user = FindOrdinaryUser();
    if (!user) GTEST_SKIP() << "runs as root and finds no ordinary user to run the game as";
    const fs::path folder = FreshFolder("progress-ro-then-rw");
    const fs::path data = folder / "data";
    fs::create_directories(data);
    Seed(data);
    const std::string script = (folder / "play.txt").string();
    std::ofstream(script) << kPlayFares;
    const fs::path game = PlaceGameIn(folder);
    GiveTo(folder, *user);
    const std::string file = (data / "prefs.sqlite3").string();
    const std::vector<std::string> args = {
        "--headless", "--scene",     (game / "scenes" / "main.json").string(),
        "--data-dir", data.string(), "--script",
        script};

    fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const UserRun read_only = RunGameAs(*user, game, args);
    EXPECT_EQ(read_only.exit_code, 1) << read_only.err;
    EXPECT_NE(read_only.err.find("cannot be written"), std::string::npos) << read_only.err;

    fs::permissions(file, fs::perms::owner_write, std::filesystem::perm_options::add);
    const UserRun writable = RunGameAs(*user, game, args);
    EXPECT_EQ(writable.exit_code, 0) << writable.err;
    const Rows saved = RowsOnDisk(file);
    const auto money = std::find_if(saved.begin(), saved.end(),
                                    [](const auto& row) { return row.first == "Money"; });
    ASSERT_NE(money, saved.end()) << Describe(saved);
    EXPECT_GT(money->second.float_value, 1670.0f) << Describe(saved);
}

// Another program held the store past the end of a run: the game played on, as it should, and
// then ended with 440,820 coins in play and 1,940 on disk.
TEST(SavedProgress, ALockHeldPastTheEndOfARunIsWaitedOutByTheLastSave) {
    if (!fs::exists(LOOPLINE_BINARY)) GTEST_SKIP() << "no game binary";
    const fs::path folder = FreshFolder("progress-lock-at-end");
    const fs::path data = folder / "data";
    fs::create_directories(data);
    Seed(data);
    const std::string script = (folder / "play.txt").string();
    std::ofstream(script) << kPlayFares;
    const std::string file = (data / "prefs.sqlite3").string();

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    const auto start = Clock::now();
    const fs::path placed = PlaceGameIn(folder);
    UserRun run;
    std::thread game([&] {
        run = RunGameAs(OrdinaryUser{geteuid(), getegid()}, placed,
                        {"--headless", "--scene", (placed / "scenes" / "main.json").string(),
                         "--data-dir", data.string(), "--script", script});
    });
    // The run's play takes a fraction of a second; the lock goes well after it has ended.
    std::this_thread::sleep_for(std::chrono::seconds(3));
    ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    game.join();
    const auto took = Clock::now() - start;

    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_NE(run.err.find("database is locked"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("now in"), std::string::npos) << run.err;
    EXPECT_LT(took, std::chrono::seconds(3) + kLastSaveWait);
    const Rows saved = RowsOnDisk(file);
    const auto money = std::find_if(saved.begin(), saved.end(),
                                    [](const auto& row) { return row.first == "Money"; });
    ASSERT_NE(money, saved.end()) << Describe(saved);
    EXPECT_GT(money->second.float_value, 1670.0f) << Describe(saved);
}

// Two copies on one folder mixed their saves: one copy's levels with the other's money.
TEST(SavedProgress, ASecondCopyOnTheSameFolderRefusesToStart) {
    if (!fs::exists(LOOPLINE_BINARY)) GTEST_SKIP() << "no game binary";
    const fs::path data = FreshFolder("progress-two-copies");
    auto first = Start(On(data));
    Autoplay autoplay(*first);
    ASSERT_EQ(autoplay.Play(120.0), "");
    first->PauseAndResume();
    const Rows saved = Reopened(data);

    const GameRun second = RunGame("--headless --scene " + MainScene() + " --data-dir " +
                                   data.string() + " --seconds 5");
    EXPECT_EQ(second.exit_code, 1);
    EXPECT_EQ(second.err, "loopline: the data folder " + data.string() +
                              " is in use by another running copy of the game\n");
    std::string error;
    SimulatorFailure failure = SimulatorFailure::kNone;
    EXPECT_EQ(Simulator::Create(On(data), error, &failure), nullptr);
    EXPECT_EQ(failure, SimulatorFailure::kDataFolder);
    EXPECT_EQ(Reopened(data), saved);

    // The first copy plays and saves on; once it ends, the folder is free.
    ASSERT_EQ(autoplay.Play(30.0), "");
    first->PauseAndResume();
    EXPECT_EQ(first->world().store().UnsavedReason(), "");
    const Rows live = first->world().store().Entries();
    first.reset();
    EXPECT_EQ(Reopened(data), live);
    EXPECT_NE(Start(On(data)), nullptr);
}

}  // namespace
}  // namespace loopline
