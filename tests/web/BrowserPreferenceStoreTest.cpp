/*
 * Drives the preference store through simulated page reloads: one store writes, then another is
 * opened over the same in-memory items and must find what was left there. A store owns its fake
 * storage, but the fake only refers to the test's Items, so the data outlives any one store and
 * the Items must outlive them all. Between openings a test can seed text, count writes or make
 * them fail. Damage and refused writes are reported on stderr, which is captured around the calls
 * expected to report.
 */
#include "app/web/BrowserPreferenceStore.h"

#include <map>
#include <memory>
#include <string>

#include <gtest/gtest.h>

namespace loopline {
namespace {

/// localStorage as a map shared with the test, which counts the writes and can refuse them.
struct Items {
    std::map<std::string, std::string> text;
    int writes = 0;
    std::string refusal;  ///< the browser's reason while it refuses writes
};

class FakeStorage final : public ItemStorage {
  public:
    explicit FakeStorage(Items& items) : items_(items) {}
    std::optional<std::string> Read(const std::string& item) override {
        const auto it = items_.text.find(item);
        // A missing item stays distinct from one holding empty text, which a test below expects to
        // be treated as damaged.
        if (it == items_.text.end()) return std::nullopt;
        return it->second;
    }
    std::string Write(const std::string& item, const std::string& text) override {
        // A refusal returns before the map or the counter changes, so writes counts only texts
        // that landed. An empty result means success.
        if (!items_.refusal.empty()) return items_.refusal;
        items_.text[item] = text;
        ++items_.writes;
        return {};
    }

