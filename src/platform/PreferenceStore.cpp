/*
 * Typed preference reads on top of Find, and a store that keeps values in memory and writes
 * changes in batches. A set goes into values_, which reads use, and into pending_, which Flush
 * hands to WriteBatch: at once outside a group, otherwise when the outermost group ends. Restore
 * fills values_ alone, so what it loads is not queued for writing.
 */
#include "platform/PreferenceStore.h"

#include "platform/InputText.h"
#include "platform/Log.h"

namespace loopline {

std::string_view PrefValue::KindName(Kind kind) {
    return kind == Kind::kInt ? "int" : "float";
}

std::optional<PrefValue::Kind> PrefValue::KindNamed(std::string_view name) {
    if (name == "int") return Kind::kInt;
    if (name == "float") return Kind::kFloat;
    return std::nullopt;
}

int PreferenceStore::GetInt(std::string_view key, int fallback) const {
    const auto value = Find(key);
    if (!value) return fallback;
    if (value->kind != PrefValue::Kind::kInt) {
        if (said_.FirstTime("int", key))
            LogMessage("preference ", Quote(key), " holds a float where an int is read; using ",
                       fallback);
        return fallback;
    }
    return value->int_value;
}

float PreferenceStore::GetFloat(std::string_view key, float fallback) const {
    const auto value = Find(key);
    if (!value) return fallback;
    // Kinds are not converted: a stored int 3 read here gives the fallback, not 3.0.
    if (value->kind != PrefValue::Kind::kFloat) {
        if (said_.FirstTime("float", key))
            LogMessage("preference ", Quote(key), " holds an int where a float is read; using ",
                       fallback);
        return fallback;
    }
    return value->float_value;
}

bool BatchedPreferenceStore::HasKey(std::string_view key) const {
    return values_.contains(key);
}

std::optional<PrefValue> BatchedPreferenceStore::Find(std::string_view key) const {
    const auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

void BatchedPreferenceStore::SetInt(std::string_view key, int value) {
    Set(key, PrefValue::Int(value));
}

void BatchedPreferenceStore::SetFloat(std::string_view key, float value) {
    Set(key, PrefValue::Float(value));
}

std::vector<std::pair<std::string, PrefValue>> BatchedPreferenceStore::Entries() const {
    return {values_.begin(), values_.end()};
}

void BatchedPreferenceStore::EndGroup() {
    // With two nested groups, the first call takes the depth from 2 to 1 and the second flushes at
    // 0; a surplus call does nothing.
    if (group_depth_ > 0 && --group_depth_ == 0) Flush();
}

void BatchedPreferenceStore::Restore(std::string key, const PrefValue& value) {
    values_.insert_or_assign(std::move(key), value);
}

bool BatchedPreferenceStore::Flush() {
    if (pending_.empty()) return true;
    // A refused batch stays pending, so the next Flush tries it again along with later changes.
    if (!WriteBatch(pending_)) return false;
    pending_.clear();
    return true;
}

void BatchedPreferenceStore::Set(std::string_view key, const PrefValue& value) {
    // A value that cannot be held touches neither map, so the key's earlier value stays readable.
    if (!CanHold(key, value)) return;
    // The game sees its own write this run even if the backend refuses it.
    values_.insert_or_assign(std::string(key), value);
    // Pending keeps one entry per key: 1 and then 2 set within a group writes only 2.
    pending_.insert_or_assign(std::string(key), value);
    if (group_depth_ == 0) Flush();
}

bool MemoryPreferenceStore::WriteBatch(const Batch& batch) {
    // Counts entries rather than batches, so one batch of three keys adds 3.
    write_count_ += static_cast<int>(batch.size());
    return true;
}

}  // namespace loopline
