// A browser gives a WebAssembly program no walk of its own stack frames: on the web a crash report
// holds the signal and the log's last lines, without frames.
#pragma once

static inline int backtrace(void** frames, int size) {
    (void)frames;
    (void)size;
    return 0;
}

static inline void backtrace_symbols_fd(void* const* frames, int size, int fd) {
    (void)frames;
    (void)size;
    (void)fd;
}
