// The debug log: plain lines and warnings, to an optional file, and kept in memory (bounded) so
// tests and scenarios can read them back. The terminal (stderr) gets each warning and error the
// first time it is written, and a count of its repeats at the end; plain lines only when asked
// for (--verbose). Writing is safe from any thread (the ad network's handlers write from its own);
// lines() is for the game thread once other writers are quiet.
#pragma once
#include <cstddef>
#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>

#include "engine/log_lines.h"
#include "engine/log_repeats.h"

namespace engine {

class Log {
public:
    using Level = LogLevel;
    using Line = LogLine;
    // The kept lines, oldest first; once full, a new line takes the oldest ones' place.
    using Lines = LogLines;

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

    static constexpr std::size_t kKeptLines = LogLines::kMostLines;

private:
    mutable std::mutex mutex_;
    Lines lines_;
    void put(Level level, std::string_view text, bool echo);

    std::FILE* file_ = nullptr;
    bool echo_ = true;
    bool echoInfo_ = false;
    LogRepeats shown_; // warnings and errors on stderr: repeats after the first
};

} // namespace engine
