/*
 * Checks how preference stores keep typed values, answer reads of a missing key or the wrong type,
 * and pass writes on to a backend. The memory store serves for the typing and reporting rules. A
 * recording backend shows how sets become batches: a set outside a group is written at once, a
 * group gathers its sets until the outermost one closes, and a refused batch waits for the next
 * write. The last test covers which store a world ends up with.
 */
#include "platform/PreferenceStore.h"

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "platform/World.h"

namespace loopline {
namespace {

TEST(PreferenceStoreTest, KeepsValuesWithTheirType) {
    MemoryPreferenceStore store;
    EXPECT_FALSE(store.HasKey("Money"));
    EXPECT_EQ(store.GetInt("Money"), 0);
    EXPECT_EQ(store.GetInt("Money", 150), 150);
    EXPECT_EQ(store.GetFloat("Speed", 2.5f), 2.5f);

    store.SetInt("Money", 1200);
    store.SetFloat("Speed", 7.25f);
    store.SetInt("Money", 1300);
    EXPECT_TRUE(store.HasKey("Money"));
    EXPECT_EQ(store.GetInt("Money", -1), 1300);
    EXPECT_EQ(store.GetFloat("Speed"), 7.25f);
    EXPECT_EQ(store.Find("Money"), PrefValue::Int(1300));
    EXPECT_EQ(store.Find("Speed"), PrefValue::Float(7.25f));
    // Each set counts, including the second one to Money, so two keys give three writes.
    EXPECT_EQ(store.write_count(), 3);

    // A key written again with the other type now holds that type.
    store.SetFloat("Money", 1.5f);
    EXPECT_EQ(store.Find("Money"), PrefValue::Float(1.5f));

    // Money was written first and last but is listed once.
    const auto entries = store.Entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].first, "Money");
    EXPECT_EQ(entries[1].first, "Speed");
    EXPECT_EQ(store.save_count(), 0);
    store.Save();
    EXPECT_EQ(store.save_count(), 1);
}

TEST(PreferenceStoreTest, ReadingTheOtherTypeGivesTheFallbackAndOneLine) {
    MemoryPreferenceStore store;
    store.SetInt("Level", 3);
    store.SetFloat("Volume", 0.75f);
    struct Case {
        const char* name;
        bool read_int;
        const char* key;
        float fallback;
        float expected;
        bool complains;
    };
    // Level holds the int 3: read as a float it gives the fallback 9 and a complaint, read as an
    // int it gives 3. A missing key also gives the fallback, but silently.
    const Case cases[] = {
        {"int read as float", false, "Level", 9.0f, 9.0f, true},
        {"float read as int", true, "Volume", 4.0f, 4.0f, true},
        {"int read as int", true, "Level", 9.0f, 3.0f, false},
        {"float read as float", false, "Volume", 9.0f, 0.75f, false},
        {"missing as int", true, "Nothing", 5.0f, 5.0f, false},
        {"missing as float", false, "Nothing", 5.0f, 5.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::internal::CaptureStderr();
        // Both kinds of read are compared as floats. The fallbacks used for int reads are whole
        // numbers, so the casts lose nothing.
        const float value =
            c.read_int ? static_cast<float>(store.GetInt(c.key, static_cast<int>(c.fallback)))
                       : store.GetFloat(c.key, c.fallback);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(value, c.expected);
        if (c.complains) {
            EXPECT_NE(err.find(c.key), std::string::npos) << err;
            EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        } else {
            EXPECT_EQ(err, "");
        }
    }
    // Reading the wrong type leaves the stored value alone.
    EXPECT_EQ(store.Find("Level"), PrefValue::Int(3));
}

// Start-up reads a level at each step that needs it; the page printed the same line three
// times.
TEST(PreferenceStoreTest, AValueOfTheWrongKindIsReportedOncePerKeyAndKind) {
    MemoryPreferenceStore store;
    store.SetFloat("speed_lvl", 2.0f);
    store.SetFloat("wagon_lvl", 2.0f);
    store.SetInt("Money", 4);
    testing::internal::CaptureStderr();
    // Nine wrong reads, three for each key, may print three lines in total. Every read must still
    // return its fallback, whether or not it prints.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(store.GetInt("speed_lvl", 1), 1);
        EXPECT_EQ(store.GetInt("wagon_lvl", 1), 1);
        EXPECT_EQ(store.GetFloat("Money", 0.0f), 0.0f);
    }
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 3) << err;
    for (const char* key : {"\"speed_lvl\"", "\"wagon_lvl\"", "\"Money\""})
        EXPECT_NE(err.find(key), std::string::npos) << err;
}

