// A damaged save file is never overwritten: it is kept aside under a new name, the player is told,
// and the game goes on from the backup made when the store last opened cleanly, or from a new game.
#include "platform/sqlite_store.h"
#include "platform/temp_folder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <vector>

namespace {

namespace fs = std::filesystem;
using platform::SqliteStore;
using testing_support::countFilesStartingWith;
using testing_support::onlyFileStartingWith;
using testing_support::readBytes;
using testing_support::TempFolder;
using testing_support::writeBytes;
using ::testing::HasSubstr;

// The seed is fixed, so each call yields the same bytes and a shorter result is a prefix of a
// longer one: randomBytes(8192) equals the first half of randomBytes(16384).
std::string randomBytes(std::size_t size) {
    std::mt19937 generator(1234);
    std::string bytes(size, '\0');
    for (char& byte : bytes) byte = static_cast<char>(generator());
    return bytes;
}

void makeDatabase(const fs::path& file, const char* sql) {
    platform::SqliteDb db(file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    db.exec(sql);
}

class DamagedSave : public ::testing::Test {
protected:
    // The path is taken from file_ at the time of the call, so a test can point file_ elsewhere
    // and open again. The last argument marks "Dinero" as the one key that must hold an integer.
    std::unique_ptr<SqliteStore> open() {
        return std::make_unique<SqliteStore>(file_, [this](const std::string& text) { notices_.push_back(text); }, std::string(),
                                             [](std::string_view key) { return key == "Dinero"; });
    }
    // The backup ends up with "Dinero" 500, the save file itself with 900; enough keys for several pages.
    void playTwoRuns() {
        {
            // The inner scope closes this store before the next one opens, because a second store
            // on a file still in use is refused.
            auto store = open();
            store->writeInt("Dinero", 500);
            for (int i = 0; i < 300; ++i) store->writeInt("key" + std::to_string(i), i);
        }
        // This opening takes the backup while "Dinero" is still 500; the 900 written next reaches
        // the save file alone. That difference lets a test tell which file a value came from.
        auto store = open();
        store->writeInt("Dinero", 900);
    }
    void expectOneNoticeKeeping(const fs::path& aside, const std::string& outcome) {
        // Guards the indexing below. A failed ASSERT leaves only this helper, so the calling test
        // carries on.
        ASSERT_EQ(notices_.size(), 1u);
        EXPECT_THAT(notices_[0], HasSubstr(file_.string()));
        EXPECT_THAT(notices_[0], HasSubstr("kept as " + aside.string()));
        EXPECT_THAT(notices_[0], HasSubstr(outcome));
    }
    // Empty when nothing was set aside. The prefix does not match a damaged backup, whose name
    // goes on with ".bak.corrupt-", and the search covers folder_ even if file_ has been moved
    // elsewhere.
    fs::path keptAside() { return onlyFileStartingWith(folder_->path(), "save.sqlite.corrupt-"); }
    // An empty folder for the next case of a table.
    void startOver() {
        // The old folder is deleted by this assignment, so no store may still be open in it. In
        // the loops below each store is local to one iteration and is gone by then.
        folder_ = std::make_unique<TempFolder>();
        file_ = *folder_ / "save.sqlite";
        notices_.clear();
    }

    // Must be declared before file_, whose initialiser dereferences it. It is held by pointer
    // because a TempFolder cannot be assigned, and startOver needs to replace it.
    std::unique_ptr<TempFolder> folder_ = std::make_unique<TempFolder>();
    fs::path file_ = *folder_ / "save.sqlite";
    // Collects the notices of every open since the last startOver, so a count still at 1 after a
    // reopening shows that the reopening reported nothing.
    std::vector<std::string> notices_;
};

struct Damage {
    const char* name;
    std::function<void(const fs::path&)> apply;
    const char* diagnosis; // what the notice says was wrong
};

// Each entry is applied to the closed save file left by playTwoRuns. The early ones break the file
// itself, the later ones leave a readable database with the wrong owner, tables or values.
const Damage kDamages[] = {
    {"random bytes", [](const fs::path& f) { writeBytes(f, randomBytes(16384)); },
     "file is not a database"},
    {"empty file", [](const fs::path& f) { writeBytes(f, ""); },
     "not a citydrive saved game"},
    {"cut in half", [](const fs::path& f) { fs::resize_file(f, fs::file_size(f) / 2); },
     "malformed"},
    {"second page header overwritten",
     [](const fs::path& f) {
         std::string bytes = readBytes(f);
         // With 4096-byte pages the second page starts at this offset, and its b-tree header takes
         // at most 12 bytes. The first page and the file's length stay as they were, so it still
         // looks like a database.
         bytes.replace(4096, 12, std::string(12, '\xff'));
         writeBytes(f, bytes);
     },
     "database check failed"},
    {"another program's database",
     [](const fs::path& f) {
         // Without the removal the statements would run inside the existing save, which would keep
         // its own table and identity.
         fs::remove(f);
         makeDatabase(f, "CREATE TABLE scores(name TEXT, points INTEGER); INSERT INTO scores VALUES('a', 1);");
     },
     "not a citydrive saved game"},
    {"our id but no table",
     [](const fs::path& f) {
         fs::remove(f);
         // The id and version are set so that the file gets past the identity check and fails only
         // when the table is read.
         makeDatabase(f, "PRAGMA application_id=1128550998; PRAGMA user_version=1; CREATE TABLE other(x);");
     },
     "no such table: prefs"},
    {"a value that is text",
     [](const fs::path& f) {
         platform::SqliteDb db(f, SQLITE_OPEN_READWRITE);
         db.exec("UPDATE prefs SET value = 'lots' WHERE key = 'Dinero'");
     },
     "\"Dinero\" is not a number"},
    {"a value beyond 32 bits",
     [](const fs::path& f) {
         platform::SqliteDb db(f, SQLITE_OPEN_READWRITE);
         // This is 2 to the power 32, whose low 32 bits are all zero: cut down to 32 bits it would
         // pass for a plausible 0.
         db.exec("UPDATE prefs SET value = 4294967296 WHERE key = 'Dinero'");
     },
     "\"Dinero\" does not fit in 32 bits"},
    {"a real that is not whole where an integer is read",
     [](const fs::path& f) {
         platform::SqliteDb db(f, SQLITE_OPEN_READWRITE);
         db.exec("UPDATE prefs SET value = 900.5 WHERE key = 'Dinero'");
     },
     "\"Dinero\" is 900.5, not a whole number"},
    {"a real too large for an integer where one is read",
     [](const fs::path& f) {
         platform::SqliteDb db(f, SQLITE_OPEN_READWRITE);
         // A whole number, unlike 900.5 above, so only the range check can refuse it.
         db.exec("UPDATE prefs SET value = 1e12 WHERE key = 'Dinero'");
     },
     "not a whole number that fits in 32 bits"},
};

// Another program may write 1500.0 for 1500: a key read as an integer takes it as 1500, and a key
// read as a float keeps its real.
TEST_F(DamagedSave, AWholeRealUnderAnIntegerKeyReadsAsThatInteger) {
    playTwoRuns();
    {
        platform::SqliteDb db(file_, SQLITE_OPEN_READWRITE);
        db.exec("UPDATE prefs SET value = 1500.0 WHERE key = 'Dinero'");
        db.exec("INSERT INTO prefs VALUES('DifficultyIncrease', 2.0)");
    }
    auto store = open();
    // The streamed message is evaluated only when the expectation fails, so at(0) is not reached
    // on an empty list.
    EXPECT_TRUE(notices_.empty()) << notices_.at(0);
    EXPECT_EQ(store->readInt("Dinero"), 1500);
    EXPECT_EQ(store->readFloat("DifficultyIncrease"), 2.0f);
    EXPECT_TRUE(keptAside().empty());
}

TEST_F(DamagedSave, IsKeptAsideAndTheBackupRestored) {
    for (const Damage& damage : kDamages) {
        SCOPED_TRACE(damage.name);
        startOver();

        playTwoRuns();
        damage.apply(file_);
        // Read before the store opens, since opening moves the file aside; the copy must match
        // byte for byte.
        std::string damagedBytes = readBytes(file_);

        auto store = open();
        fs::path aside = keptAside();
        ASSERT_FALSE(aside.empty());
        EXPECT_EQ(readBytes(aside), damagedBytes);
        expectOneNoticeKeeping(aside, "continuing from the backup " + SqliteStore::backupPath(file_).string());
        EXPECT_THAT(notices_.at(0), HasSubstr(damage.diagnosis));
        EXPECT_EQ(store->readInt("Dinero"), 500);
        // The last key written in the first run, to show that the backup came back whole and not
        // just its first page.
        EXPECT_EQ(store->readInt("key299"), 299);

        store->writeInt("Dinero", 700);
        // The store has to be closed before the file can be opened again.
        store.reset();
        EXPECT_EQ(open()->readInt("Dinero"), 700);
        EXPECT_EQ(notices_.size(), 1u) << "the restored file was not sound";
    }
}

struct MissingBackup {
    const char* name;
    std::function<void(const fs::path&)> apply;
    // Whether the backup itself should be found under a ".bak.corrupt-" name: one that was deleted
    // leaves nothing to keep.
    bool backupKeptAside;
};

const MissingBackup kMissingBackups[] = {
    {"no backup", [](const fs::path& b) { fs::remove(b); }, false},
    {"backup damaged too", [](const fs::path& b) { writeBytes(b, randomBytes(8192)); }, true},
};

TEST_F(DamagedSave, WithoutASoundBackupANewGameStartsAndBothFilesStay) {
    for (const MissingBackup& backupCase : kMissingBackups) {
        SCOPED_TRACE(backupCase.name);
        startOver();

        playTwoRuns();
        std::string damagedBytes = randomBytes(16384);
        writeBytes(file_, damagedBytes);
        fs::path backup = SqliteStore::backupPath(file_);
        backupCase.apply(backup);
        std::string backupBytes = readBytes(backup);

        auto store = open();
        fs::path aside = keptAside();
        ASSERT_FALSE(aside.empty());
        EXPECT_EQ(readBytes(aside), damagedBytes);
        expectOneNoticeKeeping(aside, "a new game starts");
        // An absent key reads as 0, so neither the 900 of the save nor the 500 of the backup has
        // survived.
        EXPECT_EQ(store->readInt("Dinero"), 0);
        EXPECT_EQ(store->readInt("key1"), 0);

        fs::path backupAside = onlyFileStartingWith(folder_->path(), "save.sqlite.bak.corrupt-");
        EXPECT_EQ(!backupAside.empty(), backupCase.backupKeptAside);
        if (!backupAside.empty()) {
            EXPECT_EQ(readBytes(backupAside), backupBytes);
        }

        store->writeInt("Dinero", 5);
        store.reset();
        EXPECT_EQ(open()->readInt("Dinero"), 5);
        EXPECT_EQ(notices_.size(), 1u);
    }
}

// A crash leaves commits in the write-ahead log; if the save file is damaged as well, that log
// belongs to the damaged file and must go aside with it instead of being replayed onto the backup.
TEST_F(DamagedSave, WriteAheadLogGoesAsideWithTheDamagedFile) {
    TempFolder crashed;
    {
        auto store = open();
        store->writeInt("Dinero", 500);
    }
    {
        auto store = open();
        store->writeInt("Dinero", 900);
        store->endFrame();
        // Copied while the store is still open, as a crash would leave the files: a clean close
        // would normally fold the log into the save file and delete it.
        for (const char* suffix : {"", "-wal", ".bak"})
            fs::copy_file(file_.string() + suffix, crashed.path() / ("save.sqlite" + std::string(suffix)));
    }
    file_ = crashed / "save.sqlite";
    std::string log = readBytes(file_.string() + "-wal");
    // With an empty log the test would prove nothing about where the log goes.
    ASSERT_FALSE(log.empty());
    std::string damagedBytes = randomBytes(16384);
    writeBytes(file_, damagedBytes);

    auto store = open();
    // The committed 900 was in the log, so reading 500 shows that the log was not applied to the
    // restored backup.
    EXPECT_EQ(store->readInt("Dinero"), 500);
    // Searches the crashed folder directly, because keptAside looks in folder_.
    fs::path aside = onlyFileStartingWith(crashed.path(), "save.sqlite.corrupt-");
    ASSERT_FALSE(aside.empty());
    EXPECT_EQ(readBytes(aside), damagedBytes);
    EXPECT_EQ(readBytes(aside.string() + "-wal"), log);
    store.reset();
    EXPECT_EQ(open()->readInt("Dinero"), 500);
    EXPECT_EQ(notices_.size(), 1u);
}

// What a recovery cut short by a crash leaves behind: the damaged file aside, no save file, the backup.
TEST_F(DamagedSave, MissingSaveFileNextToABackupComesBackFromIt) {
    playTwoRuns();
    fs::remove(file_);
    auto store = open();
    EXPECT_EQ(store->readInt("Dinero"), 500);
    ASSERT_EQ(notices_.size(), 1u);
    // The notice is checked by hand here: no damaged file exists in this case, so there is no
    // "kept as" name to expect.
    EXPECT_THAT(notices_[0], HasSubstr("is missing"));
    EXPECT_THAT(notices_[0], HasSubstr("continuing from the backup"));
}

TEST_F(DamagedSave, FileFromANewerGameIsLeftUntouched) {
    playTwoRuns();
    {
        platform::SqliteDb db(file_, SQLITE_OPEN_READWRITE);
        // One above the version 1 used in the damage table; the rest of the file is sound, so the
        // version alone must cause the refusal.
        db.exec("PRAGMA user_version=2");
    }
    std::string bytes = readBytes(file_);
    try {
        open();
        FAIL() << "opened a file of a newer layout";
    } catch (const platform::StoreError& error) {
        EXPECT_THAT(error.what(), HasSubstr(file_.string()));
        EXPECT_THAT(error.what(), HasSubstr("newer citydrive"));
    }
    // A newer save counts as neither damaged nor usable: the open throws, the bytes stay the same
    // and nothing is set aside.
    EXPECT_EQ(readBytes(file_), bytes);
    EXPECT_EQ(countFilesStartingWith(folder_->path(), "save.sqlite.corrupt-"), 0);
}

} // namespace
