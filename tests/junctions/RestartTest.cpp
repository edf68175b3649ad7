/*
 * Plays the game twice on one SQLite file to check that purchases survive a restart. The first
 * world buys two of three junctions and a station through real taps, then is destroyed; the second
 * opens the same file and must show the same state. Both stores log their writes into the
 * fixture's list, which is cleared between the runs, so the counts after the restart belong to the
 * second world alone. That is how a needless second save is noticed even when it would store the
 * same value.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <unistd.h>

#include "passengers/PassengerType.h"
#include "platform/SqlitePreferenceStore.h"
#include "support/GameFixture.h"

namespace loopline::testing {
namespace {

constexpr int kJunctions = 3;

/// Passes everything to the real store and keeps the key of every write, so a test can tell
/// that a key was not written again even when the value would be the same.
class WriteLoggingStore final : public PreferenceStore {
  public:
    // Takes ownership of the inner store but only borrows the list, which must outlive this
    // object.
    WriteLoggingStore(std::unique_ptr<PreferenceStore> inner, std::vector<std::string>& writes)
        : inner_(std::move(inner)), writes_(&writes) {}
    bool HasKey(std::string_view key) const override { return inner_->HasKey(key); }
    std::optional<PrefValue> Find(std::string_view key) const override { return inner_->Find(key); }
    void SetInt(std::string_view key, int value) override {
        // The key is copied into a string, so the log stays valid after the caller's view is gone.
        writes_->emplace_back(key);
        inner_->SetInt(key, value);
    }
    void SetFloat(std::string_view key, float value) override {
        writes_->emplace_back(key);
        inner_->SetFloat(key, value);
    }
    void Save() override { inner_->Save(); }
    std::vector<std::pair<std::string, PrefValue>> Entries() const override {
        return inner_->Entries();
    }

  private:
    std::unique_ptr<PreferenceStore> inner_;
    std::vector<std::string>* writes_;
};

class Restart : public ::testing::Test {
  protected:
    void SetUp() override {
        folder = std::filesystem::temp_directory_path() /
                 ("loopline_junction_restart_" + std::to_string(::getpid()));
        // A folder left behind by an earlier process with the same id would bring its saved
        // purchases into the first run.
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    /// A world on the SQLite file in `folder`, every write logged into `writes`.
    WorldOptions Options() {
        // Each call opens the same file again, so two worlds built from it one after the other
        // share their saved data.
        WorldOptions options;
        options.store = std::make_unique<WriteLoggingStore>(
            SqlitePreferenceStore::Open((folder / "prefs.sqlite3").string()), writes);
        return options;
    }
    int Writes(const std::string& key) const {
        return static_cast<int>(std::count(writes.begin(), writes.end(), key));
    }

    std::filesystem::path folder;
    std::vector<std::string> writes;
};

TEST_F(Restart, BoughtJunctionsAndStationComeBackWithoutBeingRecordedOrSavedAgain) {
    const std::vector<int> bought{0, 2};  // junctions 1 and 3
    const int n = static_cast<int>(bought.size());
    {
        // The inner scope destroys the first world, and its store with it, before the second one
        // opens the file.
        GameWorld first(Options(), kJunctions);
        SeedReturningPlayer(first.world.store());
        first.StartUp();
        // Enough for everything: two panels and the station cost 3 * 150 = 450.
        first.SetMoney(1000);
        for (int k : bought)
            first.TapAt(first.PanelTapPoint(k));
        first.TapAt(first.StationTapPoint());
        ASSERT_TRUE(first.JunctionBought(0));
        ASSERT_FALSE(first.JunctionBought(1));
        ASSERT_TRUE(first.JunctionBought(2));
        ASSERT_TRUE(first.StationBought());
        const std::vector<std::string> records{"Open_Rails", "Number - 1", "Open_Rails",
                                               "Number - 3"};
        ASSERT_EQ(first.world.device().log(), records);
        // One write for each of the three purchases. The station adds no record to the device log
        // above.
        ASSERT_EQ(Writes("Povorot1") + Writes("Povorot3") + Writes("OpenSpot1"), 3);
        first.world.Pause(true);
    }
    writes.clear();

    // This run is not seeded: the guide and consent keys have to come back from the file, or
    // StartUp would not get past the loading screen.
    GameWorld second(Options(), kJunctions);
    second.StartUp();

    for (int k = 0; k < kJunctions; ++k) {
        const bool was_bought = std::find(bought.begin(), bought.end(), k) != bought.end();
        EXPECT_EQ(second.JunctionBought(k), was_bought) << k;
        // A restored junction flips the scene's position exactly as the purchase did.
        EXPECT_EQ(second.junctions[k].junction->Polozjenie, was_bought) << k;
        EXPECT_EQ(second.junctions[k].junction->IsRoutineRunning("PovorotIE"), was_bought) << k;
    }
    EXPECT_TRUE(second.StationBought());
    EXPECT_TRUE(second.stations[2].root->active_self());
    EXPECT_TRUE(second.world.device().log().empty());
    // Povorot2 is counted as well, so a write for the junction that was never bought would also
    // fail.
    EXPECT_EQ(Writes("Povorot1") + Writes("Povorot2") + Writes("Povorot3") + Writes("OpenSpot1"),
              0);
    // 1000 - 2 * 150 - 150 = 550. The amounts are whole numbers that a float holds exactly, so
    // plain equality works.
    EXPECT_EQ(second.ui.game->Money, 1000.0f - n * kPanelPrice - kStationPrice);

    // One more passenger type per bought junction at every station, open or for sale.
    for (const StationParts& station : second.stations) {
        for (const PlaceController* platform : station.platforms) {
            // Two bought junctions on top of the one starting type make three.
            EXPECT_EQ(platform->PlatformCount, n + 1);
            // With an empty box the loop below would pass without checking a single figure.
            ASSERT_FALSE(platform->Mob_Box_Stickman.empty());
            for (const SceneObject* figure : platform->Mob_Box_Stickman) {
                ASSERT_NE(figure, nullptr);
                const int type = PassengerTypeOf(figure->name());
                // Types count from 1, so with two junctions bought a figure may be of type 1, 2 or
                // 3.
                EXPECT_GE(type, 1);
                EXPECT_LE(type, n + 1);
            }
        }
    }
}

}  // namespace
}  // namespace loopline::testing
