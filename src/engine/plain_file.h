// Reading a file the game did not write itself (content, the player's settings): only a plain file
// is read. It is opened without blocking and checked on the opened descriptor, so a named pipe or a
// device put in its place is refused by name instead of hanging the game or being read without end.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>

namespace engine {

struct FileBytes {
    std::string bytes;
    std::string problem;  // empty when read; otherwise a phrase to follow the file's name
    bool missing = false; // there is no such file (problem says so too)
};

// The file's bytes when it is a plain file of at most `limit` bytes.
FileBytes readPlainFile(const std::filesystem::path& file, std::uintmax_t limit);

// "is a named pipe, not a plain file" and the like for a file of `mode` (from stat) that is not a
// plain file; empty for a plain one.
std::string notPlainFileProblem(unsigned mode);

} // namespace engine
