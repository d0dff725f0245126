/*
 * Sends each message to as many as three places under one mutex: the lines in memory, stderr and
 * an optional file. write and record both end in put and differ only in whether stderr may be
 * reached. Warnings and errors pass a repeat counter on their way to stderr, and reportRepeats
 * prints and resets its counts.
 */
#include "engine/log.h"

#include <algorithm>

namespace engine {

namespace {
const char* prefix(Log::Level level) {
    switch (level) {
    case Log::Level::Warning: return "warning: ";
    case Log::Level::Error: return "error: ";
    default: return "";
    }
}
} // namespace

Log::Log() = default;

Log::~Log() {
    // Takes the mutex itself, so it must be called without holding it: std::mutex is not
    // recursive.
    reportRepeats();
    if (file_) std::fclose(file_);
}

void Log::write(Level level, std::string_view text) { put(level, text, true); }

void Log::record(Level level, std::string_view text) { put(level, text, false); }

void Log::put(Level level, std::string_view text, bool echo) {
    std::lock_guard lock(mutex_);
    lines_.add(level, text);
    const int n = static_cast<int>(text.size());
    if (echo && echo_) {
        if (level == Level::Info) {
            if (echoInfo_) std::fprintf(stderr, "%.*s\n", n, text.data());
        } else {
            // firstTime also does the counting, so a message kept off stderr is not counted as a
            // repeat.
            if (shown_.firstTime(prefix(level), text)) std::fprintf(stderr, "%s%.*s\n", prefix(level), n, text.data());
        }
    }
    if (file_) {
        std::fprintf(file_, "%s%.*s\n", prefix(level), n, text.data());
        std::fflush(file_);
    }
}

bool Log::openFile(const std::string& path) {
    // Opened before the current file is closed, so a failure leaves the log writing where it did.
    std::FILE* f = std::fopen(path.c_str(), "a");
    if (!f) return false;
    std::lock_guard lock(mutex_);
    if (file_) std::fclose(file_);
    file_ = f;
    return true;
}

void Log::setEcho(bool toStderr) {
    std::lock_guard lock(mutex_);
    echo_ = toStderr;
}

void Log::setEchoInfo(bool on) {
    std::lock_guard lock(mutex_);
    echoInfo_ = on;
}

void Log::reportRepeats() {
    std::lock_guard lock(mutex_);
    shown_.takeRepeats([](std::string_view line, std::size_t repeats) {
        std::fprintf(stderr, "%.*s (repeated %zu more time%s)\n", static_cast<int>(line.size()), line.data(), repeats,
                     repeats == 1 ? "" : "s");
    });
}

void Log::clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
}

bool Log::contains(std::string_view text) const {
    std::lock_guard lock(mutex_);
    return std::any_of(lines_.begin(), lines_.end(),
                       [&](const Line& l) { return l.text.find(text) != std::string_view::npos; });
}

std::size_t Log::count(std::string_view exactLine) const {
    std::lock_guard lock(mutex_);
    return static_cast<std::size_t>(
        std::count_if(lines_.begin(), lines_.end(), [&](const Line& l) { return l.text == exactLine; }));
}

} // namespace engine
