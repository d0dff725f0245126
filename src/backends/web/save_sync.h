// The saved game in a browser: the store writes its SQLite file to a folder of Emscripten's IDBFS
// (mounted and loaded by the page before main, see pre.js); after each commit, seen as a change of
// that folder's files, the folder is written back to the browser's IndexedDB.
#pragma once
#include <filesystem>
#include <map>
#include <string>

namespace platform {

// The folder the page mounts IDBFS on; the game keeps its saved game there (--data-dir).
inline constexpr const char* kBrowserSaveFolder = "/save";

class SaveSync {
public:
    explicit SaveSync(std::filesystem::path folder) : folder_(std::move(folder)) {}

    // After a frame: starts a write to the browser's storage when the folder changed since the last.
    void afterFrame();

private:
    std::map<std::string, std::filesystem::file_time_type> snapshot() const;

    std::filesystem::path folder_;
    std::map<std::string, std::filesystem::file_time_type> written_;
};

} // namespace platform
