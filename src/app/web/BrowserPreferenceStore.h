#pragma once

#include <memory>
#include <string>

#include "app/web/ItemStorage.h"
#include "platform/PreferenceStore.h"

namespace loopline {

/// The player's progress in the browser's storage: the whole store as one JSON object under
/// one item, `{"Money": {"kind": "float", "value": 40}, ...}`, with the desktop's keys and kinds.
/// Every Set (or group of them) rewrites that item at once, so a reload, a closed tab or a killed
/// browser finds either the old or the new value of a group, never half of it.
class BrowserPreferenceStore final : public BatchedPreferenceStore {
  public:
    /// The storage item that holds the store.
    static constexpr const char* kItem = "loopline.prefs";

    /// Reads the stored item from `storage`, which then takes every write. A value that is damaged
    /// (an unknown kind, the wrong type, an int out of range) reads as absent, with one console
    /// line each; an item that is no JSON object is kept aside under `kItem` + ".damaged" and the
    /// store starts empty. Never fails.
    static std::unique_ptr<BrowserPreferenceStore> Open(std::unique_ptr<ItemStorage> storage);

    /// Every write has landed already; writes again what the browser refused before.
    void Save() override { Flush(); }
    std::string UnsavedReason() const override { return failure_; }

    /// The item's text as it is written.
    std::string Text() const;

  private:
    BrowserPreferenceStore() = default;

    void Load(const std::string& text);
    /// Rewrites the whole item, which holds the batch with everything else.
    bool WriteBatch(const Batch& batch) override;

    std::unique_ptr<ItemStorage> storage_;
    /// Why the last write did not reach the browser's storage; empty once it has.
    std::string failure_;
};

}  // namespace loopline
