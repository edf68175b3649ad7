#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace loopline {

/// A stored value keeps the type it was written with.
struct PrefValue {
    enum class Kind { kInt, kFloat };
    Kind kind = Kind::kInt;
    int int_value = 0;
    float float_value = 0.0f;

    static PrefValue Int(int v) { return PrefValue{Kind::kInt, v, 0.0f}; }
    static PrefValue Float(float v) { return PrefValue{Kind::kFloat, 0, v}; }
    bool operator==(const PrefValue&) const = default;
};

/// The durable key-value store of the player's progress.
class PreferenceStore {
  public:
    virtual ~PreferenceStore() = default;

    virtual bool HasKey(std::string_view key) const = 0;
    virtual std::optional<PrefValue> Find(std::string_view key) const = 0;
    virtual void SetInt(std::string_view key, int value) = 0;
    virtual void SetFloat(std::string_view key, float value) = 0;
    /// Makes everything written so far durable.
    virtual void Save() = 0;
    /// Every key with its value, in key order.
    virtual std::vector<std::pair<std::string, PrefValue>> Entries() const = 0;
    /// Why progress written so far may not outlive the run (writes that have not landed yet, a
    /// store that cannot be written); empty while every write lands as it is made.
    virtual std::string UnsavedReason() const { return {}; }

    /// Writes made while a group is open land together, in one transaction, when the outermost
    /// group closes: a purchase and its debit are saved together or not at all.
    class Group {
      public:
        explicit Group(PreferenceStore& store) : store_(store) { store_.BeginGroup(); }
        ~Group() { store_.EndGroup(); }
        Group(const Group&) = delete;
        Group& operator=(const Group&) = delete;

      private:
        PreferenceStore& store_;
    };

    /// The int under `key`; `fallback` when absent, or (with one line on stderr) when the key
    /// holds a float.
    int GetInt(std::string_view key, int fallback = 0) const;
    /// The float under `key`; `fallback` when absent, or (with one line on stderr) when the key
    /// holds an int.
    float GetFloat(std::string_view key, float fallback = 0.0f) const;

  protected:
    virtual void BeginGroup() {}
    virtual void EndGroup() {}
};

/// A store that lives as long as the object: for tests and for runs that save nothing.
class MemoryPreferenceStore final : public PreferenceStore {
  public:
    bool HasKey(std::string_view key) const override;
    std::optional<PrefValue> Find(std::string_view key) const override;
    void SetInt(std::string_view key, int value) override;
    void SetFloat(std::string_view key, float value) override;
    void Save() override { ++save_count_; }
    std::vector<std::pair<std::string, PrefValue>> Entries() const override;

    int save_count() const { return save_count_; }
    int write_count() const { return write_count_; }

  private:
    std::map<std::string, PrefValue, std::less<>> values_;
    int save_count_ = 0;
    int write_count_ = 0;
};

}  // namespace loopline
