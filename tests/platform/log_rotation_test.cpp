// The logs of the three previous runs are kept, each shifted one place before a new run.
#include "platform/log_rotation.h"
#include "platform/temp_folder.h"

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using testing_support::readBytes;
using testing_support::TempFolder;
using testing_support::writeBytes;

TEST(LogRotation, ShiftsEachLogAndDropsTheOldest) {
    TempFolder folder;
    fs::path log = folder / "citydrive.log";
    writeBytes(log, "run 4");
    writeBytes(folder / "citydrive.log.1", "run 3");
    writeBytes(folder / "citydrive.log.2", "run 2");
    writeBytes(folder / "citydrive.log.3", "run 1");

    EXPECT_EQ(platform::rotateLogs(log), "");

    EXPECT_FALSE(fs::exists(log));
    EXPECT_EQ(readBytes(folder / "citydrive.log.1"), "run 4");
    EXPECT_EQ(readBytes(folder / "citydrive.log.2"), "run 3");
    EXPECT_EQ(readBytes(folder / "citydrive.log.3"), "run 2");
    EXPECT_FALSE(fs::exists(folder / "citydrive.log.4"));
}

// Gaps in the history (the first runs, a deleted file) shift what there is and invent nothing.
TEST(LogRotation, FillsTheHistoryFromTheFront) {
    TempFolder folder;
    fs::path log = folder / "citydrive.log";
    EXPECT_EQ(platform::rotateLogs(log), "");
    EXPECT_TRUE(fs::is_empty(folder.path()));

    writeBytes(log, "first");
    writeBytes(folder / "citydrive.log.2", "older");
    EXPECT_EQ(platform::rotateLogs(log), "");
    EXPECT_EQ(readBytes(folder / "citydrive.log.1"), "first");
    EXPECT_FALSE(fs::exists(folder / "citydrive.log.2"));
    EXPECT_EQ(readBytes(folder / "citydrive.log.3"), "older");
}

// A log that cannot move on stops the rotation: nothing is renamed over it.
TEST(LogRotation, StopsAndSaysSoWhenALogCannotBeShifted) {
    TempFolder folder;
    fs::path log = folder / "citydrive.log";
    writeBytes(log, "run 3");
    writeBytes(folder / "citydrive.log.1", "run 2");
    writeBytes(folder / "citydrive.log.2", "run 1");
    fs::create_directories(folder / "citydrive.log.3" / "in the way");

    std::string problem = platform::rotateLogs(log);

    EXPECT_NE(problem.find("citydrive.log.2"), std::string::npos) << problem;
    EXPECT_EQ(readBytes(log), "run 3");
    EXPECT_EQ(readBytes(folder / "citydrive.log.1"), "run 2");
    EXPECT_EQ(readBytes(folder / "citydrive.log.2"), "run 1");
}

} // namespace
