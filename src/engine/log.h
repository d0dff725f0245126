// The debug log: plain lines and warnings, to stderr, to an optional file, and kept in memory
// (bounded) so tests and scenarios can read them back. Writing is safe from any thread (the ad
// network's handlers write from its own); lines() is for the game thread once other writers are quiet.
#pragma once
#include <cstdio>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>

namespace engine {

class Log {
public:
    enum class Level { Info, Warning, Error };
    struct Line {
        Level level;
        std::string text;
    };

    Log();
    ~Log();
    Log(const Log&) = delete;
    Log& operator=(const Log&) = delete;

    void info(std::string_view text) { write(Level::Info, text); }
    void warning(std::string_view text) { write(Level::Warning, text); }
    void error(std::string_view text) { write(Level::Error, text); }
    void write(Level level, std::string_view text);

    // Opens (appending) the file the log also goes to; false when it cannot be opened.
    bool openFile(const std::string& path);
    void setEcho(bool toStderr);

    const std::deque<Line>& lines() const { return lines_; }
    bool contains(std::string_view text) const;
    std::size_t count(std::string_view exactLine) const;
    void clear();

    static constexpr std::size_t kKeptLines = 20000;

private:
    mutable std::mutex mutex_;
    std::deque<Line> lines_;
    std::FILE* file_ = nullptr;
    bool echo_ = true;
};

} // namespace engine
