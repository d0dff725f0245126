/*
 * Finds repeated lines with a linear-probing hash table whose slots number the entries of seen_,
 * while the lines themselves lie end to end in text_. firstTime searches for a line and adds it
 * when missing; growTable doubles the table and refills it through place. Entries are never
 * removed, so a search may stop at the first empty slot.
 */
#include "engine/log_repeats.h"

namespace engine {

namespace {

constexpr std::size_t kFirstTableSize = 1024; // a power of two
constexpr std::size_t kReservedLines = kFirstTableSize / 2;
constexpr std::size_t kReservedText = 64 * 1024;

std::uint64_t fnv1a(std::uint64_t hash, std::string_view bytes) {
    for (unsigned char c : bytes) hash = (hash ^ c) * 0x100000001b3ull;
    return hash;
}

std::uint64_t hashOf(std::string_view prefix, std::string_view text) {
    // Hashing the prefix and carrying on with the text equals hashing the two joined, without
    // building that string.
    return fnv1a(fnv1a(0xcbf29ce484222325ull, prefix), text);
}

} // namespace

LogRepeats::LogRepeats() : table_(kFirstTableSize, kEmpty) {
    seen_.reserve(kReservedLines);
    text_.reserve(kReservedText);
}

bool LogRepeats::matches(const Seen& s, std::uint64_t hash, std::string_view prefix, std::string_view text) const {
    if (s.hash != hash || s.length != prefix.size() + text.size()) return false;
    const std::string_view kept = std::string_view(text_).substr(s.offset, s.length);
    return kept.substr(0, prefix.size()) == prefix && kept.substr(prefix.size()) == text;
}

bool LogRepeats::firstTime(std::string_view prefix, std::string_view text) {
    const std::uint64_t hash = hashOf(prefix, text);
    const std::size_t mask = table_.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        const std::uint32_t slot = table_[i];
        if (slot == kEmpty) break;
        Seen& s = seen_[slot - 1];
        if (matches(s, hash, prefix, text)) {
            ++s.repeats;
            return false;
        }
    }
    seen_.push_back({hash, text_.size(), prefix.size() + text.size(), 0});
    text_.append(prefix).append(text);
    if (seen_.size() * 2 > table_.size()) growTable();
    else place(static_cast<std::uint32_t>(seen_.size() - 1));
    return true;
}

void LogRepeats::growTable() {
    table_.assign(table_.size() * 2, kEmpty);
    for (std::size_t i = 0; i < seen_.size(); ++i) place(static_cast<std::uint32_t>(i));
}

void LogRepeats::place(std::uint32_t seenIndex) {
    const std::size_t mask = table_.size() - 1;
    std::size_t i = seen_[seenIndex].hash & mask;
    while (table_[i] != kEmpty) i = (i + 1) & mask;
    table_[i] = seenIndex + 1;
}

} // namespace engine
