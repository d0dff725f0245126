// When saving fails the game goes on: the player is told once, the values stay in memory, the
// file keeps its last good state, and the next frame tries again. A store that cannot be opened at
// all says so, naming the path.
#include "platform/failing_vfs.h"
#include "platform/sqlite_store.h"
#include "platform/temp_folder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

namespace fs = std::filesystem;
using platform::SqliteStore;
using testing_support::FailingVfs;
using testing_support::TempFolder;
using ::testing::HasSubstr;

// Drives SqliteStore through failing and recovering saves, with FailingVfs supplying the errors on
// demand. The fixture collects the notices shown to the player, and readOnDisk looks at the file
// through a second connection, so a test can compare what the store holds in memory with what was
// really committed. The remaining tests use openStore on places that cannot hold a save, and on a
// folder that does not exist yet.
struct OnDisk {
    std::string check;
    std::string dinero;
};

// No VFS name is given, so the faults do not reach this connection. quote() shows the stored type
// as well: the integer 100 reads as 100, while text would come back within quote marks.
OnDisk readOnDisk(const fs::path& file) {
    platform::SqliteDb db(file, SQLITE_OPEN_READONLY);
    return {db.queryText("PRAGMA quick_check"), db.queryText("SELECT quote(value) FROM prefs WHERE key = 'Dinero'")};
}

struct SaveFault {
    const char* name;
    bool syncs; // the fault hits fsync instead of write
    int code;
    bool throughFlush; // the attempts are flushes instead of frame ends
    const char* reason;
    const char* dineroOnDiskMeanwhile;
};

const SaveFault kFaults[] = {
    {"disk full at the end of a frame", false, SQLITE_FULL, false, "database or disk is full", "100"},
    {"write error at the end of a frame", false, SQLITE_IOERR_WRITE, false, "disk I/O error", "100"},
    {"write error in a flush", false, SQLITE_IOERR_WRITE, true, "disk I/O error", "100"},
    // The commit needs no sync and lands; the checkpoint that makes it durable fails.
    {"sync error in a flush", true, SQLITE_IOERR_FSYNC, true, "disk I/O error", "250"},
};

// Stores hold a callback into this fixture and, when opened by name, use vfs_, so they must be
// gone before it is. The tests keep them as locals for that reason.
class FailingSave : public ::testing::Test {
protected:
    std::unique_ptr<SqliteStore> open(const std::string& vfs = {}) {
        return std::make_unique<SqliteStore>(file_, [this](const std::string& t) { notices_.push_back(t); }, vfs);
    }
    FailingVfs vfs_;
    TempFolder folder_;
    // Built from folder_, which therefore has to be declared above it.
    fs::path file_ = folder_ / "save.sqlite";
    std::vector<std::string> notices_;
};

TEST_F(FailingSave, IsReportedOnceAndRetriedUntilItWorks) {
    for (const SaveFault& fault : kFaults) {
        SCOPED_TRACE(fault.name);
        // One fixture serves the whole loop, so each fault starts by clearing the files and
        // notices of the one before.
        fs::remove_all(folder_.path());
        fs::create_directories(folder_.path());
        notices_.clear();

        auto store = open(vfs_.name());
        store->writeInt("Dinero", 100);
        // Puts 100 in the file as the last good state, the value that the write faults must leave
        // there.
        store->flush();
        store->writeInt("Int0", 1);
        store->endFrame();
        auto attempt = [&] { fault.throughFlush ? store->flush() : store->endFrame(); };

        if (fault.syncs)
            vfs_.failSyncs(fault.code);
        else
            vfs_.failWrites(fault.code);
        store->writeInt("Dinero", 250);
        store->writeFloat("DifficultyIncrease", 1.5f);
        // Three failed attempts in a row must give one notice, not three.
        for (int frame = 0; frame < 3; ++frame) attempt();

        ASSERT_EQ(notices_.size(), 1u);
        EXPECT_THAT(notices_[0], HasSubstr("could not save"));
        EXPECT_THAT(notices_[0], HasSubstr(file_.string()));
        EXPECT_THAT(notices_[0], HasSubstr(fault.reason));
        EXPECT_TRUE(store->savingFails());
        EXPECT_EQ(store->readInt("Dinero"), 250);
        // Changed after the failed attempts, so the retry has to save the newest value: the file
        // must end up with 260, not the 250 that failed.
        store->writeInt("Dinero", 260); // play goes on
        EXPECT_EQ(store->readInt("Dinero"), 260);
        OnDisk meanwhile = readOnDisk(file_);
        EXPECT_EQ(meanwhile.check, "ok");
        EXPECT_EQ(meanwhile.dinero, fault.dineroOnDiskMeanwhile);

        vfs_.failWrites(0);
        vfs_.failSyncs(0);
        attempt();
        EXPECT_FALSE(store->savingFails());
        ASSERT_EQ(notices_.size(), 2u);
        EXPECT_THAT(notices_[1], HasSubstr("saved again"));
        EXPECT_EQ(readOnDisk(file_).dinero, "260");
        // Closes the store first, so the value read next comes from the file and not from memory.
        store.reset();
        EXPECT_FLOAT_EQ(open()->readFloat("DifficultyIncrease"), 1.5f);
        EXPECT_EQ(notices_.size(), 2u);
    }
}

