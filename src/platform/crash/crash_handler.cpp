/*
 * Turns a fatal signal or std::terminate into a crash report on disk, then lets the process die.
 * arm() prepares the paths, the unwinder and an alternate stack, then installs the hooks; disarm()
 * puts the previous ones back. onSignal and onTerminate compete for reportingThread, and the
 * winner runs writeReport, which fills a temporary file section by section, renames it into place
 * and records its path in "latest". takeCrashNotice later reads and removes that pointer. Code
 * reached from a signal must not allocate, so it works in the handler's fixed buffers and strings
 * prepared beforehand.
 */
#include "platform/crash/crash_handler.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <execinfo.h>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/detail/signal_safe_text.h"
#include "platform/host.h"

namespace platform {

namespace {

// The handler that reports, and the thread that is writing a report (0 while none is).
std::atomic<CrashHandler*> activeHandler{nullptr};
// Claimed by compare-exchange and not set back to 0, so a process writes at most one report.
std::atomic<long> reportingThread{0};

const char* signalName(int signal) {
    switch (signal) {
    case SIGSEGV: return "SIGSEGV (invalid memory access)";
    case SIGBUS: return "SIGBUS (bad memory access)";
    case SIGFPE: return "SIGFPE (arithmetic error)";
    case SIGILL: return "SIGILL (illegal instruction)";
    case SIGABRT: return "SIGABRT (aborted)";
    default: return "a fatal signal";
    }
}

// Days since 1970-01-01 to a civil date (Howard Hinnant's algorithm): plain arithmetic, signal-safe.
void civilFromDays(std::int64_t z, std::int64_t& y, int& m, int& d) {
    // Shifts the epoch to 0000-03-01, so that the leap day falls at the end of a year. Day 0
    // traces as z = 719468, era 4, doe 135080, yoe 369, doy 306, mp 10, giving day 1, month 1 and
    // year 369 + 1600 + 1 = 1970.
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // Years here start in March, so January and February belong to the next civil year.
    y = yoe + era * 400 + (m <= 2);
}

// Cuts the text at 4095 bytes so the terminator always fits. Called while arming, because building
// these paths from std::string may allocate.
void copyInto(std::array<char, 4096>& to, const std::string& from) {
    const std::size_t n = std::min(from.size(), to.size() - 1);
    std::memcpy(to.data(), from.data(), n);
    to[n] = '\0';
}

// A rename is durable only once its directory is synced too. Failure is ignored: the report
// already exists under its final name.
void syncFolder(const char* folder) {
    const int fd = ::open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Dying of the original signal under its default action keeps the exit status, and any core dump,
// that the parent process expects.
void dieOf(int signal) {
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    ::sigaction(signal, &fallback, nullptr);
    ::raise(signal); // delivered once the handler returns, since the signal is blocked inside it
}

} // namespace

CrashHandler::CrashHandler(CrashSettings settings) : settings_(std::move(settings)) {}

// The installed hooks reach into this object, and the alternate stack is its memory, so they must
// be gone before it is.
CrashHandler::~CrashHandler() { disarm(); }

bool CrashHandler::arm(std::string* problem) {
    // Arming twice would save our own hooks as the previous ones, and disarm() could then not
    // restore the real ones.
    if (armed_) return true;
    std::error_code ec;
    std::filesystem::create_directories(settings_.folder, ec);
    // create_directories succeeds for a folder that already exists, even one we cannot write to,
    // hence the separate access check.
    if (ec || ::access(settings_.folder.c_str(), W_OK) != 0) {
        if (problem)
            *problem = "crash reports cannot be kept in " + settings_.folder.string() + " (" +
                       (ec ? ec.message() : std::string(std::strerror(errno))) + ")";
        return false;
    }
    folder_ = settings_.folder.string();
    logFile_ = settings_.logFile.string();
    copyInto(latestPath_, folder_ + "/latest");
    copyInto(latestTmp_, folder_ + "/.latest.tmp");

    // backtrace() loads its unwinder on first use, which allocates: do that now, not in a crash.
    void* warmUp[4];
    ::backtrace(warmUp, 4);

    // A stack of its own, so that a stack overflow can still be reported.
    altStack_.assign(128 * 1024, 0);
    stack_t ss{};
    ss.ss_sp = altStack_.data();
    ss.ss_size = altStack_.size();
    // An alternate stack belongs to the calling thread, so arm() and disarm() should run on the
    // same one.
    altStackInstalled_ = ::sigaltstack(&ss, &previousAltStack_) == 0;

    struct sigaction action {};
    action.sa_sigaction = &CrashHandler::onSignal;
    // SA_ONSTACK selects the stack set above. SA_RESETHAND drops the signal back to its default
    // action on entry, so a repeat of it ends the process instead of looping.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < std::size(kFatalSignals); ++i)
        ::sigaction(kFatalSignals[i], &action, &previousActions_[i]);
    previousTerminate_ = std::set_terminate(&CrashHandler::onTerminate);
    // Published after the paths and buffers are ready, as a signal may use them from this moment
    // on.
    previous_ = activeHandler.exchange(this);
    armed_ = true;
    return true;
}

void CrashHandler::disarm() {
    if (!armed_) return;
    for (std::size_t i = 0; i < std::size(kFatalSignals); ++i)
        ::sigaction(kFatalSignals[i], &previousActions_[i], nullptr);
    std::set_terminate(previousTerminate_);
    if (altStackInstalled_) ::sigaltstack(&previousAltStack_, nullptr);
    CrashHandler* self = this;
    // Steps back to the earlier handler only if this one is still active. Nested handlers should
    // be disarmed in reverse order of arming.
    activeHandler.compare_exchange_strong(self, previous_);
    armed_ = false;
}

void CrashHandler::onSignal(int signal, siginfo_t* info, void*) {
    CrashHandler* handler = activeHandler.load();
    long expected = 0;
    // On failure the exchange stores the owner's id in expected. If that is this thread, the
    // reporting itself crashed, and control falls through to dieOf rather than waiting for itself
    // forever.
    if (handler && reportingThread.compare_exchange_strong(expected, currentThreadId())) {
        // Only a fault the kernel raised has an address; a signal sent by kill() or raise() has none.
        const bool fault = signal == SIGSEGV || signal == SIGBUS || signal == SIGFPE || signal == SIGILL;
        // Kept apart from the address because null is a real fault address: a null dereference
        // should print address 0, not omit it.
        const bool known = fault && info && info->si_code > 0;
        handler->writeReport(signal, known ? info->si_addr : nullptr, nullptr, known);
    } else if (handler && expected != currentThreadId()) {
        // Another thread is writing the report and will end the process; wait for it.
        for (;;) ::pause();
    }
    dieOf(signal);
}

void CrashHandler::onTerminate() {
    char reason[1024];
    SignalSafeText why(reason, sizeof reason);
    if (std::exception_ptr e = std::current_exception()) {
        try {
            // Rethrowing is how the type and message of the exception in flight are recovered.
            std::rethrow_exception(e);
        } catch (const std::exception& ex) {
            why.add("unhandled exception: ").add(ex.what());
        } catch (...) {
            why.add("unhandled exception of a type that is not a std::exception");
        }
    } else {
        why.add("std::terminate called with no exception in flight");
    }
    CrashHandler* handler = activeHandler.load();
    long expected = 0;
    if (handler && reportingThread.compare_exchange_strong(expected, currentThreadId()))
        handler->writeReport(0, nullptr, reason);
    // abort() must not report a second time.
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    ::sigaction(SIGABRT, &fallback, nullptr);
    std::abort();
}

void CrashHandler::fillTimeStamp() {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const std::int64_t seconds = now.tv_sec;
    std::int64_t days = seconds / 86400, rest = seconds % 86400;
    // Division truncates towards zero, so times before 1970 need a borrow: -1 second becomes day
    // -1 with rest 86399, which is 23:59:59 on 1969-12-31.
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    std::int64_t year = 0;
    int month = 0, day = 0;
    civilFromDays(days, year, month, day);
    SignalSafeText s(stamp_.data(), stamp_.size());
    s.addPadded(year, 4).addPadded(month, 2).addPadded(day, 2).add("T");
    s.addPadded(rest / 3600, 2).addPadded(rest / 60 % 60, 2).addPadded(rest % 60, 2).add("Z");
}

// Both names lie in the same folder, so the later rename replaces atomically. The process id
// separates processes that crash within the same second.
int CrashHandler::createReport(char* tmpPath, char* finalPath) {
    fillTimeStamp();
    const std::int64_t pid = ::getpid();
    SignalSafeText tmp(tmpPath, tmpPath_.size()), final(finalPath, finalPath_.size());
    tmp.add(folder_.c_str()).add("/.crash-").add(stamp_.data()).add("-").add(pid).add(".tmp");
    final.add(folder_.c_str()).add("/crash-").add(stamp_.data()).add("-").add(pid).add(".txt");
    return ::open(tmpPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
}

void CrashHandler::writeReport(int signal, const void* faultAddress, const char* reason, bool addressKnown) {
    const int fd = createReport(tmpPath_.data(), finalPath_.data());
    if (fd < 0) return;
    writeHeader(fd, signal, addressKnown ? faultAddress : nullptr, reason, addressKnown);
    writeStack(fd);
    writeLogTail(fd);
    bool whole = writeAll(fd, "end of report\n", 14);
    // The call stands left of && so that it runs even after an earlier failure; the same goes for
    // close.
    whole = ::fsync(fd) == 0 && whole;
    whole = ::close(fd) == 0 && whole;
    // A report that could not be written whole is not left behind as if it were.
    if (!whole || ::rename(tmpPath_.data(), finalPath_.data()) != 0) {
        ::unlink(tmpPath_.data());
        return;
    }
    // Done after the rename, so "latest" does not name a report that is not there yet.
    pointLatestAt(finalPath_.data());
    syncFolder(folder_.c_str());

    SignalSafeText say(text_.data(), text_.size());
    say.add("citydrive: the game crashed; a report is in ").add(finalPath_.data()).add("\n");
    writeAll(STDERR_FILENO, say);
}

// Needs stamp_ from createReport. text_ is shared with writeLogTail and the closing message, so
// each must write it out before the next one reuses it.
void CrashHandler::writeHeader(int fd, int signal, const void* faultAddress, const char* reason, bool addressKnown) {
    SignalSafeText t(text_.data(), text_.size());
    t.add("citydrive crash report\nversion: ").add(settings_.version.c_str()).add("\ntime: ").add(stamp_.data());
    t.add("\nprocess: ").add(static_cast<std::int64_t>(::getpid())).add("\n");
    if (reason) {
        t.add("reason: ").add(reason).add("\n");
    } else {
        t.add("signal: ").add(static_cast<std::int64_t>(signal)).add(" ").add(signalName(signal));
        if (addressKnown) t.add(" at address ").addHex(reinterpret_cast<std::uintptr_t>(faultAddress));
        t.add("\n");
    }
    writeAll(fd, t);
}

// backtrace_symbols_fd writes straight to the descriptor, whereas backtrace_symbols would
// allocate. The handler's own frames appear too, within the limit of 64.
void CrashHandler::writeStack(int fd) {
    void* frames[64];
    const int n = ::backtrace(frames, 64);
    writeAll(fd, "stack:\n", 7);
    ::backtrace_symbols_fd(frames, n, fd);
}

void CrashHandler::writeLogTail(int fd) {
    SignalSafeText t(text_.data(), text_.size());
    if (logFile_.empty()) {
        writeAll(fd, t.add("log: this run kept no log file\n"));
        return;
    }
    t.add("last lines of the log ").add(logFile_.c_str()).add(":\n");
    const int log = ::open(logFile_.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    if (log < 0 || ::fstat(log, &st) != 0) {
        if (log >= 0) ::close(log);
        writeAll(fd, t.add("(the log file cannot be read)\n"));
        return;
    }
    writeAll(fd, t);
    const off_t size = st.st_size;
    // Reads just the end of a long log: with a 60-byte buffer, a 100-byte file would be read from
    // offset 40.
    const off_t from = size > static_cast<off_t>(logTail_.size()) ? size - static_cast<off_t>(logTail_.size()) : 0;
    ssize_t got = 0;
    // pread may return less than asked or be interrupted, so it repeats; 0 means the file shrank
    // meanwhile, and what was read is used.
    while (got < size - from) {
        const ssize_t n = ::pread(log, logTail_.data() + got, static_cast<std::size_t>(size - from - got), from + got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += n;
    }
    ::close(log);

    std::size_t end = static_cast<std::size_t>(got), start = 0;
    if (from > 0) // the first line read is cut; skip it
        while (start < end && logTail_[start++] != '\n') {}
    std::size_t lines = 0;
    for (std::size_t i = end; i > start; --i) {
        // Counts line ends backwards, leaving out the one that closes the last line. With a limit
        // of 2, "a\nb\nc\n" counts the newlines after b and a, and start lands on "b".
        if (logTail_[i - 1] != '\n' || i == end) continue;
        if (++lines == kLogTailLines) {
            start = i;
            break;
        }
    }
    if (end == start) writeAll(fd, "(the log is empty)\n", 19);
    writeAll(fd, logTail_.data() + start, end - start);
    // Keeps the "end of report" line on a line of its own when the log stops mid-line.
    if (end > start && logTail_[end - 1] != '\n') writeAll(fd, "\n", 1);
}

// Written aside and renamed, so a reader finds either the old pointer or the complete new one. On
// failure the old pointer stays, and the report itself is unaffected.
void CrashHandler::pointLatestAt(const char* finalPath) {
    const int fd = ::open(latestTmp_.data(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return;
    std::size_t n = 0;
    while (finalPath[n] != '\0') ++n;
    bool whole = writeAll(fd, finalPath, n) && writeAll(fd, "\n", 1);
    whole = ::fsync(fd) == 0 && whole;
    whole = ::close(fd) == 0 && whole;
    if (!whole || ::rename(latestTmp_.data(), latestPath_.data()) != 0) ::unlink(latestTmp_.data());
}

std::optional<std::filesystem::path> takeCrashNotice(const std::filesystem::path& folder) {
    const std::filesystem::path latest = folder / "latest";
    std::ifstream in(latest);
    if (!in) return std::nullopt;
    std::string report;
    std::getline(in, report);
    in.close();
    std::error_code ec;
    // Removed before the report is checked, so a crash is announced once and a pointer to a
    // deleted report does not linger. The error code keeps a failed removal from throwing.
    std::filesystem::remove(latest, ec);
    if (report.empty() || !std::filesystem::is_regular_file(report, ec)) return std::nullopt;
    return std::filesystem::path(report);
}

} // namespace platform
