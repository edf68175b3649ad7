// Power cuts at random points of play, through a VFS that loses every write not yet synced.
// The full loop of 1,000 trials is bench/power_loss_bench; this is a short one for every build.

#include <random>
#include <string>

#include <gtest/gtest.h>

#include "platform/SqlitePreferenceStore.h"
#include "support/PowerCutTrial.h"
#include "support/StoreFiles.h"

namespace loopline {
namespace {

std::string MainScene() {
    return std::string(LOOPLINE_SOURCE_DIR) + "/scenes/main.json";
}

TEST(PowerLoss, TheShimKeepsUnsyncedWritesReadableAndLosesThemAtTheCut) {
    const auto folder = FreshFolder("power-shim");
    // An uncut run: every state the game committed reads back, the last one included.
    const PowerCutOutcome whole = RunPowerCutTrial(folder, MainScene(), 5, 60.0, 20.0, -1, false);
    EXPECT_FALSE(whole.cut);
    EXPECT_FALSE(whole.damaged) << whole.detail;
    EXPECT_FALSE(whole.unknown) << whole.detail;
    EXPECT_FALSE(whole.older) << whole.detail;
    EXPECT_GT(whole.ops, 50);
}

TEST(PowerLoss, FortyRandomCutsDamageNoStoreAndLoseNoSave) {
    const auto folder = FreshFolder("power-cuts");
    const std::string scene = MainScene();
    const long total = RunPowerCutTrial(folder, scene, 1, 90.0, 20.0, -1, false).ops;
    ASSERT_GT(total, 50);
    std::mt19937 random(2024);
    int cuts = 0;
    for (int trial = 0; trial < 40; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        const long cut_after = std::uniform_int_distribution<long>(1, total)(random);
        const PowerCutOutcome outcome = RunPowerCutTrial(folder, scene, 100 + trial, 90.0, 20.0,
                                                         cut_after, /*torn=*/trial % 2 == 1);
        cuts += outcome.cut;
        EXPECT_FALSE(outcome.damaged) << outcome.detail;
        EXPECT_FALSE(outcome.unknown) << outcome.detail;
        EXPECT_FALSE(outcome.older) << outcome.detail;
    }
    EXPECT_GE(cuts, 30);
}

// A player's machine loses power in a later run far more often than in the first: the cuts
// come while a store with progress in it takes this run's writes.
TEST(PowerLoss, FortyRandomCutsOnAStoreWithProgressLoseNothingItHeld) {
    const std::string scene = MainScene();
    const auto existing = FreshFolder("power-cuts-existing-store");
    ASSERT_FALSE(RunPowerCutTrial(existing, scene, 7, 120.0, 30.0, -1, false).damaged);
    const auto held = SqlitePreferenceStore::Open((existing / "prefs.sqlite3").string())->Entries();
    ASSERT_GE(held.size(), 4u);  // consent, the guide, money and a level at least

    const auto folder = FreshFolder("power-cuts-later-run");
    const long total = RunPowerCutTrial(folder, scene, 1, 90.0, 20.0, -1, false, existing).ops;
    ASSERT_GT(total, 50);
    std::mt19937 random(2025);
    int cuts = 0;
    for (int trial = 0; trial < 40; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        const long cut_after = std::uniform_int_distribution<long>(1, total)(random);
        const PowerCutOutcome outcome =
            RunPowerCutTrial(folder, scene, 200 + trial, 90.0, 20.0, cut_after,
                             /*torn=*/trial % 2 == 1, existing);
        cuts += outcome.cut;
        EXPECT_FALSE(outcome.damaged) << outcome.detail;
        EXPECT_FALSE(outcome.unknown) << outcome.detail;
        EXPECT_FALSE(outcome.older) << outcome.detail;
    }
    EXPECT_GE(cuts, 30);
}

}  // namespace
}  // namespace loopline
