// Child processes for the tests that need a real one.
#include "support/child_process.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <grp.h>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>

// Starts a program with fork() and execve(), and collects its end and its output. start() writes
// the input file, merges the environment and launches the child with its three standard streams on
// files in the scratch folder. wait() reaps that child and reads the files back, so it needs the
// pid and file paths that start() left in the object. run() does both in turn.
extern char** environ;

namespace testing_support {

namespace {
// A file that cannot be opened reads as an empty string.
std::string slurp(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
constexpr unsigned kNobody = 65534;
} // namespace

unsigned playerUid() { return ::geteuid() == 0 ? kNobody : ::geteuid(); }
unsigned playerGid() { return ::geteuid() == 0 ? kNobody : ::getegid(); }

int ChildProcess::start(const std::filesystem::path& scratch) {
    std::filesystem::create_directories(scratch);
    outFile = scratch / "child.out";
    errFile = scratch / "child.err";
    const std::filesystem::path inFile = scratch / "child.in";
    std::ofstream(inFile, std::ios::binary) << stdinText;

    // Everything the child needs is made before fork(), so the child only calls exec-safe functions.
    std::map<std::string, std::string> environment;
    // Splits at the first '=', so A=b=c gives the name A and the value b=c; an entry without '='
    // is dropped.
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const auto eq = entry.find('=');
        if (eq != std::string::npos) environment[entry.substr(0, eq)] = entry.substr(eq + 1);
    }
    // Removal comes before the additions, so a name in both unsetEnv and env ends up set.
    for (const std::string& name : unsetEnv) environment.erase(name);
    for (const auto& [name, value] : env) environment[name] = value;
    std::vector<std::string> envText;
    for (const auto& [name, value] : environment) envText.push_back(name + "=" + value);
    std::vector<char*> argv, envp;
    // These pointers lead into args and envText, which must stay unchanged until execve() has used
    // them.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (std::string& e : envText) envp.push_back(e.data());
    envp.push_back(nullptr);
    const std::string dir = workingDir.string();

    pid = ::fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        const int in = ::open(inFile.c_str(), O_RDONLY);
        const int out = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(in, 0);
        ::dup2(out, 1);
        ::dup2(err, 2);
        // A failed set-up step shows only as an exit code from wait(): 126 for the folder, 125 for
        // the change of user, 127 for execve(). That call does not search PATH, and a relative
        // args[0] is resolved after this chdir().
        if (!dir.empty() && ::chdir(dir.c_str()) != 0) ::_exit(126);
        // The groups go first, since after setuid() the process has no right left to change them.
        if (asPlayer && ::geteuid() == 0 &&
            (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0))
            ::_exit(125);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    return pid;
}

ChildEnd ChildProcess::wait() {
    int status = 0;
    if (timeoutSeconds > 0) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
        // With WNOHANG, 0 means still running; the call that ends the loop has also reaped the
        // child and filled status.
        while (::waitpid(pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    } else {
        ::waitpid(pid, &status, 0);
    }
    ChildEnd end;
    // A child ended by a signal keeps exitCode at -1.
    if (WIFEXITED(status)) end.exitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) end.signal = WTERMSIG(status);
    end.out = slurp(outFile);
    end.err = slurp(errFile);
    return end;
}

ChildEnd ChildProcess::run(const std::filesystem::path& scratch) {
    start(scratch);
    return wait();
}

} // namespace testing_support
