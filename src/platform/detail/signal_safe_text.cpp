/*
 * Builds text in a buffer the caller owns and writes bytes out with plain write calls. Numbers
 * become digits in a small stack array, then pass through the same length-limited add as other
 * text, so one loop enforces the capacity. Text that does not fit is cut off without a report.
 */
#include "platform/detail/signal_safe_text.h"

#include <cerrno>
#include <unistd.h>

namespace platform {

SignalSafeText::SignalSafeText(char* buffer, std::size_t capacity) : buffer_(buffer), capacity_(capacity) { clear(); }

void SignalSafeText::clear() {
    size_ = 0;
    if (capacity_ > 0) buffer_[0] = '\0';
}

SignalSafeText& SignalSafeText::add(const char* text, std::size_t length) {
    // One byte stays reserved for the terminator: with a capacity of 4, "abcdef" is stored as
    // "abc".
    for (std::size_t i = 0; i < length && size_ + 1 < capacity_; ++i) buffer_[size_++] = text[i];
    if (capacity_ > 0) buffer_[size_] = '\0';
    return *this;
}

SignalSafeText& SignalSafeText::add(const char* text) {
    std::size_t n = 0;
    if (text)
        while (text[n] != '\0') ++n;
    return add(text ? text : "", n);
}

SignalSafeText& SignalSafeText::addPadded(std::int64_t number, int digits) {
    char reversed[24];
    int n = 0;
    // Works on the negative value so the smallest int64 needs no special case.
    std::int64_t v = number < 0 ? number : -number;
    // Digits come out last first, and the remainder of a negative v is zero or negative: -42 gives
    // '0' + 2, then '0' + 4, and the last loop reverses them.
    do {
        reversed[n++] = static_cast<char>('0' - v % 10);
        v /= 10;
    } while (v != 0 && n < 20);
    while (n < digits && n < 20) reversed[n++] = '0';
    if (number < 0) add("-", 1);
    while (n > 0) add(&reversed[--n], 1);
    return *this;
}

SignalSafeText& SignalSafeText::add(std::int64_t number) { return addPadded(number, 1); }

SignalSafeText& SignalSafeText::addHex(std::uintptr_t number) {
    char reversed[2 * sizeof(number)];
    int n = 0;
    do {
        reversed[n++] = "0123456789abcdef"[number & 0xf];
        number >>= 4;
    } while (number != 0);
    add("0x", 2);
    while (n > 0) add(&reversed[--n], 1);
    return *this;
}

bool writeAll(int fd, const char* data, std::size_t length) {
    while (length > 0) {
        const ssize_t n = ::write(fd, data, length);
        // Interrupted before a byte was written, so the same range is tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        length -= static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace platform
