// flock-based exclusive lock on a file.
#include "platform/file_lock.h"

#include "engine/plain_file.h"
#include "platform/store_error.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

FileLock::FileLock(const std::filesystem::path& path) {
    // Never through a link: it would create or lock a file outside the data folder.
    // Non-blocking, so that a pipe put in its place is refused instead of waited on.
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
    if (fd_ < 0 && errno == ELOOP)
        throw StoreError("the lock file " + path.string() +
                         " is a symbolic link; remove it (the game makes a plain one)");
    if (fd_ < 0) throw StoreError("cannot create the lock file " + path.string() + ": " + std::strerror(errno));
    struct stat st {};
    if (::fstat(fd_, &st) == 0 && !S_ISREG(st.st_mode)) {
        ::close(fd_);
        fd_ = -1;
        throw StoreError("the lock file " + path.string() + " " + engine::notPlainFileProblem(st.st_mode) +
                         "; remove it (the game makes a plain one)");
    }
    int rc;
    do {
        rc = ::flock(fd_, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc == 0) {
        held_ = true;
    } else if (errno != EWOULDBLOCK) {
        std::string reason = std::strerror(errno);
        ::close(fd_);
        throw StoreError("cannot lock " + path.string() + ": " + reason);
    }
}

bool heldByAnother(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return false; // no lock file: nobody holds it (a bad one is the store's to report)
    int rc;
    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    const bool held = rc != 0 && errno == EWOULDBLOCK;
    ::close(fd); // closing drops the lock just taken, if it was taken
    return held;
}

FileLock::~FileLock() {
    if (fd_ >= 0) ::close(fd_);
}

} // namespace platform
