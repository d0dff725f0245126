// Small helpers the fuzz targets share: a scratch folder per process (in /dev/shm when there is
// one, so the targets that need files stay fast) and a way to stop on a finding with its reason.
#pragma once
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <unistd.h>

namespace fuzzing {

inline std::filesystem::path scratchFolder(std::string_view target) {
    std::error_code ec;
    const std::filesystem::path base = std::filesystem::is_directory("/dev/shm", ec) ? "/dev/shm" : std::filesystem::temp_directory_path();
    std::filesystem::path folder = base / ("citydrive-fuzz-" + std::string(target) + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder, ec);
    std::filesystem::create_directories(folder);
    return folder;
}

inline void writeFile(const std::filesystem::path& file, const std::uint8_t* data, std::size_t size) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

// A finding that is not a crash: libFuzzer keeps the input when the process aborts.
[[noreturn]] inline void finding(std::string_view what) {
    std::fprintf(stderr, "finding: %.*s\n", static_cast<int>(what.size()), what.data());
    std::abort();
}

// A refusal must say what was wrong in the game's words, not leak a parser's internals.
inline void checkMessage(std::string_view message) {
    if (message.empty()) finding("a refusal with no message");
    // (An input may quote the tag itself, so only where the library's text would begin counts.)
    constexpr std::string_view tag = "[json.exception";
    if (message.substr(0, tag.size()) == tag) finding(message);
    if (auto at = message.find(": not valid JSON: "); at != std::string_view::npos &&
                                                      message.substr(at + 18, tag.size()) == tag)
        finding(message);
}

} // namespace fuzzing
