#include "platform/PreferenceStore.h"

#include <algorithm>
#include <memory>
#include <string>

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
    EXPECT_EQ(store.write_count(), 3);

    // A key written again with the other type now holds that type.
    store.SetFloat("Money", 1.5f);
    EXPECT_EQ(store.Find("Money"), PrefValue::Float(1.5f));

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

TEST(PreferenceStoreTest, WorldWithoutAStoreGetsAnEmptyMemoryStore) {
    World world;
    EXPECT_NE(dynamic_cast<MemoryPreferenceStore*>(&world.store()), nullptr);
    EXPECT_TRUE(world.store().Entries().empty());

    auto store = std::make_unique<MemoryPreferenceStore>();
    store->SetInt("Money", 40);
    WorldOptions options;
    options.store = std::move(store);
    World seeded(std::move(options));
    EXPECT_EQ(seeded.store().GetInt("Money"), 40);
}

}  // namespace
}  // namespace loopline
