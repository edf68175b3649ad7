/*
 * Preferences are kept as a single JSON text in one storage item, an object that maps each key to
 * its kind and value. Opening reads that text and restores it entry by entry, so one bad entry
 * costs only itself, while text that is no JSON object is set aside whole. Every write serialises
 * the full set of values again, and the outcome of the last write decides what is logged next.
 */
#include "app/web/BrowserPreferenceStore.h"

#include <limits>
#include <optional>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "platform/Log.h"

namespace loopline {

namespace {

using nlohmann::json;

/// The value of one stored entry; nothing, with `why`, when it is damaged.
std::optional<PrefValue> ReadEntry(const json& entry, std::string& why) {
    // Must come first: the lookups below are on a const object, where a missing key may not be
    // indexed.
    if (!entry.is_object() || !entry.contains("kind") || !entry.contains("value")) {
        why = "not an object with a kind and a value";
        return std::nullopt;
    }
    const json& kind = entry["kind"];
    const json& value = entry["value"];
    // A kind that is no string leaves this empty, matches neither case below and ends as an
    // unknown kind.
    const std::optional<PrefValue::Kind> known =
        kind.is_string() ? PrefValue::KindNamed(kind.get_ref<const std::string&>()) : std::nullopt;
    if (known == PrefValue::Kind::kInt) {
        // Compared as long long before narrowing, so 2147483648 is refused instead of wrapping;
        // 3.0 is refused too, being stored as a float.
        if (!value.is_number_integer() ||
            value.get<long long>() < std::numeric_limits<int>::min() ||
            value.get<long long>() > std::numeric_limits<int>::max()) {
            why = "kind 'int' but the value " + value.dump() + " is not a 32-bit integer";
            return std::nullopt;
        }
        return PrefValue::Int(value.get<int>());
    }
    if (known == PrefValue::Kind::kFloat) {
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
    // The storage has to be in place by now, since Load writes damaged text back through it. With
    // no stored item the store starts empty.
    if (const std::optional<std::string> text = store->storage_->Read(kItem)) store->Load(*text);
    return store;
}

void BrowserPreferenceStore::Load(const std::string& text) {
    // With exceptions off, a syntax error yields a discarded value, which is no object either, so
    // one test catches both broken text and valid JSON such as [].
    const json root = json::parse(text, nullptr, false);
    if (!root.is_object()) {
        // Kept for a look by hand; the progress starts afresh rather than not at all.
        const std::string aside = std::string(kItem) + ".damaged";
        LogMessage("the stored progress is damaged; it is kept as ", aside,
                   " and the game starts afresh");
        // The copy is needed because the next successful write replaces the original item.
        storage_->Write(aside, text);
        return;
    }
    for (const auto& [key, entry] : root.items()) {
        std::string why;
        if (const std::optional<PrefValue> value = ReadEntry(entry, why))
            Restore(key, *value);
        else
            LogMessage("ignoring preference \"", key, "\": ", why);
    }
}

bool BrowserPreferenceStore::WriteBatch(const Batch& /*batch*/) {
    // The batch is not consulted: what gets stored is whatever values() holds at this moment.
    const std::string error = storage_->Write(kItem, Text());
    if (error.empty()) {
        if (!failure_.empty()) LogMessage("the progress is saved again");
        failure_.clear();
        return true;
    }
    // Said once when the trouble starts, not at every write.
    if (failure_.empty()) LogMessage("the browser does not store the progress: ", error);
    // Set after the check above, which relies on it being empty until the first failure; later
    // failures still update the message.
    failure_ = "the browser does not store the progress: " + error;
    return false;
}

std::string BrowserPreferenceStore::Text() const {
    json root = json::object();
    for (const auto& [key, value] : values()) {
        // ReadEntry looks this name up again through KindNamed, so the two must agree.
        const std::string kind(PrefValue::KindName(value.kind));
        if (value.kind == PrefValue::Kind::kInt)
            root[key] = {{"kind", kind}, {"value", value.int_value}};
        else
            root[key] = {{"kind", kind}, {"value", value.float_value}};
    }
    return root.dump();
}

}  // namespace loopline
