// The real game on a disk that fills up: a small tmpfs of its own (which needs root; the test is
// skipped elsewhere). Filling it while the game plays, the player is told once, the game plays on
// with what it holds, and the last state saved before the disk filled stays intact. Full from the
// start, the game refuses to start with a message that says the disk is full, and loses nothing.
#include <gtest/gtest.h>

#include <fstream>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/sqlite_store.h"
#include "platform/temp_folder.h"
#include "support/child_process.h"

namespace fs = std::filesystem;
using testing_support::ChildEnd;
using testing_support::ChildProcess;

namespace {

class SmallDisk {
public:
    explicit SmallDisk(const fs::path& at) : at_(at) {
        fs::create_directories(at_);
        mounted_ = ::mount("tmpfs", at_.c_str(), "tmpfs", 0, "size=256k") == 0;
    }
    ~SmallDisk() {
        if (mounted_) ::umount(at_.c_str());
    }
    bool mounted() const { return mounted_; }
    // Takes every free block, as another program would.
    void fill() {
        std::ofstream filler(at_ / "filler", std::ios::binary);
        const std::string block(1024, 'x');
        while (filler.write(block.data(), block.size()) && filler.flush()) {
        }
    }
    void makeRoom() { fs::remove(at_ / "filler"); }

private:
    fs::path at_;
    bool mounted_ = false;
};

ChildProcess gameOn(const fs::path& data, const fs::path& log, std::vector<std::string> extra) {
    ChildProcess c;
    c.args = {CITYDRIVE_BINARY, "--headless", "--data-dir", data.string(), "--log", log.string()};
    c.args.insert(c.args.end(), extra.begin(), extra.end());
    return c;
}

std::size_t countLines(const fs::path& log, const std::string& text) {
    std::ifstream in(log);
    std::size_t n = 0;
    for (std::string line; std::getline(in, line);) n += line.find(text) != std::string::npos;
    return n;
}

int storedBalance(const fs::path& data) {
    return platform::openStore(data, [](const std::string&) {})->readInt("Dinero");
}

} // namespace

TEST(FullDisk, WhilePlayingThePlayerIsToldOnceAndTheLastGoodSaveStays) {
    testing_support::TempFolder t;
    SmallDisk disk(t / "disk");
    if (!disk.mounted()) GTEST_SKIP() << "mounting a small tmpfs needs root";
    const fs::path data = t / "disk" / "data";
    ChildProcess first = gameOn(data, t / "first.log", {"--scenario", "-"});
    first.stdinText = "pref set Dinero 777\nframes 1\n";
    ASSERT_EQ(first.run(t / "first").exitCode, 0);

    const fs::path fifo = t / "scenario";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ChildProcess game = gameOn(data, t / "game.log", {"--scenario", fifo.string()});
    game.start(t / "game");
    {
        std::ofstream script(fifo); // the game has its store open once this returns
        disk.fill();
        for (int i = 0; i < 200; ++i) script << "pref set Dinero " << 1000 + i << "\nframes 1\n";
        script << "expect pref Dinero == 1199\n";
    }
    const ChildEnd end = game.wait();
    EXPECT_EQ(end.exitCode, 0) << "the game plays on: " << end.out << end.err;
    EXPECT_EQ(countLines(t / "game.log", "could not save the game"), 1u) << testing_support::readBytes(t / "game.log");

    disk.makeRoom();
    EXPECT_EQ(storedBalance(data), 777);
}

TEST(FullDisk, FullAtTheStartTheGameSaysSoAndLosesNothing) {
    testing_support::TempFolder t;
    SmallDisk disk(t / "disk");
    if (!disk.mounted()) GTEST_SKIP() << "mounting a small tmpfs needs root";
    const fs::path data = t / "disk" / "data";
    ChildProcess first = gameOn(data, t / "first.log", {"--scenario", "-"});
    first.stdinText = "pref set Dinero 777\nframes 1\n";
    ASSERT_EQ(first.run(t / "first").exitCode, 0);

    disk.fill();
    const ChildEnd end = gameOn(data, t / "game.log", {"--frames", "5"}).run(t / "game");
    EXPECT_EQ(end.exitCode, 5);
    EXPECT_NE(end.err.find("the disk holding it is full; free some space"), std::string::npos) << end.err;

    disk.makeRoom();
    EXPECT_EQ(storedBalance(data), 777);
}
