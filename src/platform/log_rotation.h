// Keeps the logs of the previous runs: before a run writes citydrive.log, the old one becomes
// citydrive.log.1, .1 becomes .2 and so on; the oldest beyond the kept number is dropped.
#pragma once
#include <filesystem>
#include <string>

namespace platform {

inline constexpr int kKeptLogs = 3;

// Does nothing when there is no log yet. Returns an empty text on success, else what failed
// (the new run can still write its log; only the history is incomplete).
std::string rotateLogs(const std::filesystem::path& log, int kept = kKeptLogs);

} // namespace platform
