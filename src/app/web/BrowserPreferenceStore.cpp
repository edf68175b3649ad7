#include "app/web/BrowserPreferenceStore.h"

#include <iostream>
#include <limits>

#include <nlohmann/json.hpp>

#if defined(__EMSCRIPTEN__)
#include <emscripten/emscripten.h>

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
#endif

namespace loopline {

namespace {

using nlohmann::json;

/// The stored text of `item`, or nothing when it is absent.
std::optional<std::string> ReadItem(const char* item) {
#if defined(__EMSCRIPTEN__)
    char* text = loopline_storage_read(item);
    if (text == nullptr) return std::nullopt;
    std::string result(text);
    free(text);
    return result;
#else
    (void)item;
    return std::nullopt;
#endif
}

/// Writes `text` under `item`; the browser's reason when it refuses, empty when it took it.
std::string WriteItem(const char* item, const std::string& text) {
#if defined(__EMSCRIPTEN__)
    char* error = loopline_storage_write(item, text.c_str());
    if (error == nullptr) return {};
    std::string result(error);
    free(error);
    return result;
#else
    (void)item;
    (void)text;
    return {};
#endif
}

/// The value of one stored entry; nothing, with `why`, when it is damaged.
std::optional<PrefValue> ReadEntry(const json& entry, std::string& why) {
    if (!entry.is_object() || !entry.contains("kind") || !entry.contains("value")) {
        why = "not an object with a kind and a value";
        return std::nullopt;
    }
    const json& kind = entry["kind"];
    const json& value = entry["value"];
    if (kind == "int") {
        if (!value.is_number_integer() ||
            value.get<long long>() < std::numeric_limits<int>::min() ||
            value.get<long long>() > std::numeric_limits<int>::max()) {
            why = "kind 'int' but the value " + value.dump() + " is not a 32-bit integer";
            return std::nullopt;
        }
        return PrefValue::Int(value.get<int>());
    }
    if (kind == "float") {
        if (!value.is_number()) {
            why = "kind 'float' but the value " + value.dump() + " is not a number";
            return std::nullopt;
        }
        return PrefValue::Float(value.get<float>());
    }
    why = "unknown kind " + kind.dump();
    return std::nullopt;
}

}  // namespace

std::unique_ptr<BrowserPreferenceStore> BrowserPreferenceStore::Open() {
    auto store = std::unique_ptr<BrowserPreferenceStore>(new BrowserPreferenceStore());
    if (const std::optional<std::string> text = ReadItem(kItem)) store->Load(*text);
    return store;
}

std::unique_ptr<BrowserPreferenceStore> BrowserPreferenceStore::FromText(const std::string& text) {
    auto store = std::unique_ptr<BrowserPreferenceStore>(new BrowserPreferenceStore());
    store->Load(text);
    return store;
}

void BrowserPreferenceStore::Load(const std::string& text) {
    const json root = json::parse(text, nullptr, false);
    if (!root.is_object()) {
        // Kept for a look by hand; the progress starts afresh rather than not at all.
        const std::string aside = std::string(kItem) + ".damaged";
        std::cerr << "loopline: the stored progress is damaged; it is kept as " << aside
                  << " and the game starts afresh\n";
        WriteItem(aside.c_str(), text);
        return;
    }
    for (const auto& [key, entry] : root.items()) {
        std::string why;
        if (const std::optional<PrefValue> value = ReadEntry(entry, why))
            values_.insert_or_assign(key, *value);
        else
            std::cerr << "loopline: ignoring preference \"" << key << "\": " << why << "\n";
    }
}

bool BrowserPreferenceStore::HasKey(std::string_view key) const {
    return values_.contains(key);
}

std::optional<PrefValue> BrowserPreferenceStore::Find(std::string_view key) const {
    const auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

void BrowserPreferenceStore::SetInt(std::string_view key, int value) {
    Write(key, PrefValue::Int(value));
}

void BrowserPreferenceStore::SetFloat(std::string_view key, float value) {
    Write(key, PrefValue::Float(value));
}

void BrowserPreferenceStore::Write(std::string_view key, const PrefValue& value) {
    values_.insert_or_assign(std::string(key), value);
    dirty_ = true;
    if (group_depth_ == 0) Flush();
}

void BrowserPreferenceStore::EndGroup() {
    if (group_depth_ > 0) --group_depth_;
    if (group_depth_ == 0 && dirty_) Flush();
}

void BrowserPreferenceStore::Save() {
    if (dirty_ || !failure_.empty()) Flush();
}

void BrowserPreferenceStore::Flush() {
    const std::string error = WriteItem(kItem, Text());
    if (error.empty()) {
        if (!failure_.empty()) std::cerr << "loopline: the progress is saved again\n";
        failure_.clear();
        dirty_ = false;
        return;
    }
    // Said once when the trouble starts, not at every write.
    if (failure_.empty())
        std::cerr << "loopline: the browser does not store the progress: " << error << "\n";
    failure_ = "the browser does not store the progress: " + error;
}

std::vector<std::pair<std::string, PrefValue>> BrowserPreferenceStore::Entries() const {
    return {values_.begin(), values_.end()};
}

std::string BrowserPreferenceStore::Text() const {
    json root = json::object();
    for (const auto& [key, value] : values_) {
        if (value.kind == PrefValue::Kind::kInt)
            root[key] = {{"kind", "int"}, {"value", value.int_value}};
        else
            root[key] = {{"kind", "float"}, {"value", value.float_value}};
    }
    return root.dump();
}

}  // namespace loopline
