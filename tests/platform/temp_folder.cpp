// Temporary folders and file helpers for tests.
#include "platform/temp_folder.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace testing_support {

namespace fs = std::filesystem;

// mkdtemp replaces the X's in the buffer it is given, so the pattern has to be a writable string,
// and it holds the real folder name only after the call succeeds.
TempFolder::TempFolder() {
    std::string pattern = (fs::temp_directory_path() / "citydrive-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempFolder::~TempFolder() {
    std::error_code ec;
    // The error_code form reports failure without throwing; an exception leaving a destructor
    // would end the whole test program.
    fs::remove_all(path_, ec);
}

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string readBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const fs::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
}

int countFilesStartingWith(const fs::path& folder, const std::string& prefix) {
    int count = 0;
    // Searching backwards from position 0 can match only at the start of the name. Unlike
    // onlyFileStartingWith(), this counts -wal and -shm files too.
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().rfind(prefix, 0) == 0) ++count;
    return count;
}

fs::path onlyFileStartingWith(const fs::path& folder, const std::string& prefix) {
    fs::path found;
    for (const auto& entry : fs::directory_iterator(folder)) {
        std::string name = entry.path().filename().string();
        bool sqliteCompanion = name.ends_with("-wal") || name.ends_with("-shm");
        if (name.rfind(prefix, 0) == 0 && !sqliteCompanion) {
            // A second match makes the answer ambiguous, so the first is discarded as well.
            if (!found.empty()) return {};
            found = entry.path();
        }
    }
    return found;
}

} // namespace testing_support
