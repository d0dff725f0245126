// The crash handler, in forked children that crash on purpose: each way of dying leaves one whole
// report (signal or reason, stack, the log's last lines, version) and dies of the same signal; the
// next start is told once; the last handler armed reports; and the real game, killed by a fatal
// signal while in a scene that carries a CrashReporter (every scene of the build list does), leaves
// a report its next start names.
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <stdexcept>
#include <sys/stat.h>
#include <thread>

#include "platform/crash/crash_handler.h"
#include "platform/temp_folder.h"
#include "support/child_process.h"

namespace fs = std::filesystem;
using testing_support::ChildEnd;
using testing_support::inForkedChild;
using testing_support::readBytes;
using testing_support::TempFolder;

namespace {

// Kills child processes in different ways and reads what the crash handler left in a temporary
// folder. Some children are forks of the test that arm a handler and crash themselves; others are
// the real game, started with its state folder redirected and sent SIGSEGV from outside. The
// parent waits for the child's end, then checks the signal, the report's text and the notice that
// names the report. Taking that notice uses it up, so the order of those calls matters. Log lines
// are made in one place, so the log written and the tail expected agree.
std::string logLine(int i) { return "line " + std::to_string(i) + " of the log, padded to make it longer than most"; }

// A log of `lines` lines; the last `CrashHandler::kLogTailLines` of them are what a report shows.
fs::path writeLog(const TempFolder& t, int lines) {
    const fs::path file = t / "citydrive.log";
    std::ofstream out(file);
    for (int i = 1; i <= lines; ++i) out << logLine(i) << '\n';
    return file;
}

// What a report must show of such a log: the last kLogTailLines lines, or all of them when there
// are fewer. With a tail of 40, a log of 100 lines would start at 61. The cast keeps the
// subtraction signed, so 3 lines give a start below 1, which max() lifts to 1.
std::string expectedTail(int lines) {
    std::string s;
    for (int i = std::max(1, lines - static_cast<int>(platform::CrashHandler::kLogTailLines) + 1); i <= lines; ++i)
        s += logLine(i) + "\n";
    return s;
}

// A folder that does not exist counts as empty, since the error code keeps the iterator's
// construction from throwing. Sorting puts a crash- report before latest, which the tests rely on
// when they index the result.
std::vector<fs::path> filesIn(const fs::path& folder) {
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec)) files.push_back(e.path().filename());
    std::sort(files.begin(), files.end());
    return files;
}

// An exception that leaves a thread's function calls std::terminate, which aborts by default.
// Thrown on the test's own thread, it could be caught by the test framework before it got that
// far.
void throwFromAThread() {
    std::thread([] { throw std::runtime_error("the wheel came off"); }).join();
}

} // namespace

