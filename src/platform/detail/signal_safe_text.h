// Text built in a fixed buffer and written to a file descriptor, for code that runs inside a signal
// handler: no allocation, no locks, no stdio, only calls that are safe there (write, open, read).
#pragma once
#include <cstddef>
#include <cstdint>

namespace platform {

class SignalSafeText {
public:
    SignalSafeText(char* buffer, std::size_t capacity);

    SignalSafeText& add(const char* text);
    SignalSafeText& add(const char* text, std::size_t length);
    SignalSafeText& add(std::int64_t number);
    SignalSafeText& addPadded(std::int64_t number, int digits); // zero-padded, e.g. 07
    SignalSafeText& addHex(std::uintptr_t number);

    const char* c_str() const { return buffer_; }
    std::size_t size() const { return size_; }
    void clear();

private:
    char* buffer_;
    std::size_t capacity_;
    std::size_t size_ = 0;
};

// Writes all of it, going on after interruptions; false when the file refuses.
bool writeAll(int fd, const char* data, std::size_t length);
inline bool writeAll(int fd, const SignalSafeText& text) { return writeAll(fd, text.c_str(), text.size()); }

} // namespace platform
