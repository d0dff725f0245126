// The values of a preference store held in memory: one namespace of keys, each holding either a
// 32-bit int or a 32-bit float, with a record of which keys changed since the last save.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

namespace platform {

using PrefValue = std::variant<std::int32_t, float>;

// A key holds one type at a time: reading it as the other type gives 0 / 0.0, as if never written,
// and writing the other type replaces it. Keys are case-sensitive and compared byte for byte.
class PrefValues {
public:
    std::int32_t readInt(std::string_view key) const;
    float readFloat(std::string_view key) const;
    void write(std::string_view key, PrefValue value);

    // Sets a value as it was loaded from disk: not marked as changed.
    void load(std::string key, PrefValue value);

    const PrefValue* find(std::string_view key) const;
    std::size_t size() const { return values_.size(); }

    // The keys written since the last markSaved(), each once, in the order first written.
    struct Change {
        const std::string* key;
        const PrefValue* value;
    };
    const std::vector<Change>& changes() const { return changes_; }
    bool hasChanges() const { return !changes_.empty(); }
    void markSaved();

private:
    struct Entry {
        PrefValue value;
        bool changed = false;
    };
    struct KeyHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
    };
    std::unordered_map<std::string, Entry, KeyHash, std::equal_to<>> values_;
    std::vector<Change> changes_;
};

} // namespace platform
