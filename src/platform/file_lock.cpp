// flock-based exclusive lock on a file.
#include "platform/file_lock.h"

#include "platform/store_error.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <unistd.h>

namespace platform {

FileLock::FileLock(const std::filesystem::path& path) {
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ < 0)
        throw StoreError("cannot create the lock file " + path.string() + ": " + std::strerror(errno));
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

FileLock::~FileLock() {
    if (fd_ >= 0) ::close(fd_);
}

} // namespace platform
