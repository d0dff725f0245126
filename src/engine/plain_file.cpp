/*
 * Reads a whole file into memory within a byte budget. The file is opened first and then judged
 * through its descriptor, so the checks and the read concern the same file even if the path is
 * replaced meanwhile. Each step runs only while problem is empty, and the first failure is the one
 * reported.
 */
#include "engine/plain_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

namespace engine {

std::string notPlainFileProblem(unsigned mode) {
    if (S_ISREG(mode)) return {};
    if (S_ISDIR(mode)) return "is a folder, not a plain file";
    if (S_ISFIFO(mode)) return "is a named pipe, not a plain file";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "is a device, not a plain file";
    if (S_ISSOCK(mode)) return "is a socket, not a plain file";
    return "is not a plain file";
}

namespace {

// Reads at most limit + 1 bytes, so a file that grows while it is read still keeps to the budget.
std::string readUpTo(int fd, std::uintmax_t limit, std::uintmax_t expected, std::string& bytes) {
    // The spare byte leaves room for the read that finds the end: 10 expected bytes get a buffer
    // of 11, so no growth is needed.
    bytes.resize(static_cast<std::size_t>(std::min(expected, limit)) + 1);
    std::size_t have = 0;
    for (;;) {
        if (have == bytes.size()) {
            // A full buffer holding limit + 1 bytes proves the file too long; a smaller one means
            // it outgrew its reported size, so the buffer doubles, up to limit + 1.
            if (have > limit)
                return fmt::format("grew past the budget of {} bytes for such a file while it was read", limit);
            bytes.resize(std::min<std::uintmax_t>(bytes.size() * 2, limit + 1));
        }
        const ssize_t got = ::read(fd, bytes.data() + have, bytes.size() - have);
        // A signal came before any data did; the read is simply tried again.
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return fmt::format("cannot be read: {}", std::strerror(errno));
        if (got == 0) break;
        have += static_cast<std::size_t>(got);
    }
    bytes.resize(have);
    return {};
}

} // namespace

FileBytes readPlainFile(const std::filesystem::path& file, std::uintmax_t limit) {
    FileBytes out;
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // Saved at once, because lstat below may overwrite errno.
        const int why = errno;
        // A file in a folder this user may not look into cannot be told from no file at all.
        struct stat seen {};
        // If lstat succeeds after EACCES, the file exists but may not be opened, so it is not
        // missing.
        out.missing = why == ENOENT || why == ENOTDIR || (why == EACCES && ::lstat(file.c_str(), &seen) != 0);
        out.problem = out.missing ? "does not exist" : fmt::format("cannot be read: {}", std::strerror(why));
        return out;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) out.problem = fmt::format("cannot be read: {}", std::strerror(errno));
    else out.problem = notPlainFileProblem(st.st_mode);
    if (out.problem.empty() && std::uintmax_t(st.st_size) > limit)
        out.problem =
            fmt::format("is {} bytes, over the budget of {} bytes for such a file", std::uintmax_t(st.st_size), limit);
    if (out.problem.empty()) out.problem = readUpTo(fd, limit, std::uintmax_t(st.st_size), out.bytes);
    ::close(fd);
    // A read that fails midway leaves part of the file in bytes.
    if (!out.problem.empty()) out.bytes.clear();
    return out;
}

} // namespace engine
