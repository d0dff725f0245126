// The rules every preference store follows for keys and values, checked on both stores.
#include "platform/memory_store.h"
#include "platform/sqlite_store.h"
#include "platform/temp_folder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

namespace {

using testing_support::TempFolder;

// Takes the folder only to match SqliteFactory, so the fixture can build either store with the
// same call.
struct MemoryFactory {
    std::unique_ptr<engine::PreferenceStore> make(TempFolder&) { return std::make_unique<platform::MemoryStore>(); }
};
struct SqliteFactory {
    std::unique_ptr<engine::PreferenceStore> make(TempFolder& folder) {
        return std::make_unique<platform::SqliteStore>(folder / "save.sqlite", [](const std::string&) {});
    }
};

// Each test below runs once per factory on a new store, and sees it only through
// engine::PreferenceStore. Members are reached through this-> because the base class depends on
// the template parameter.
template <typename Factory>
class StoreValues : public ::testing::Test {
protected:
    TempFolder folder_;
    // Declared after folder_, so the store is destroyed, and its file closed, before the folder is
    // removed.
    std::unique_ptr<engine::PreferenceStore> store_ = Factory{}.make(folder_);
};

using Stores = ::testing::Types<MemoryFactory, SqliteFactory>;
TYPED_TEST_SUITE(StoreValues, Stores);

TYPED_TEST(StoreValues, KeysNeverWrittenReadZero) {
    EXPECT_EQ(this->store_->readInt("Dinero"), 0);
    EXPECT_EQ(this->store_->readFloat("DifficultyIncrease"), 0.0f);
}

TYPED_TEST(StoreValues, KeysAreCaseSensitive) {
    this->store_->writeInt("Dinero", 1);
    this->store_->writeInt("dinero", 2);
    EXPECT_EQ(this->store_->readInt("Dinero"), 1);
    EXPECT_EQ(this->store_->readInt("dinero"), 2);
    // A third spelling, never written, must not find either of the other two.
    EXPECT_EQ(this->store_->readInt("DINERO"), 0);
}

TYPED_TEST(StoreValues, LaterWriteReplacesEarlierOneAcrossFrames) {
    this->store_->writeInt("Coche", 0);
    this->store_->endFrame();
    // Read once while the write is pending and once after the commit: both must give -1, not the 0
    // committed in the earlier frame.
    this->store_->writeInt("Coche", -1);
    EXPECT_EQ(this->store_->readInt("Coche"), -1);
    this->store_->endFrame();
    EXPECT_EQ(this->store_->readInt("Coche"), -1);
}

// A key holds one type: the other type reads as never written, and writing it replaces the value.
TYPED_TEST(StoreValues, ReadingTheOtherTypeGivesZero) {
    this->store_->writeFloat("DifficultyIncrease", 2.5f);
    this->store_->writeInt("Dinero", 7);
    EXPECT_EQ(this->store_->readInt("DifficultyIncrease"), 0);
    EXPECT_EQ(this->store_->readFloat("Dinero"), 0.0f);

    // After the float 2.5 is replaced by the integer 3, the float must be gone, not kept beside it
    // under the same key.
    this->store_->writeInt("DifficultyIncrease", 3);
    EXPECT_EQ(this->store_->readInt("DifficultyIncrease"), 3);
    EXPECT_EQ(this->store_->readFloat("DifficultyIncrease"), 0.0f);
}

TEST(MemoryStore, CountsFlushesAndTracksUncommittedWrites) {
    platform::MemoryStore store;
    store.writeInt("Int3", 1);
    EXPECT_TRUE(store.contains("Int3"));
    EXPECT_FALSE(store.contains("Int4"));
    EXPECT_TRUE(store.hasUncommittedWrites());
    store.endFrame();
    EXPECT_FALSE(store.hasUncommittedWrites());
    // Ending a frame commits the writes but does not count as a flush.
    EXPECT_EQ(store.flushCount(), 0);
    store.flush();
    EXPECT_EQ(store.flushCount(), 1);
}

} // namespace
