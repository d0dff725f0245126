// The SQLite store keeps what was written across runs: values committed at the end of each frame,
// a crash losing at most the frame in progress, one game at a time on a file.
#include "platform/sqlite_store.h"
#include "platform/temp_folder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <cstring>
#include <limits>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using platform::SqliteStore;
using testing_support::TempFolder;
using ::testing::HasSubstr;

std::uint32_t bitsOf(float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Reads one value straight from the file, through a connection of its own.
std::string rawValue(const fs::path& file, const std::string& key) {
    platform::SqliteDb db(file, SQLITE_OPEN_READONLY);
    platform::SqliteStatement query = db.prepare("SELECT quote(value) FROM prefs WHERE key = ?1");
    query.bindText(1, key);
    return query.step() ? query.columnText(0) : "absent";
}

class SqliteStoreTest : public ::testing::Test {
protected:
    std::unique_ptr<SqliteStore> open() {
        return std::make_unique<SqliteStore>(file_, [this](const std::string& text) { notices_.push_back(text); });
    }
    TempFolder folder_;
    fs::path file_ = folder_ / "save.sqlite";
    std::vector<std::string> notices_;
};

struct IntCase {
    const char* key;
    std::int32_t value;
};
struct FloatCase {
    const char* key;
    float value;
};

const IntCase kInts[] = {
    {"Dinero", 1500},
    {"dinero", -7},
    {"Coche", -1},
    {"Int10", 1},
    {"min", std::numeric_limits<std::int32_t>::min()},
    {"max", std::numeric_limits<std::int32_t>::max()},
    {"zero", 0},
    {"was float", 42},
};
const FloatCase kFloats[] = {
    {"DifficultyIncrease", 2.75f},
    {"negative", -1234.5f},
    {"negative zero", -0.0f},
    {"smallest", std::numeric_limits<float>::denorm_min()},
    {"largest", std::numeric_limits<float>::max()},
    {"infinite", -std::numeric_limits<float>::infinity()},
    {"not a number", std::numeric_limits<float>::quiet_NaN()},
    {"was int", 0.1f},
};

void expectAllValues(SqliteStore& store) {
    for (const IntCase& c : kInts) EXPECT_EQ(store.readInt(c.key), c.value) << c.key;
    for (const FloatCase& c : kFloats) {
        float read = store.readFloat(c.key);
        if (std::isnan(c.value))
            EXPECT_TRUE(std::isnan(read)) << c.key;
        else
            EXPECT_EQ(bitsOf(read), bitsOf(c.value)) << c.key << " read " << read;
    }
    EXPECT_EQ(store.readFloat("was float"), 0.0f);
    EXPECT_EQ(store.readInt("was int"), 0);
}

// Written with endFrame only, then closed: everything is there next run, the second time after a
// flush as well, exactly (float bits included) and with the type each key last had.
TEST_F(SqliteStoreTest, ValuesSurviveReopening) {
    {
        auto store = open();
        store->writeFloat("was float", 1.0f);
        store->writeInt("was int", 1);
        store->endFrame();
        for (const IntCase& c : kInts) store->writeInt(c.key, c.value);
        for (const FloatCase& c : kFloats) store->writeFloat(c.key, c.value);
        store->endFrame();
    }
    {
        auto store = open();
        expectAllValues(*store);
        store->writeInt("written later", 5);
        store->flush();
    }
    auto store = open();
    expectAllValues(*store);
    EXPECT_EQ(store->readInt("written later"), 5);
    EXPECT_TRUE(notices_.empty()) << notices_.front();
}

TEST_F(SqliteStoreTest, EndFrameCommitsForOtherReaders) {
    auto store = open();
    store->writeInt("Dinero", 300);
    store->writeFloat("DifficultyIncrease", 1.5f);
    EXPECT_EQ(store->readInt("Dinero"), 300);
    store->endFrame();
    EXPECT_EQ(rawValue(file_, "Dinero"), "300");
    EXPECT_EQ(rawValue(file_, "DifficultyIncrease"), "1.5");
}

// The store is a single file again after flush: nothing left waiting in the write-ahead log.
TEST_F(SqliteStoreTest, FlushLeavesEverythingInTheMainFile) {
    auto store = open();
    store->writeInt("Int3", 1);
    store->flush();
    std::error_code ec;
    EXPECT_EQ(fs::file_size(fs::path(file_.string() + "-wal"), ec), 0u);
    fs::copy_file(file_, folder_ / "copy.sqlite");
    EXPECT_EQ(rawValue(folder_ / "copy.sqlite", "Int3"), "1");
}

TEST_F(SqliteStoreTest, SecondStoreOnTheSameFileIsRefusedAndTheFirstGoesOn) {
    auto first = open();
    first->writeInt("Dinero", 50);
    first->endFrame();
    try {
        SqliteStore second(file_, [](const std::string&) {});
        FAIL() << "a second store opened the same file";
    } catch (const platform::StoreError& error) {
        EXPECT_THAT(error.what(), HasSubstr(file_.string()));
        EXPECT_THAT(error.what(), HasSubstr("another citydrive"));
    }
    first->writeInt("Dinero", 60);
    first->endFrame();
    first.reset();
    EXPECT_EQ(open()->readInt("Dinero"), 60);
    EXPECT_TRUE(notices_.empty());
    EXPECT_EQ(testing_support::countFilesStartingWith(folder_.path(), "save.sqlite.corrupt"), 0);
}

// A child process plays one frame, writes again without ending the frame and is killed.
// The committed frame is on disk, the file opens cleanly, and the dead game's lock is gone.
TEST_F(SqliteStoreTest, CommittedFrameSurvivesAKilledGame) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(ready[0]);
        SqliteStore store(file_, [](const std::string&) {});
        store.writeInt("Dinero", 500);
        store.writeFloat("DifficultyIncrease", 0.25f);
        store.endFrame();
        store.writeInt("Dinero", 999);
        char byte = 1;
        if (write(ready[1], &byte, 1) != 1) _exit(2);
        for (;;) pause();
    }
    close(ready[1]);
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    close(ready[0]);

    EXPECT_THROW(SqliteStore(file_, [](const std::string&) {}), platform::StoreError) << "lock not held by the child";

    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));

    auto store = open();
    EXPECT_EQ(store->readInt("Dinero"), 500);
    EXPECT_EQ(store->readFloat("DifficultyIncrease"), 0.25f);
    EXPECT_TRUE(notices_.empty()) << notices_.front();
}

// The backup is the store as it was opened, a self-contained file.
TEST_F(SqliteStoreTest, BackupHoldsTheStateAtOpening) {
    {
        auto store = open();
        store->writeInt("Dinero", 10);
    }
    auto store = open();
    store->writeInt("Dinero", 20);
    store->flush();
    fs::path backup = SqliteStore::backupPath(file_);
    EXPECT_EQ(rawValue(backup, "Dinero"), "10");
    platform::SqliteDb db(backup, SQLITE_OPEN_READONLY);
    EXPECT_EQ(db.queryText("PRAGMA journal_mode"), "delete");
}

} // namespace
