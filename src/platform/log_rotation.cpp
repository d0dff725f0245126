// Log rotation before a run.
#include "platform/log_rotation.h"

#include <system_error>

namespace platform {

namespace fs = std::filesystem;

namespace {

fs::path numbered(const fs::path& log, int n) {
    fs::path result = log;
    result += "." + std::to_string(n);
    return result;
}

bool isThere(const fs::path& file) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(file, ec));
}

} // namespace

std::string rotateLogs(const fs::path& log, int kept) {
    if (!isThere(log)) return {};
    std::error_code ec;
    if (kept <= 0) {
        fs::remove(log, ec);
        return ec ? "cannot remove " + log.string() + ": " + ec.message() : std::string();
    }
    // Oldest first; a shift that fails stops the rotation, so that no log is renamed over one that
    // could not move on (the new run then appends to the current log).
    for (int n = kept - 1; n >= 0; --n) {
        fs::path from = n == 0 ? log : numbered(log, n);
        if (!isThere(from)) continue;
        fs::path to = numbered(log, n + 1);
        fs::rename(from, to, ec);
        if (ec) return "cannot rename " + from.string() + " to " + to.string() + ": " + ec.message();
    }
    return {};
}

} // namespace platform
