// The lines a log keeps in memory, oldest first: one block of text and a ring of lines pointing
// into it, both made with the log, so that writing a line never allocates however long the line
// or the session. A new line takes the place of the oldest ones once either the ring or the text
// is full.
#pragma once
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string_view>

namespace engine {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
    LogLevel level;
    std::string_view text; // valid until the line is dropped or the log cleared
};

class LogLines {
public:
    static constexpr std::size_t kMostLines = 20000;
    static constexpr std::size_t kTextBytes = std::size_t{4} << 20;
    // A longer line keeps only its first part.
    static constexpr std::size_t kLongestLine = std::size_t{1} << 20;

    class const_iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = LogLine;
        using difference_type = std::ptrdiff_t;
        using reference = LogLine;
        const_iterator() = default;
        const_iterator(const LogLines* lines, std::size_t index) : lines_(lines), index_(index) {}
        LogLine operator*() const { return (*lines_)[index_]; }
        const_iterator& operator++() {
            ++index_;
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator before = *this;
            ++index_;
            return before;
        }
        bool operator==(const const_iterator& other) const { return index_ == other.index_; }

    private:
        const LogLines* lines_ = nullptr;
        std::size_t index_ = 0;
    };

    LogLines();

    void add(LogLevel level, std::string_view text);
    void clear();

    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    LogLine operator[](std::size_t i) const;
    LogLine front() const { return (*this)[0]; }
    LogLine back() const { return (*this)[count_ - 1]; }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, count_}; }

private:
    struct Entry {
        std::uint64_t start; // in bytes written since the log was made or cleared
        std::uint32_t length;
        LogLevel level;
    };
    const Entry& entry(std::size_t i) const { return entries_[(first_ + i) % kMostLines]; }
    void dropOldest() {
        first_ = (first_ + 1) % kMostLines;
        --count_;
    }

    std::unique_ptr<char[]> text_;
    std::unique_ptr<Entry[]> entries_;
    std::size_t first_ = 0;
    std::size_t count_ = 0;
    std::uint64_t written_ = 0; // where the next line's text starts
};

} // namespace engine
