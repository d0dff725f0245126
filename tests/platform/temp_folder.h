// A fresh folder per test, removed afterwards, plus small file helpers for the store tests.
#pragma once
#include <filesystem>
#include <string>

namespace testing_support {

class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

std::string readBytes(const std::filesystem::path& file);
void writeBytes(const std::filesystem::path& file, const std::string& bytes);
// Files in the folder whose names start with prefix.
int countFilesStartingWith(const std::filesystem::path& folder, const std::string& prefix);
// The one file (SQLite's -wal and -shm companions aside) whose name starts with prefix; empty if none or several.
std::filesystem::path onlyFileStartingWith(const std::filesystem::path& folder, const std::string& prefix);

} // namespace testing_support
