// Durability: the real game, with the file store and the wallet scene, writes a new state every
// frame (a completion count and a balance that belong together) and is killed with SIGKILL at
// random moments while starting or while playing, 200 times on one save (fixed seed). After every kill the store opens without a
// word of damage, holds a whole frame (never one key of a frame without the other), holds at least
// the last frame the game had reported done, and no key the game did not write.
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <random>
#include <set>
#include <sqlite3.h>
#include <unistd.h>

#include "platform/sqlite_store.h"
#include "platform/temp_folder.h"
#include "support/child_process.h"

namespace fs = std::filesystem;
using testing_support::ChildProcess;

namespace {

constexpr int kTrials = 200;
constexpr int kFramesPerRun = 10000; // far more than a run gets through before its kill
constexpr int kBaseStep = 100000;   // run n writes counts n*kBaseStep+1 ...

std::string scenarioFor(int run) {
    std::string s = "load " CITYDRIVE_SOURCE_DIR "/content/scenes/test_wallet.json\n";
    for (int i = 1; i <= kFramesPerRun; ++i) {
        const int count = run * kBaseStep + i;
        s += "pref set MisionesCompletadas " + std::to_string(count) + "\npref set Dinero " + std::to_string(10 * count) +
             "\nframes 1\nprint pref MisionesCompletadas\n";
    }
    return s;
}

// The last count the game printed after its frame ended (its output reaches the file in chunks,
// so this is a lower bound of what was committed).
int lastReported(const fs::path& out) {
    std::ifstream in(out);
    std::string line;
    int last = 0;
    const std::string prefix = "pref MisionesCompletadas = ";
    while (std::getline(in, line))
        if (line.rfind(prefix, 0) == 0 && in.good()) last = std::stoi(line.substr(prefix.size())); // whole lines only
    return last;
}

std::set<std::string> keysIn(const fs::path& file) {
    std::set<std::string> keys;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT key FROM prefs", -1, &st, nullptr) == SQLITE_OK)
            while (sqlite3_step(st) == SQLITE_ROW) keys.insert(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return keys;
}

} // namespace

TEST(KillTrials, EveryKillLeavesAWholeCommittedFrameInAStoreThatOpensCleanly) {
    testing_support::TempFolder t;
    const fs::path data = t / "data", save = data / platform::kSaveFileName;
    std::mt19937 random(20261223);
    std::uniform_int_distribution<int> kind(0, 3), startupMicros(0, 80000), playMicros(0, 400000);
    const fs::path fifo = t / "scenario";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    int previous = 0, interruptedAfterCommits = 0;
    for (int run = 1; run <= kTrials; ++run) {
        SCOPED_TRACE("trial " + std::to_string(run));
        ChildProcess game;
        game.args = {CITYDRIVE_BINARY, "--headless", "--data-dir", data.string(), "--log", (t / "game.log").string(),
                     "--scenario", fifo.string()};
        game.start(t / "run");
        if (kind(random) == 0) {
            // Killed while starting: opening the store, checking it, writing its backup, loading.
            ::usleep(static_cast<useconds_t>(startupMicros(random)));
        } else {
            // Killed while playing: the game opens its scenario once it has started.
            std::ofstream(fifo) << scenarioFor(run);
            ::usleep(static_cast<useconds_t>(playMicros(random)));
        }
        ::kill(game.pid, SIGKILL);
        const testing_support::ChildEnd end = game.wait();
        ASSERT_EQ(end.signal, SIGKILL) << "the run ended before its kill: " << end.err;
        const int reported = lastReported(game.outFile);

        std::vector<std::string> notices;
        {
            // Opened the way the game opens it (the kill may have come before the folder existed).
            const auto store = platform::openStore(data, [&](const std::string& n) { notices.push_back(n); });
            const int count = store->readInt("MisionesCompletadas");
            EXPECT_EQ(store->readInt("Dinero"), 10 * count) << "a frame's two keys are committed together";
            const bool stayed = count == previous;
            const bool fromThisRun = count > run * kBaseStep && count <= run * kBaseStep + kFramesPerRun;
            EXPECT_TRUE(stayed || fromThisRun) << count << " is a count no run wrote";
            if (reported > 0) EXPECT_GE(count, reported) << "a frame the game had reported done was lost";
            if (fromThisRun) ++interruptedAfterCommits;
            previous = count;
        }
        EXPECT_TRUE(notices.empty()) << notices.front();
        const std::set<std::string> allowed = {"Dinero", "MisionesCompletadas"};
        for (const std::string& key : keysIn(save)) EXPECT_TRUE(allowed.count(key)) << "a key nobody wrote: " << key;
        if (HasFailure()) break;
    }
    std::cout << "kill trials: " << kTrials << " kills, " << interruptedAfterCommits << " after the run had committed frames\n";
}
