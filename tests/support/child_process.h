// Runs a program (usually the built citydrive) as a child process with its own environment and
// folder, and reports how it ended and what it wrote. Output goes through files, so a chatty child
// never blocks on a full pipe.
#pragma once
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace testing_support {

struct ChildEnd {
    int exitCode = -1; // when it exited
    int signal = 0;    // when a signal ended it
    std::string out, err;
};

struct ChildProcess {
    std::vector<std::string> args;             // args[0] is the program
    std::map<std::string, std::string> env;    // added to (or replacing) this process's environment
    std::vector<std::string> unsetEnv;         // removed from it
    std::filesystem::path workingDir;          // empty: this process's
    std::string stdinText;
    // Run as the unprivileged user "nobody" when this process is root, so that file permissions
    // mean for the child what they mean for a player.
    bool asPlayer = false;
    // When above 0, wait() kills a child still running after this many seconds (its end then
    // shows SIGKILL), so a child that blocks cannot hang the test.
    double timeoutSeconds = 0;

    // Starts it; the pid, for a test that signals it. Output lands in the files of `scratch`.
    int start(const std::filesystem::path& scratch);
    // Waits for a started child.
    ChildEnd wait();
    // start() and wait().
    ChildEnd run(const std::filesystem::path& scratch);

    int pid = -1;
    std::filesystem::path outFile, errFile;
};

// The uid and gid a child started asPlayer runs with (this process's own unless it is root).
unsigned playerUid();
unsigned playerGid();

// Runs `body` in a forked copy of this process; returns how the copy ended. The copy exits with 0
// when body returns.
template <class F>
ChildEnd inForkedChild(F&& body);

} // namespace testing_support

#include <unistd.h>
#include <sys/wait.h>

template <class F>
testing_support::ChildEnd testing_support::inForkedChild(F&& body) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        body();
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ChildEnd end;
    if (WIFEXITED(status)) end.exitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) end.signal = WTERMSIG(status);
    return end;
}
