#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/web/ItemStorage.h"
#include "platform/PreferenceStore.h"

namespace loopline {

/// The player's progress in the browser's storage: the whole store as one JSON object under
/// one item, `{"Money": {"kind": "float", "value": 40}, ...}`, with the desktop's keys and kinds.
/// Every Set (or group of them) rewrites that item at once, so a reload, a closed tab or a killed
/// browser finds either the old or the new value of a group, never half of it.
class BrowserPreferenceStore final : public PreferenceStore {
  public:
    /// The storage item that holds the store.
    static constexpr const char* kItem = "loopline.prefs";

    /// Reads the stored item from `storage`, which then takes every write. A value that is damaged
    /// (an unknown kind, the wrong type, an int out of range) reads as absent, with one console
    /// line each; an item that is no JSON object is kept aside under `kItem` + ".damaged" and the
    /// store starts empty. Never fails.
    static std::unique_ptr<BrowserPreferenceStore> Open(std::unique_ptr<ItemStorage> storage);

    bool HasKey(std::string_view key) const override;
    std::optional<PrefValue> Find(std::string_view key) const override;
    void SetInt(std::string_view key, int value) override;
    void SetFloat(std::string_view key, float value) override;
    /// Every write has landed already; writes again what the browser refused before.
    void Save() override;
    std::vector<std::pair<std::string, PrefValue>> Entries() const override;
    std::string UnsavedReason() const override { return failure_; }

    /// The item's text as it is written.
    std::string Text() const;

  protected:
    void BeginGroup() override { ++group_depth_; }
    void EndGroup() override;

  private:
    BrowserPreferenceStore() = default;

    void Load(const std::string& text);
    void Write(std::string_view key, const PrefValue& value);
    void Flush();

    std::unique_ptr<ItemStorage> storage_;
    int group_depth_ = 0;
    bool dirty_ = false;  ///< a write inside an open group waits for the group to close
    /// Why the last write did not reach the browser's storage; empty once it has.
    std::string failure_;
    std::map<std::string, PrefValue, std::less<>> values_;
};

}  // namespace loopline
