/*
 * Gathers the candidate places from the running process and probes them in turn; filesystem errors
 * count as not found instead of throwing.
 */
#include "app/content_location.h"

namespace app {

std::filesystem::path findContentDir(const ContentPlaces& p) {
    std::error_code ec;
    if (std::filesystem::is_directory(p.workingDir / "content", ec)) return "content";
    if (!p.executable.empty()) {
        // Two parents up drops program name and bin: /usr/bin/citydrive gives /usr, then the
        // subfolder.
        const std::filesystem::path installed = p.executable.parent_path().parent_path() / p.installedSubdir;
        if (std::filesystem::is_directory(installed, ec)) return installed;
    }
    // Last resort, returned without checking that it exists.
    return p.sourceDir / "content";
}

ContentPlaces contentPlacesOfThisProgram() {
    ContentPlaces p;
    std::error_code ec;
    p.workingDir = std::filesystem::current_path(ec);
    p.executable = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) p.executable.clear();
    p.installedSubdir = CITYDRIVE_INSTALLED_CONTENT;
    p.sourceDir = CITYDRIVE_SOURCE_DIR;
    return p;
}

} // namespace app
