// Emscripten's C library declares sigaltstack but has none: a browser has no signal stacks (a fault
// in WebAssembly is a JavaScript exception, not a signal). The crash handler then goes on without one.
#include <cerrno>
#include <csignal>

extern "C" int sigaltstack(const stack_t*, stack_t*) {
    errno = ENOSYS;
    return -1;
}