TEST(CrashHandler, EachWayOfDyingLeavesOneWholeReportAndTheSameDeath) {
    // Each row pairs a way to die with the signal it ends in and a piece of text the report must
    // contain. Writing to address 16 is a fault at 0x10, while a raised signal comes with no
    // address to show. At up to 57 bytes a line, 3000 lines make about 170 kB of log.
    struct Case {
        const char* name;
        void (*crash)();
        int diesOf;
        const char* says;
        int logLines; // 0: no log file
    } cases[] = {
        {"fault", [] { *reinterpret_cast<volatile int*>(std::uintptr_t{16}) = 1; }, SIGSEGV,
         "signal: 11 SIGSEGV (invalid memory access) at address 0x10\n", 100},
        {"segv sent", [] { ::raise(SIGSEGV); }, SIGSEGV, "signal: 11 SIGSEGV (invalid memory access)\n", 100},
        {"fpe", [] { ::raise(SIGFPE); }, SIGFPE, "signal: 8 SIGFPE (arithmetic error)", 3},
        {"bus", [] { ::raise(SIGBUS); }, SIGBUS, "signal: 7 SIGBUS", 100},
        {"ill", [] { ::raise(SIGILL); }, SIGILL, "signal: 4 SIGILL", 100},
        {"abort", [] { std::abort(); }, SIGABRT, "signal: 6 SIGABRT (aborted)", 100},
        // longer than the handler's 64 KiB window onto the log: the cut first line is not shown
        {"exception", throwFromAThread, SIGABRT, "reason: unhandled exception: the wheel came off", 3000},
        {"terminate", [] { std::terminate(); }, SIGABRT, "reason: std::terminate called with no exception in flight", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder t;
        const fs::path folder = t / "crashes";
        const fs::path log = c.logLines ? writeLog(t, c.logLines) : fs::path();
        // The handler exists in the child only. Exit codes 90 and 91 tell a failed arm() from a
        // crash that returned, and _exit leaves without running the exit handlers inherited from
        // the test program.
        const ChildEnd end = inForkedChild([&] {
            platform::CrashHandler handler({folder, log, "9.8.7-test"});
            if (!handler.arm()) ::_exit(90);
            c.crash();
            ::_exit(91);
        });
        EXPECT_EQ(end.signal, c.diesOf) << "exit code " << end.exitCode;

        const std::vector<fs::path> files = filesIn(folder);
        ASSERT_EQ(files.size(), 2u) << "one report and the pointer to it, no temporary file";
        EXPECT_EQ(files[1], "latest");
        const std::string name = files[0].string();
        EXPECT_TRUE(name.rfind("crash-", 0) == 0 && name.ends_with(".txt")) << name;

        const std::string report = readBytes(folder / files[0]);
        EXPECT_EQ(report.rfind("citydrive crash report\nversion: 9.8.7-test\n", 0), 0u) << report;
        EXPECT_NE(report.find(c.says), std::string::npos) << report;
        EXPECT_NE(report.find("\nstack:\n"), std::string::npos) << report;
        EXPECT_TRUE(report.ends_with("end of report\n")) << report;
        if (c.logLines) {
            const std::string heading = "last lines of the log " + log.string() + ":\n";
            const auto from = report.find(heading);
            ASSERT_NE(from, std::string::npos) << report;
            // Compared up to the very end of the report, so a missing, extra or half line in the
            // tail fails too.
            EXPECT_EQ(report.substr(from + heading.size()), expectedTail(c.logLines) + "end of report\n");
        } else {
            EXPECT_NE(report.find("log: this run kept no log file\n"), std::string::npos) << report;
        }

        // The first call returns the report and uses up the notice, so the second finds nothing.
        EXPECT_EQ(platform::takeCrashNotice(folder), folder / files[0]);
        EXPECT_EQ(platform::takeCrashNotice(folder), std::nullopt) << "told once";
        EXPECT_TRUE(fs::exists(folder / files[0])) << "the report itself stays";
    }
}

TEST(CrashHandler, TheLastArmedReportsAndDisarmingHandsBack) {
    TempFolder t;
    const ChildEnd end = inForkedChild([&] {
        platform::CrashHandler first({t / "first", {}, "1"});
        first.arm();
        {
            // Leaving this block destroys the second handler, which must put the first back in
            // charge before the signal is raised.
            platform::CrashHandler second({t / "second", {}, "2"});
            second.arm();
        }
        ::raise(SIGSEGV);
    });
    EXPECT_EQ(end.signal, SIGSEGV);
    EXPECT_TRUE(platform::takeCrashNotice(t / "first").has_value());
    EXPECT_FALSE(platform::takeCrashNotice(t / "second").has_value());

    // Disarmed, nothing reports and whatever handled the signal before applies (the default action,
    // or a sanitizer's handler in a sanitizer build).
    const ChildEnd plain = inForkedChild([&] {
        platform::CrashHandler handler({t / "third", {}, "3"});
        handler.arm();
        handler.disarm();
        ::raise(SIGFPE);
    });
    EXPECT_NE(plain.signal, 0);
    EXPECT_TRUE(filesIn(t / "third").empty());
}

TEST(CrashHandler, AFolderThatCannotBeMadeIsSaidAndNothingIsArmed) {
    TempFolder t;
    // A plain file stands where a parent folder is needed, so making the folder fails whatever
    // rights the test runs with. Nothing gets armed, so this can run without a fork.
    testing_support::writeBytes(t / "file", "x");
    platform::CrashHandler handler({t / "file" / "crashes", {}, "1"});
    std::string problem;
    EXPECT_FALSE(handler.arm(&problem));
    EXPECT_FALSE(handler.armed());
    EXPECT_NE(problem.find("crash reports cannot be kept in " + (t / "file" / "crashes").string()), std::string::npos) << problem;
}

TEST(CrashHandler, TheGameKilledInASceneLeavesAReportItsNextStartNames) {
    TempFolder t;
    const fs::path fifo = t / "scenario";
    // Opening a fifo for writing blocks until someone opens it for reading, which lets the test
    // wait for the game without polling or sleeping.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    testing_support::ChildProcess game;
    game.args = {CITYDRIVE_BINARY, "--headless", "--data-dir", (t / "data").string(),
                 "--scene", std::string(CITYDRIVE_SOURCE_DIR) + "/content/scenes/test_drive.json",
                 "--scenario", fifo.string()};
    game.env = {{"XDG_STATE_HOME", (t / "state").string()}};
    game.start(t / "run1");
    {
        // The game opens the scenario only once its scene has started, so this returns then.
        std::ofstream scenario(fifo);
        // The kill comes while the fifo is still open for writing, so the game cannot reach the
        // end of its scenario first.
        ASSERT_TRUE(scenario.good());
        ::kill(game.pid, SIGSEGV);
    }
    const ChildEnd crashed = game.wait();
    EXPECT_EQ(crashed.signal, SIGSEGV) << crashed.err;
    const fs::path folder = t / "state" / "citydrive" / "crashes";
    EXPECT_NE(crashed.err.find("citydrive: the game crashed; a report is in " + folder.string() + "/crash-"),
              std::string::npos) << crashed.err;

    testing_support::ChildProcess next;
    next.args = {CITYDRIVE_BINARY, "--headless", "--data-dir", (t / "data").string(), "--frames", "1"};
    // Sharing the state folder is what lets this start find the crash of the one before.
    next.env = game.env;
    const ChildEnd told = next.run(t / "run2");
    EXPECT_EQ(told.exitCode, 0) << told.err;
    const auto say = told.err.find("citydrive: the last run crashed; its report is " + folder.string() + "/crash-");
    ASSERT_NE(say, std::string::npos) << told.err;
    // Cuts the notice out of the error output as one line; the report's path then runs from the
    // folder's name to the end of that line.
    const std::string line = told.err.substr(say, told.err.find('\n', say) - say);
    const fs::path report = line.substr(line.find(folder.string()));
    EXPECT_NE(readBytes(report).find("signal: 11 SIGSEGV"), std::string::npos);
    EXPECT_NE(readBytes(report).find("version: " CITYDRIVE_VERSION), std::string::npos);

    // Same arguments and state folder again, but the second run has already used up the notice.
    const ChildEnd third = next.run(t / "run3");
    EXPECT_EQ(third.err.find("the last run crashed"), std::string::npos) << third.err;
}

TEST(CrashHandler, TheGameKilledInEveryShippedSceneLeavesAReport) {
    // The build list's five scenes, by build index: title, menu, garage, loading, city.
    for (const char* scene : {"0", "1", "2", "3", "4"}) {
        SCOPED_TRACE(std::string("build index ") + scene);
        TempFolder t;
        const fs::path fifo = t / "scenario";
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        testing_support::ChildProcess game;
        game.args = {CITYDRIVE_BINARY, "--headless", "--data-dir", (t / "data").string(), "--scene", scene,
                     "--scenario", fifo.string()};
        game.workingDir = CITYDRIVE_SOURCE_DIR;
        game.env = {{"XDG_STATE_HOME", (t / "state").string()}};
        game.start(t / "run");
        {
            std::ofstream scenario(fifo); // opened once the scene has started
            ASSERT_TRUE(scenario.good());
            ::kill(game.pid, SIGSEGV);
        }
        const ChildEnd crashed = game.wait();
        EXPECT_EQ(crashed.signal, SIGSEGV) << crashed.err;
        std::vector<fs::path> reports;
        // Keeps only the reports: latest, the pointer to the newest one, has no .txt ending and
        // would spoil the count.
        for (const fs::path& f : filesIn(t / "state" / "citydrive" / "crashes"))
            if (f.extension() == ".txt") reports.push_back(f);
        ASSERT_EQ(reports.size(), 1u) << crashed.err;
        EXPECT_NE(readBytes(t / "state" / "citydrive" / "crashes" / reports[0]).find("signal: 11 SIGSEGV"), std::string::npos);
    }
}
