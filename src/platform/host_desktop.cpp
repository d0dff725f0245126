/*
 * Gives the desktop's answers: the kernel's thread id, threads available, links handed to the
 * system opener, and Quit ending the program.
 */
#include "platform/host.h"

#include <sys/syscall.h>
#include <unistd.h>

#include "platform/detail/system_link_opener.h"

namespace platform {

long currentThreadId() { return static_cast<long>(::syscall(SYS_gettid)); }

bool threadsAvailable() { return true; }

std::unique_ptr<LinkOpener> playersBrowser(engine::Log& log) { return std::make_unique<SystemLinkOpener>(log); }

bool quitEndsTheProgram() { return true; }

} // namespace platform
