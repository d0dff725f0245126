// The debug log: plain lines and warnings, to an optional file, and kept in memory (bounded) so
// tests and scenarios can read them back. The terminal (stderr) gets each warning and error the
// first time it is written, and a count of its repeats at the end; plain lines only when asked
// for (--verbose). Writing is safe from any thread (the ad network's handlers write from its own);
// lines() is for the game thread once other writers are quiet.
#pragma once
#include <cstddef>
#include <cstdio>
#include <iterator>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Log {
public:
    enum class Level { Info, Warning, Error };
    struct Line {
        Level level;
        std::string text;
    };

    // The kept lines, oldest first. Once the log is full a new line takes the oldest one's place
    // and its memory, so a long session's logging allocates nothing.
    class Lines {
    public:
        class const_iterator {
        public:
            using iterator_category = std::forward_iterator_tag;
            using value_type = Line;
            using difference_type = std::ptrdiff_t;
            using pointer = const Line*;
            using reference = const Line&;
            const_iterator() = default;
            const_iterator(const Lines* lines, std::size_t index) : lines_(lines), index_(index) {}
            reference operator*() const { return (*lines_)[index_]; }
            pointer operator->() const { return &(*lines_)[index_]; }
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
            const Lines* lines_ = nullptr;
            std::size_t index_ = 0;
        };

        std::size_t size() const { return slots_.size(); }
        bool empty() const { return slots_.empty(); }
        const Line& operator[](std::size_t i) const { return slots_[(oldest_ + i) % slots_.size()]; }
        const Line& front() const { return (*this)[0]; }
        const Line& back() const { return (*this)[size() - 1]; }
        const_iterator begin() const { return {this, 0}; }
        const_iterator end() const { return {this, size()}; }

    private:
        friend class Log;
        void add(Level level, std::string_view text, std::size_t most);
        void clear() {
            slots_.clear();
            oldest_ = 0;
        }
        std::vector<Line> slots_;
        std::size_t oldest_ = 0; // the slot of the first line, once the log is full
    };

    Log();
    ~Log();
    Log(const Log&) = delete;
    Log& operator=(const Log&) = delete;

    void info(std::string_view text) { write(Level::Info, text); }
    void warning(std::string_view text) { write(Level::Warning, text); }
    void error(std::string_view text) { write(Level::Error, text); }
    void write(Level level, std::string_view text);
    // Into the log, not the terminal: for a message the caller has already shown the player.
    void record(Level level, std::string_view text);

    // Opens (appending) the file the log also goes to; false when it cannot be opened.
    bool openFile(const std::string& path);
    // Off: nothing goes to stderr. On (the default): warnings and errors, once each.
    void setEcho(bool toStderr);
    // Plain lines to stderr too, every one (--verbose).
    void setEchoInfo(bool on);
    // Writes the "repeated" counts of warnings and errors shown once; the destructor does it too.
    void reportRepeats();

    const Lines& lines() const { return lines_; }
    bool contains(std::string_view text) const;
    std::size_t count(std::string_view exactLine) const;
    void clear();

    static constexpr std::size_t kKeptLines = 20000;

private:
    mutable std::mutex mutex_;
    Lines lines_;
    void put(Level level, std::string_view text, bool echo);

    std::FILE* file_ = nullptr;
    bool echo_ = true;
    bool echoInfo_ = false;
    std::map<std::string, std::size_t, std::less<>> shown_; // warnings and errors on stderr: repeats after the first
};

} // namespace engine
