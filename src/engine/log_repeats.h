// The warnings and errors a log has already shown on the terminal, and how often each came again.
// Kept as hashes in an open-addressed table over one block of their text, made with the log, so a
// repeat is counted without building a key or allocating.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class LogRepeats {
public:
    LogRepeats();

    // True the first time `prefix` + `text` is seen; every later time counts a repeat.
    bool firstTime(std::string_view prefix, std::string_view text);

    // Calls `report(line, repeats)` for each line repeated since the last call, in the order the
    // lines were first seen, and starts their counts again.
    template <class F>
    void takeRepeats(F&& report) {
        for (Seen& s : seen_) {
            if (s.repeats == 0) continue;
            report(std::string_view(text_).substr(s.offset, s.length), s.repeats);
            s.repeats = 0;
        }
    }

private:
    struct Seen {
        std::uint64_t hash;
        std::size_t offset, length; // in text_
        std::size_t repeats;
    };
    static constexpr std::uint32_t kEmpty = 0;

    bool matches(const Seen& s, std::uint64_t hash, std::string_view prefix, std::string_view text) const;
    void growTable();
    void place(std::uint32_t seenIndex);

    std::vector<std::uint32_t> table_; // index into seen_ plus one, or kEmpty
    std::vector<Seen> seen_;
    std::string text_;
};

} // namespace engine
