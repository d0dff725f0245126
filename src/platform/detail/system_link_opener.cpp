/*
 * Starts the opener program for a web link and remembers its process id. Finished children are
 * collected at the next open and in the destructor, without blocking, so open can return while the
 * opener still runs. Waiting for them is left to waitForOpeners, which then empties the list.
 */
#include "platform/detail/system_link_opener.h"

#include <fmt/format.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

extern char** environ;

namespace platform {

SystemLinkOpener::SystemLinkOpener(engine::Log& log, std::string opener) : log_(log), opener_(std::move(opener)) {}

SystemLinkOpener::~SystemLinkOpener() { reapFinished(); }

bool SystemLinkOpener::open(const std::string& url) {
    reapFinished();
    if (!isWebLink(url)) {
        log_.warning(fmt::format("link not opened: '{}' is not an http or https link", url));
        return false;
    }
    // An argument vector, not a command line: the link reaches the opener as one argument.
    std::string program = opener_;
    std::string argument = url;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    // posix_spawnp returns the error number instead of setting errno, so rc is what strerror gets.
    const int rc = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
    if (rc != 0) {
        log_.warning(fmt::format("link not opened: cannot start '{}': {}", opener_, std::strerror(rc)));
        return false;
    }
    running_.push_back(pid);
    return true;
}

void SystemLinkOpener::reapFinished() {
    std::erase_if(running_, [](pid_t pid) {
        int status = 0;
        const pid_t r = waitpid(pid, &status, WNOHANG);
        // A result of 0 means the child still runs and stays listed; ECHILD means there is no such
        // child to collect, so its entry goes too.
        return r == pid || (r < 0 && errno == ECHILD);
    });
}

void SystemLinkOpener::waitForOpeners() {
    for (pid_t pid : running_) {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    }
    running_.clear();
}

} // namespace platform
