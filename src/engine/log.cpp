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
    reportRepeats();
    if (file_) std::fclose(file_);
}

void Log::Lines::add(Level level, std::string_view text, std::size_t most) {
    if (slots_.size() < most) {
        if (slots_.capacity() == 0) slots_.reserve(most);
        slots_.push_back({level, std::string(text)});
        return;
    }
    Line& slot = slots_[oldest_];
    slot.level = level;
    slot.text.assign(text);
    oldest_ = (oldest_ + 1) % slots_.size();
}

void Log::write(Level level, std::string_view text) { put(level, text, true); }

void Log::record(Level level, std::string_view text) { put(level, text, false); }

void Log::put(Level level, std::string_view text, bool echo) {
    std::lock_guard lock(mutex_);
    lines_.add(level, text, kKeptLines);
    const int n = static_cast<int>(text.size());
    if (echo && echo_) {
        if (level == Level::Info) {
            if (echoInfo_) std::fprintf(stderr, "%.*s\n", n, text.data());
        } else {
            std::string key = std::string(prefix(level)).append(text);
            auto [it, first] = shown_.try_emplace(std::move(key), 0);
            if (first) std::fprintf(stderr, "%.*s\n", static_cast<int>(it->first.size()), it->first.data());
            else ++it->second;
        }
    }
    if (file_) {
        std::fprintf(file_, "%s%.*s\n", prefix(level), n, text.data());
        std::fflush(file_);
    }
}

bool Log::openFile(const std::string& path) {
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
    for (auto& [line, repeats] : shown_) {
        if (repeats == 0) continue;
        std::fprintf(stderr, "%s (repeated %zu more time%s)\n", line.c_str(), repeats, repeats == 1 ? "" : "s");
        repeats = 0;
    }
}

void Log::clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
}

bool Log::contains(std::string_view text) const {
    std::lock_guard lock(mutex_);
    return std::any_of(lines_.begin(), lines_.end(),
                       [&](const Line& l) { return l.text.find(text) != std::string::npos; });
}

std::size_t Log::count(std::string_view exactLine) const {
    std::lock_guard lock(mutex_);
    return static_cast<std::size_t>(
        std::count_if(lines_.begin(), lines_.end(), [&](const Line& l) { return l.text == exactLine; }));
}

} // namespace engine