/// A backend that keeps every batch it was handed, refuses them while `refusing`, and cannot
/// hold negative ints.
class RecordingStore final : public BatchedPreferenceStore {
  public:
    void Save() override { Flush(); }

    std::vector<Batch> landed;
    // Counts attempts to write, not keys, so it shows when the base class tried.
    int refused = 0;
    bool refusing = false;

  private:
    // Asked per value: -1 as an int is turned down, while 0 and any float pass.
    bool CanHold(std::string_view, const PrefValue& value) override {
        return value.kind != PrefValue::Kind::kInt || value.int_value >= 0;
    }
    // Returning false tells the base class that nothing landed, so it must keep the batch for
    // later.
    bool WriteBatch(const Batch& batch) override {
        if (refusing) {
            ++refused;
            return false;
        }
        landed.push_back(batch);
        return true;
    }
};

using Batch = BatchedPreferenceStore::Batch;

TEST(PreferenceStoreTest, EachSetIsABatchOfItsOwnAndAGroupOneBatchWhenTheOutermostCloses) {
    RecordingStore store;
    store.SetInt("Money", 100);
    store.SetFloat("Volume", 0.5f);
    {
        // The group lasts as long as this object, and its destructor is what lets the gathered
        // writes go.
        const PreferenceStore::Group purchase(store);
        store.SetInt("Money", 60);
        {
            const PreferenceStore::Group inner(store);
            store.SetInt("SpeedLevel", 2);
        }
        store.SetInt("Money", 40);
        // The game reads its own writes before they land.
        EXPECT_EQ(store.Find("Money"), PrefValue::Int(40));
        // Still the two batches from before the group: closing the inner one wrote nothing.
        EXPECT_EQ(store.landed.size(), 2u);
    }
    // Money was set to 60 and then 40 within the group, and only the last value lands.
    const std::vector<Batch> expected = {
        {{"Money", PrefValue::Int(100)}},
        {{"Volume", PrefValue::Float(0.5f)}},
        {{"Money", PrefValue::Int(40)}, {"SpeedLevel", PrefValue::Int(2)}},
    };
    EXPECT_EQ(store.landed, expected);
}

TEST(PreferenceStoreTest, ARefusedBatchStaysPendingAndGoesWithTheNextOne) {
    RecordingStore store;
    store.refusing = true;
    store.SetInt("Money", 10);
    store.SetInt("Money", 20);
    store.SetInt("Level", 3);
    // Every set tried to write at once, and each attempt was refused.
    EXPECT_EQ(store.refused, 3);
    EXPECT_TRUE(store.landed.empty());
    EXPECT_EQ(store.GetInt("Money"), 20);

    store.refusing = false;
    store.SetInt("Obuch", 1);
    // One batch carries all three keys, ordered by key and not by time of writing, with 20 as the
    // only value for Money.
    const std::vector<Batch> expected = {
        {{"Level", PrefValue::Int(3)}, {"Money", PrefValue::Int(20)}, {"Obuch", PrefValue::Int(1)}},
    };
    EXPECT_EQ(store.landed, expected);
    // Nothing is left to go with a save.
    store.Save();
    EXPECT_EQ(store.landed.size(), 1u);
}

TEST(PreferenceStoreTest, AValueTheBackendCannotHoldLeavesTheOldOneAndWritesNothing) {
    RecordingStore store;
    store.SetInt("Money", 5);
    // The refusal comes before anything is stored or batched, so the old 5 stays readable and no
    // second batch appears.
    store.SetInt("Money", -1);
    EXPECT_EQ(store.Find("Money"), PrefValue::Int(5));
    EXPECT_EQ(store.landed.size(), 1u);
}

TEST(PreferenceStoreTest, WorldWithoutAStoreGetsAnEmptyMemoryStore) {
    World world;
    // The cast checks the concrete type, as the world hands out its store through the base class.
    EXPECT_NE(dynamic_cast<MemoryPreferenceStore*>(&world.store()), nullptr);
    EXPECT_TRUE(world.store().Entries().empty());

    auto store = std::make_unique<MemoryPreferenceStore>();
    store->SetInt("Money", 40);
    WorldOptions options;
    // The options take ownership of the store, and moving them into the world passes it on, so it
    // is filled beforehand and later read through the world.
    options.store = std::move(store);
    World seeded(std::move(options));
    EXPECT_EQ(seeded.store().GetInt("Money"), 40);
}

}  // namespace
}  // namespace loopline
