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

} // namespace

std::string rotateLogs(const fs::path& log, int kept) {
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(log, ec))) return {};
    std::string problems;
    auto shift = [&](const fs::path& from, const fs::path& to) {
        std::error_code renameError;
        if (!fs::exists(fs::symlink_status(from, renameError))) return;
        fs::rename(from, to, renameError);
        if (!renameError) return;
        if (!problems.empty()) problems += "; ";
        problems += "cannot rename " + from.string() + " to " + to.string() + ": " + renameError.message();
    };
    if (kept <= 0) {
        fs::remove(log, ec);
        return ec ? "cannot remove " + log.string() + ": " + ec.message() : std::string();
    }
    for (int n = kept - 1; n >= 1; --n) shift(numbered(log, n), numbered(log, n + 1));
    shift(log, numbered(log, 1));
    return problems;
}

} // namespace platform
