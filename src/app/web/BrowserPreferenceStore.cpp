#include "app/web/BrowserPreferenceStore.h"

#include <iostream>
#include <limits>

#include <nlohmann/json.hpp>

namespace loopline {

namespace {

using nlohmann::json;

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

std::unique_ptr<BrowserPreferenceStore> BrowserPreferenceStore::Open(
    std::unique_ptr<ItemStorage> storage) {
    auto store = std::unique_ptr<BrowserPreferenceStore>(new BrowserPreferenceStore());
    store->storage_ = std::move(storage);
    if (const std::optional<std::string> text = store->storage_->Read(kItem)) store->Load(*text);
    return store;
}

void BrowserPreferenceStore::Load(const std::string& text) {
    const json root = json::parse(text, nullptr, false);
    if (!root.is_object()) {
        // Kept for a look by hand; the progress starts afresh rather than not at all.
        const std::string aside = std::string(kItem) + ".damaged";
        std::cerr << "loopline: the stored progress is damaged; it is kept as " << aside
                  << " and the game starts afresh\n";
        storage_->Write(aside, text);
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
    const std::string error = storage_->Write(kItem, Text());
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