  private:
    Items& items_;
};

std::unique_ptr<BrowserPreferenceStore> Open(Items& items) {
    return BrowserPreferenceStore::Open(std::make_unique<FakeStorage>(items));
}

// Counts newline characters, so a last line without one is left out: "a\nb" gives 1.
int Lines(const std::string& text) {
    int lines = 0;
    for (const char c : text)
        lines += c == '\n';
    return lines;
}

TEST(BrowserPreferenceStoreTest, AReloadReadsEveryValueWithItsKind) {
    Items items;
    {
        auto store = Open(items);
        store->SetInt("Money", 1200);
        // Neither 0.1f nor 1e-7f is exact in binary, and six fixed decimals would turn the second
        // into 0, so the exact comparisons below need enough digits in the stored text.
        store->SetFloat("Speed", 0.1f);
        store->SetFloat("Tiny", 1e-7f);
        // Written as a subtraction because 2147483648 does not fit a 32-bit int, even with a minus
        // sign before it.
        store->SetInt("Low", -2147483647 - 1);
        store->SetFloat("Money", 12.75f);  // written again with the other kind
    }
    auto store = Open(items);
    EXPECT_EQ(store->Find("Money"), PrefValue::Float(12.75f));
    EXPECT_EQ(store->Find("Speed"), PrefValue::Float(0.1f));
    EXPECT_EQ(store->Find("Tiny"), PrefValue::Float(1e-7f));
    EXPECT_EQ(store->Find("Low"), PrefValue::Int(-2147483647 - 1));
    // Five sets under four names: the second Money replaces the first, kind included.
    EXPECT_EQ(store->Entries().size(), 4u);
    EXPECT_FALSE(store->HasKey("Absent"));
    EXPECT_EQ(store->UnsavedReason(), "");
}

TEST(BrowserPreferenceStoreTest, EverySetLandsAtOnceAndAGroupLandsWhole) {
    Items items;
    auto store = Open(items);
    store->SetInt("Money", 100);
    EXPECT_EQ(items.writes, 1);
    EXPECT_NE(items.text[BrowserPreferenceStore::kItem].find("\"Money\""), std::string::npos);
    {
        // The group holds back writes until its scope ends, when both sets go out as one write and
        // the count moves from 1 to 2.
        PreferenceStore::Group purchase(*store);
        store->SetInt("Money", 40);
        store->SetInt("SpeedLevel", 2);
        // Neither half of the purchase is stored before the other.
        EXPECT_EQ(items.writes, 1);
        // A second store opened in mid-group sees what a reload at that moment would: the old 100.
        EXPECT_EQ(Open(items)->Find("Money"), PrefValue::Int(100));
    }
    EXPECT_EQ(items.writes, 2);
    auto reloaded = Open(items);
    EXPECT_EQ(reloaded->Find("Money"), PrefValue::Int(40));
    EXPECT_EQ(reloaded->Find("SpeedLevel"), PrefValue::Int(2));
}

TEST(BrowserPreferenceStoreTest, ADamagedValueReadsAsAbsentWithOneLine) {
    const struct {
        const char* entry;
        const char* reason;
    } cases[] = {
        {R"({"kind": "int", "value": 1.5})", "not a 32-bit integer"},
        {R"({"kind": "int", "value": 4294967296})", "not a 32-bit integer"},
        {R"({"kind": "int", "value": "7"})", "not a 32-bit integer"},
        {R"({"kind": "float", "value": "x"})", "not a number"},
        {R"({"kind": "float", "value": null})", "not a number"},
        {R"({"kind": "text", "value": 1})", "unknown kind"},
        {R"({"value": 1})", "not an object with a kind and a value"},
        {R"(5)", "not an object with a kind and a value"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        Items items;
        // The entry is spliced in beside a good one. With 5 the item ends in "Bad": 5}, still
        // valid JSON, so only that entry may be dropped.
        items.text[BrowserPreferenceStore::kItem] =
            std::string(R"({"Good": {"kind": "int", "value": 3}, "Bad": )") + c.entry + "}";
        testing::internal::CaptureStderr();
        auto store = Open(items);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(store->HasKey("Bad"));
        EXPECT_EQ(store->Find("Good"), PrefValue::Int(3));
        EXPECT_EQ(Lines(said), 1) << said;
        EXPECT_NE(said.find("\"Bad\""), std::string::npos) << said;
        EXPECT_NE(said.find(c.reason), std::string::npos) << said;
    }
}

TEST(BrowserPreferenceStoreTest, AnItemThatIsNoObjectIsKeptAsideAndTheGameStartsAfresh) {
    // The first text lacks its closing brace, while [1, 2] and null parse but are not objects.
    for (const char* text :
         {"{\"Money\": {\"kind\": \"int\", \"value\": 5}", "[1, 2]", "", "null"}) {
        SCOPED_TRACE(text);
        Items items;
        items.text[BrowserPreferenceStore::kItem] = text;
        testing::internal::CaptureStderr();
        auto store = Open(items);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(store->Entries().empty());
        EXPECT_EQ(Lines(said), 1) << said;
        EXPECT_EQ(items.text[std::string(BrowserPreferenceStore::kItem) + ".damaged"], text);
        // The next write replaces the damaged item with a good one.
        store->SetInt("Money", 5);
        EXPECT_EQ(Open(items)->Find("Money"), PrefValue::Int(5));
    }
}

TEST(BrowserPreferenceStoreTest, ARefusedWriteIsReportedOnceAndLandsWithTheNextSave) {
    Items items;
    auto store = Open(items);
    // Set only after opening, so the refusal meets the sets and not the opening.
    items.refusal = "QuotaExceededError";
    testing::internal::CaptureStderr();
    store->SetInt("Money", 10);
    // Fails for the same reason as the set before it and must add no second line.
    store->SetInt("Money", 20);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(Lines(said), 1) << said;
    EXPECT_NE(said.find("QuotaExceededError"), std::string::npos) << said;
    EXPECT_NE(store->UnsavedReason().find("QuotaExceededError"), std::string::npos);
    EXPECT_EQ(store->Find("Money"), PrefValue::Int(20));  // the run plays on with it

    items.refusal.clear();
    testing::internal::CaptureStderr();
    // No value is set again here, so the 20 found after reopening comes from what the store kept
    // in memory.
    store->Save();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(store->UnsavedReason(), "");
    EXPECT_EQ(Open(items)->Find("Money"), PrefValue::Int(20));
}

}  // namespace
}  // namespace loopline
