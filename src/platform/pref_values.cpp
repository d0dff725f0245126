// The in-memory values shared by the preference stores.
#include "platform/pref_values.h"

namespace platform {

const PrefValue* PrefValues::find(std::string_view key) const {
    auto it = values_.find(key);
    return it == values_.end() ? nullptr : &it->second.value;
}

std::int32_t PrefValues::readInt(std::string_view key) const {
    const PrefValue* value = find(key);
    // get_if gives null when the key holds a float, so a wrong type and a missing key both end as
    // 0.
    const auto* asInt = value ? std::get_if<std::int32_t>(value) : nullptr;
    return asInt ? *asInt : 0;
}

float PrefValues::readFloat(std::string_view key) const {
    const PrefValue* value = find(key);
    const auto* asFloat = value ? std::get_if<float>(value) : nullptr;
    return asFloat ? *asFloat : 0.0f;
}

void PrefValues::write(std::string_view key, PrefValue value) {
    auto it = values_.find(key);
    if (it == values_.end()) it = values_.emplace(std::string(key), Entry{value}).first;
    else it->second.value = value;
    // The flag keeps a key listed once. Writing 1 and then 2 leaves one change, whose pointer
    // reads 2; the pointers survive rehashing because unordered_map does not move its elements.
    if (!it->second.changed) {
        it->second.changed = true;
        changes_.push_back({&it->first, &it->second.value});
    }
}

void PrefValues::load(std::string key, PrefValue value) { values_.insert_or_assign(std::move(key), Entry{value}); }

void PrefValues::markSaved() {
    // Flags are cleared while the list still names their entries; one left set would keep later
    // writes to that key out of changes().
    for (const Change& change : changes_) values_.find(*change.key)->second.changed = false;
    changes_.clear();
}

} // namespace platform