// Quitting while the disk is full loses the unsaved values but neither crashes nor spoils the file.
TEST_F(FailingSave, QuittingWhileSavesFailKeepsTheLastGoodState) {
    auto store = open(vfs_.name());
    store->writeInt("Dinero", 100);
    store->endFrame();
    vfs_.failWrites(SQLITE_FULL);
    store->writeInt("Dinero", 250);
    // No frame end or flush follows the write of 250, so it is closing the store that tries to
    // save it, fails and gives the single notice.
    store.reset();
    ASSERT_EQ(notices_.size(), 1u);
    EXPECT_THAT(notices_[0], HasSubstr("could not save"));

    vfs_.failWrites(0);
    EXPECT_EQ(open()->readInt("Dinero"), 100);
    EXPECT_EQ(notices_.size(), 1u) << notices_.back();
}

struct UnusablePlace {
    const char* name;
    // A function, because each obstacle has to be built inside a root folder that exists only once
    // the test runs.
    std::function<fs::path(const fs::path& root)> prepare; // returns the folder to open
    const char* message;
};

const UnusablePlace kUnusablePlaces[] = {
    {"save file is a folder",
     [](const fs::path& root) {
         // Creates a folder under the very name the save file should have.
         fs::create_directories(root / "data" / platform::kSaveFileName);
         return root / "data";
     },
     "is a folder"},
    {"save folder under a plain file",
     [](const fs::path& root) {
         // No folder can be created below a regular file, so preparing the save folder itself
         // fails.
         testing_support::writeBytes(root / "plain", "x");
         return root / "plain" / "citydrive";
     },
     "cannot use the save folder"},
};

TEST(UnusableStorePlace, GivesAClearError) {
    for (const UnusablePlace& place : kUnusablePlaces) {
        SCOPED_TRACE(place.name);
        TempFolder root;
        fs::path folder = place.prepare(root.path());
        try {
            platform::openStore(folder, [](const std::string&) {});
            FAIL() << "opened";
        } catch (const platform::StoreError& error) {
            EXPECT_THAT(error.what(), HasSubstr(place.message));
            EXPECT_THAT(error.what(), HasSubstr(folder.string()));
        }
    }
}

TEST(OpenStore, CreatesTheFolderAndTheSaveFile) {
    TempFolder root;
    // The parent "share" does not exist either, so openStore has to create both levels.
    fs::path folder = root / "share/citydrive";
    std::vector<std::string> notices;
    {
        auto store = platform::openStore(folder, [&](const std::string& t) { notices.push_back(t); });
        // Neither a flush nor a frame end follows; leaving the block destroys the store, and that
        // must save the 2 which the second store reads.
        store->writeInt("Votado", 2);
        EXPECT_EQ(store->file(), folder / "save.sqlite");
    }
    EXPECT_EQ(platform::openStore(folder)->readInt("Votado"), 2);
    EXPECT_TRUE(notices.empty());
}

} // namespace
