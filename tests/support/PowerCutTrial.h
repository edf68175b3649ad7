#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/Autoplay.h"
#include "app/Simulator.h"
#include "platform/PreferenceStore.h"
#include "platform/SqlitePreferenceStore.h"
#include "platform/World.h"
#include "support/PowerCutVfs.h"

namespace loopline {

/// What one simulated power cut left behind.
struct PowerCutOutcome {
    bool cut = false;      ///< the power went off while the game played
    bool damaged = false;  ///< the file fails its integrity check, or the store moved it aside
    bool older = false;    ///< the store is older than the last save that returned
    bool unknown = false;  ///< the store holds a state the game never committed
    long ops = 0;          ///< writes, truncations and syncs the run made
    std::string detail;
};

/// The game's store, recording every state that the file took (each time nothing is pending)
/// and which of them the last completed save made durable.
class CommitRecorder final : public PreferenceStore {
  public:
    using Rows = std::vector<std::pair<std::string, PrefValue>>;

    CommitRecorder(std::unique_ptr<PreferenceStore> inner, const PowerCutVfs& vfs)
        : inner_(std::move(inner)), vfs_(vfs) {
        history_.push_back(inner_->Entries());
    }

    bool HasKey(std::string_view key) const override { return inner_->HasKey(key); }
    std::optional<PrefValue> Find(std::string_view key) const override { return inner_->Find(key); }
    void SetInt(std::string_view key, int value) override {
        inner_->SetInt(key, value);
        if (groups_.empty()) Record();
    }
    void SetFloat(std::string_view key, float value) override {
        inner_->SetFloat(key, value);
        if (groups_.empty()) Record();
    }
    void Save() override {
        inner_->Save();
        Record();
        if (inner_->UnsavedReason().empty() && !vfs_.cut()) last_save_ = history_.size() - 1;
    }
    Rows Entries() const override { return inner_->Entries(); }
    std::string UnsavedReason() const override { return inner_->UnsavedReason(); }

    const std::vector<Rows>& history() const { return history_; }
    std::size_t last_save() const { return last_save_; }

  protected:
    void BeginGroup() override { groups_.push_back(std::make_unique<Group>(*inner_)); }
    void EndGroup() override {
        groups_.pop_back();
        if (groups_.empty()) Record();
    }

  private:
    void Record() {
        if (!inner_->UnsavedReason().empty() || vfs_.cut()) return;
        Rows now = inner_->Entries();
        if (now != history_.back()) history_.push_back(std::move(now));
    }

    std::unique_ptr<PreferenceStore> inner_;
    const PowerCutVfs& vfs_;
    std::vector<std::unique_ptr<Group>> groups_;
    std::vector<Rows> history_;
    std::size_t last_save_ = 0;
};

inline std::string DescribeRows(const CommitRecorder::Rows& rows) {
    std::ostringstream out;
    for (const auto& [key, value] : rows)
        out << key << "="
            << (value.kind == PrefValue::Kind::kInt ? std::to_string(value.int_value)
                                                    : std::to_string(value.float_value))
            << " ";
    return out.str();
}

/// One trial: a first run on a fresh folder (or, when `existing` names a folder, a later run on
/// a copy of its store), autoplay for `seconds` with a pause (and so a save) every `save_every`
/// seconds, and the power cut after `cut_after` file operations (never when negative); then the
/// store is opened again as the next start would.
inline PowerCutOutcome RunPowerCutTrial(const std::filesystem::path& folder,
                                        const std::string& scene, std::uint64_t seed,
                                        double seconds, double save_every, long cut_after,
                                        bool torn, const std::filesystem::path& existing = {}) {
    PowerCutVfs& vfs = PowerCutVfs::Install();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    std::filesystem::create_directories(folder);
    const std::string file = (folder / "prefs.sqlite3").string();
    if (!existing.empty()) {
        for (const char* suffix : {"", "-wal"}) {
            const auto from = existing / (std::string("prefs.sqlite3") + suffix);
            if (std::filesystem::exists(from))
                std::filesystem::copy_file(from, file + suffix, ignored);
        }
    }

    // The store's own reports of failed writes after the cut are expected; keep them quiet.
    std::ostringstream quiet;
    std::streambuf* const stderr_buffer = std::cerr.rdbuf(quiet.rdbuf());
    PowerCutOutcome outcome;
    CommitRecorder* recorder = nullptr;
    {
        vfs.ResetOps();
        vfs.Arm(cut_after, torn, static_cast<unsigned>(seed));
        SimulatorOptions options;
        options.scene_path = scene;
        options.data_dir = folder.string();
        options.seed = seed;
        options.wrap_store = [&](std::unique_ptr<PreferenceStore> store) {
            auto wrapped = std::make_unique<CommitRecorder>(std::move(store), vfs);
            recorder = wrapped.get();
            return wrapped;
        };
        std::string error;
        auto sim = Simulator::Create(options, error);
        if (sim) {
            Autoplay autoplay(*sim);
            for (double played = 0.0; played < seconds && !vfs.cut(); played += save_every) {
                autoplay.Play(save_every);
                if (!vfs.cut()) sim->PauseAndResume();
            }
        } else {
            outcome.detail = error;
        }
        outcome.cut = vfs.cut();
        outcome.ops = vfs.ops();
        // The dead game's last attempts (the store's close) reach no disk either.
        const auto history =
            recorder != nullptr ? recorder->history() : std::vector<CommitRecorder::Rows>{{}};
        const std::size_t last_save = recorder != nullptr ? recorder->last_save() : 0;
        sim.reset();
        vfs.Restore();

        sqlite3* db = nullptr;
        std::string check = "(no file)";
        if (std::filesystem::exists(file) &&
            // Read-write, as the next start opens it: a journal left by the cut is recovered.
            sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
            sqlite3_stmt* statement = nullptr;
            check = "(no answer)";
            if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &statement, nullptr) ==
                    SQLITE_OK &&
                sqlite3_step(statement) == SQLITE_ROW)
                check = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
            else
                check = std::string("(no answer: ") + sqlite3_errmsg(db) + ")";
            sqlite3_finalize(statement);
        }
        sqlite3_close(db);
        quiet.str("");
        const auto reopened = SqlitePreferenceStore::Open(file);
        const std::string open_errors = quiet.str();
        outcome.damaged = (check != "ok" && check != "(no file)") ||
                          open_errors.find("moved it to") != std::string::npos;
        if (outcome.damaged) outcome.detail = check + " " + open_errors;

        const CommitRecorder::Rows found = reopened->Entries();
        std::size_t newest_match = history.size();
        for (std::size_t i = 0; i < history.size(); ++i)
            if (history[i] == found) newest_match = i;
        outcome.unknown = newest_match == history.size();
        outcome.older = !outcome.unknown && newest_match < last_save;
        if (outcome.unknown || outcome.older)
            outcome.detail += "found: " + DescribeRows(found) +
                              "\nlast save: " + DescribeRows(history[last_save]);
    }
    std::cerr.rdbuf(stderr_buffer);
    return outcome;
}

}  // namespace loopline
