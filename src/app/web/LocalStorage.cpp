#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include <emscripten/emscripten.h>

#include "app/web/ItemStorage.h"

// The JavaScript bodies are not C++.
// clang-format off
// The items live in IndexedDB with a mirror in localStorage (saved-items.js, which reads them
// before main starts); a refused write answers with its reason instead of throwing.
EM_JS(char*, loopline_storage_read, (const char* item), {
    const text = Module["looplineItems"].read(UTF8ToString(item));
    if (text == null) return 0;
    const size = lengthBytesUTF8(text) + 1;
    const buffer = _malloc(size);
    stringToUTF8(text, buffer, size);
    return buffer;
});

EM_JS(char*, loopline_storage_write, (const char* item, const char* text), {
    const message = Module["looplineItems"].write(UTF8ToString(item), UTF8ToString(text));
    if (!message) return 0;
    const size = lengthBytesUTF8(message) + 1;
    const buffer = _malloc(size);
    stringToUTF8(message, buffer, size);
    return buffer;
});
// clang-format on

namespace loopline {

namespace {

/// Takes a string the JavaScript side allocated; nothing for a null pointer.
std::optional<std::string> Take(char* text) {
    if (text == nullptr) return std::nullopt;
    std::string result(text);
    std::free(text);
    return result;
}

class LocalStorage final : public ItemStorage {
  public:
    std::optional<std::string> Read(const std::string& item) override {
        return Take(loopline_storage_read(item.c_str()));
    }
    std::string Write(const std::string& item, const std::string& text) override {
        return Take(loopline_storage_write(item.c_str(), text.c_str())).value_or(std::string());
    }
};

}  // namespace

std::unique_ptr<ItemStorage> OpenLocalStorage() {
    return std::make_unique<LocalStorage>();
}

}  // namespace loopline
