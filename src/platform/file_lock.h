// An exclusive advisory lock (flock) on a lock file, held for the owner's lifetime. The kernel drops
// it when the process dies, so a crashed game never leaves a stale lock behind.
#pragma once
#include <filesystem>

namespace platform {

// True when another process holds the lock on `path` now (taken and dropped again when free).
bool heldByAnother(const std::filesystem::path& path);

class FileLock {
public:
    // Creates the lock file if needed and tries once to take the lock, without waiting.
    // Throws StoreError when the lock file cannot be created or opened.
    explicit FileLock(const std::filesystem::path& path);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // False when someone else holds the lock.
    bool held() const { return held_; }

private:
    int fd_ = -1;
    bool held_ = false;
};

} // namespace platform
