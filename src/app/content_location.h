// Where the game finds its content folder when --content does not say: `content` in the working
// folder (a source tree), then the one installed beside the program (<prefix>/bin/citydrive →
// <prefix>/share/citydrive/content), then the source tree it was built from.
#pragma once
#include <filesystem>

namespace app {

struct ContentPlaces {
    std::filesystem::path workingDir;
    std::filesystem::path executable;      // empty when unknown
    std::filesystem::path installedSubdir; // below the prefix, e.g. share/citydrive/content
    std::filesystem::path sourceDir;
};

std::filesystem::path findContentDir(const ContentPlaces& places);

// The places of this process.
ContentPlaces contentPlacesOfThisProgram();

} // namespace app
