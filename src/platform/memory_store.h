// A preference store that lives only in memory: for tests, scenarios and runs without a save file.
// Same key and type rules as the file-backed store (see PrefValues).
#pragma once
#include "engine/prefs.h"
#include "platform/pref_values.h"

namespace platform {

class MemoryStore : public engine::PreferenceStore {
public:
    std::int32_t readInt(std::string_view key) override { return values_.readInt(key); }
    void writeInt(std::string_view key, std::int32_t value) override { values_.write(key, value); }
    float readFloat(std::string_view key) override { return values_.readFloat(key); }
    void writeFloat(std::string_view key, float value) override { values_.write(key, value); }
    void flush() override;
    void endFrame() override;

    // Bookkeeping for tests of the code that uses the store.
    bool contains(std::string_view key) const { return values_.find(key) != nullptr; }
    int flushCount() const { return flushCount_; }
    // Writes made since the last endFrame() or flush().
    bool hasUncommittedWrites() const { return values_.hasChanges(); }

private:
    PrefValues values_;
    int flushCount_ = 0;
};

} // namespace platform
