#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/SaidMessages.h"

namespace loopline {

/// How long the save at the end of a run waits for another program's lock on the store.
inline constexpr std::chrono::seconds kLastSaveWait{10};

/// A stored value keeps the type it was written with.
struct PrefValue {
    enum class Kind { kInt, kFloat };
    Kind kind = Kind::kInt;
    int int_value = 0;
    float float_value = 0.0f;

    static PrefValue Int(int v) { return PrefValue{Kind::kInt, v, 0.0f}; }
    static PrefValue Float(float v) { return PrefValue{Kind::kFloat, 0, v}; }
    bool operator==(const PrefValue&) const = default;

    /// The kind's name in every stored format: "int" or "float".
    static std::string_view KindName(Kind kind);
    /// The kind of that name; nothing for any other text.
    static std::optional<Kind> KindNamed(std::string_view name);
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
    /// The save at the end of a run, which no frame waits for: as Save, but a lock that another
    /// program holds on the store is waited out, for at most `wait`.
    virtual void SaveWithin(std::chrono::milliseconds /*wait*/) { Save(); }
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

    /// The int under `key`; `fallback` when absent, or (with one logged line per key and
    /// run) when the key holds a float.
    int GetInt(std::string_view key, int fallback = 0) const;
    /// The float under `key`; `fallback` when absent, or (with one logged line per key and
    /// run) when the key holds an int.
    float GetFloat(std::string_view key, float fallback = 0.0f) const;

  protected:
    virtual void BeginGroup() {}
    virtual void EndGroup() {}

  private:
    /// A value of the wrong kind is read again at every start-up step that wants it.
    mutable SaidMessages said_;
};

/// A store that keeps every value in memory, so that reads never reach the backend, and hands
/// the backend its changes in batches: each Set alone, or every Set of a group together when the
/// outermost group closes. A batch that does not land stays pending, and goes again, with the
/// changes made since, in the next batch or the next Flush.
class BatchedPreferenceStore : public PreferenceStore {
  public:
    /// The latest value of each key changed, in key order.
    using Batch = std::map<std::string, PrefValue, std::less<>>;

    bool HasKey(std::string_view key) const final;
    std::optional<PrefValue> Find(std::string_view key) const final;
    void SetInt(std::string_view key, int value) final;
    void SetFloat(std::string_view key, float value) final;
    std::vector<std::pair<std::string, PrefValue>> Entries() const final;

  protected:
    void BeginGroup() final { ++group_depth_; }
    void EndGroup() final;

    /// Takes a value read from the backend: it is there already, so it is not written again.
    void Restore(std::string key, const PrefValue& value);
    /// Hands everything pending to the backend as one batch, open group or not; true when
    /// nothing is left pending.
    bool Flush();
    /// The changes that have not landed yet.
    const Batch& pending() const { return pending_; }
    /// Every key with its value, this run's changes included.
    const Batch& values() const { return values_; }

  private:
    /// False (with its one line said) when the backend cannot keep `value`; the key then keeps
    /// its old value.
    virtual bool CanHold(std::string_view /*key*/, const PrefValue& /*value*/) { return true; }
    /// Makes the whole batch durable at once, or none of it; false when it did not land.
    virtual bool WriteBatch(const Batch& batch) = 0;

    void Set(std::string_view key, const PrefValue& value);

    int group_depth_ = 0;
    Batch values_;
    Batch pending_;
};

/// A store that lives as long as the object: for tests and for runs that save nothing.
class MemoryPreferenceStore final : public BatchedPreferenceStore {
  public:
    void Save() override { ++save_count_; }

    int save_count() const { return save_count_; }
    /// Changes handed over: one per Set, or, for a group, one per key it set.
    int write_count() const { return write_count_; }

  private:
    bool WriteBatch(const Batch& batch) override;

    int save_count_ = 0;
    int write_count_ = 0;
};

}  // namespace loopline
