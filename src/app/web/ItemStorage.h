#pragma once

#include <memory>
#include <optional>
#include <string>

namespace loopline {

/// Named text items that outlive the page: the browser's IndexedDB in the game, a map in the
/// tests.
class ItemStorage {
  public:
    virtual ~ItemStorage() = default;

    /// The item's text; nothing when it is absent or cannot be read.
    virtual std::optional<std::string> Read(const std::string& item) = 0;
    /// Stores the text under the item at once; the reason when the storage refuses it (a full
    /// quota, storage switched off), empty when it took it.
    virtual std::string Write(const std::string& item, const std::string& text) = 0;
};

/// The page's IndexedDB with its mirror in localStorage (only in the browser build).
std::unique_ptr<ItemStorage> OpenLocalStorage();

}  // namespace loopline
