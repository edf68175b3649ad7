#include "platform/PreferenceStore.h"

#include <iostream>

namespace loopline {

int PreferenceStore::GetInt(std::string_view key, int fallback) const {
    const auto value = Find(key);
    if (!value) return fallback;
    if (value->kind != PrefValue::Kind::kInt) {
        std::cerr << "loopline: preference \"" << key << "\" holds a float where an int is read;"
                  << " using " << fallback << "\n";
        return fallback;
    }
    return value->int_value;
}

float PreferenceStore::GetFloat(std::string_view key, float fallback) const {
    const auto value = Find(key);
    if (!value) return fallback;
    if (value->kind != PrefValue::Kind::kFloat) {
        std::cerr << "loopline: preference \"" << key << "\" holds an int where a float is read;"
                  << " using " << fallback << "\n";
        return fallback;
    }
    return value->float_value;
}

bool MemoryPreferenceStore::HasKey(std::string_view key) const {
    return values_.contains(key);
}

std::optional<PrefValue> MemoryPreferenceStore::Find(std::string_view key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

void MemoryPreferenceStore::SetInt(std::string_view key, int value) {
    values_.insert_or_assign(std::string(key), PrefValue::Int(value));
    ++write_count_;
}

void MemoryPreferenceStore::SetFloat(std::string_view key, float value) {
    values_.insert_or_assign(std::string(key), PrefValue::Float(value));
    ++write_count_;
}

std::vector<std::pair<std::string, PrefValue>> MemoryPreferenceStore::Entries() const {
    return {values_.begin(), values_.end()};
}

}  // namespace loopline
