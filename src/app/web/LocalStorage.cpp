#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include <emscripten/emscripten.h>

#include "app/web/ItemStorage.h"

// The JavaScript bodies are not C++.
// clang-format off
// localStorage throws where the page may not store (a private window's full quota, storage
// switched off); both sides answer with a result instead.
EM_JS(char*, loopline_storage_read, (const char* item), {
    let text = null;
    try {
        text = window.localStorage.getItem(UTF8ToString(item));
    } catch (e) {
        console.error("loopline: cannot read the browser's storage: " + e);
    }
    if (text == null) return 0;
    const size = lengthBytesUTF8(text) + 1;
    const buffer = _malloc(size);
    stringToUTF8(text, buffer, size);
    return buffer;
});

EM_JS(char*, loopline_storage_write, (const char* item, const char* text), {
    try {
        window.localStorage.setItem(UTF8ToString(item), UTF8ToString(text));
        return 0;
    } catch (e) {
        const message = String(e);
        const size = lengthBytesUTF8(message) + 1;
        const buffer = _malloc(size);
        stringToUTF8(message, buffer, size);
        return buffer;
    }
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
