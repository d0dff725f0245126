// Catches the crashes of a run: fatal signals (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT) and
// std::terminate (an exception nobody caught). It writes one report — signal or reason, stack trace,
// the last lines of the log, the version — into the crashes folder and lets the process die.
//
// A report is written to a temporary name, synced, then renamed, so a report that exists is whole.
// The folder's "latest" file (also renamed into place) names the newest report; the next start reads
// it with takeCrashNotice() and tells the player where the report is. Nothing is sent anywhere.
//
// Signal handlers belong to the process, not to a world: while several handlers are armed, the last
// one armed reports, and disarming (or destroying) it gives the job back to the one before.
#pragma once
#include <array>
#include <csignal>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace platform {

struct CrashSettings {
    std::filesystem::path folder;  // $XDG_STATE_HOME/citydrive/crashes
    std::filesystem::path logFile; // whose last lines go into the report; empty for none
    std::string version;
};

class CrashHandler {
public:
    static constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
    static constexpr std::size_t kLogTailLines = 40;

    explicit CrashHandler(CrashSettings settings);
    ~CrashHandler();
    CrashHandler(const CrashHandler&) = delete;
    CrashHandler& operator=(const CrashHandler&) = delete;

    // Creates the folder and installs the handlers; false (with the reason) when the folder cannot
    // be made, and then crashes go unreported. Arming twice does nothing more.
    bool arm(std::string* problem = nullptr);
    void disarm();
    bool armed() const { return armed_; }

    const CrashSettings& settings() const { return settings_; }
    // Before arming; the log file may only be known once the handler exists.
    void setLogFile(std::filesystem::path file) { settings_.logFile = std::move(file); }

    // Called by the handlers. Writes the report; reason is null for a signal, and the address is
    // known only for a fault the kernel raised (not for a signal sent with kill or raise).
    void writeReport(int signal, const void* faultAddress, const char* reason, bool addressKnown = false);

private:
    static void onSignal(int signal, siginfo_t* info, void* context);
    static void onTerminate();

    int createReport(char* tmpPath, char* finalPath);
    void writeHeader(int fd, int signal, const void* faultAddress, const char* reason, bool addressKnown);
    void writeStack(int fd);
    void writeLogTail(int fd);
    void pointLatestAt(const char* finalPath);
    void fillTimeStamp();

    CrashSettings settings_;
    bool armed_ = false;
    CrashHandler* previous_ = nullptr;
    std::terminate_handler previousTerminate_ = nullptr;
    struct sigaction previousActions_[std::size(kFatalSignals)] = {};
    stack_t previousAltStack_{};
    bool altStackInstalled_ = false;

    // Everything the handlers use is allocated before a crash.
    std::string folder_, logFile_;
    std::vector<char> altStack_;
    std::array<char, 64 * 1024> logTail_{};
    std::array<char, 4096> text_{};
    std::array<char, 4096> tmpPath_{}, finalPath_{}, latestTmp_{}, latestPath_{};
    std::array<char, 32> stamp_{};
};

// The report the last crash left, if the player has not been told about it yet; taking it clears
// the notice, so each crash is announced once.
std::optional<std::filesystem::path> takeCrashNotice(const std::filesystem::path& folder);

} // namespace platform
