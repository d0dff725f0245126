// The one reader of files the game did not write: a plain file within its budget is read whole;
// anything else is named by its kind at once, without blocking.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "engine/plain_file.h"
#include "platform/temp_folder.h"

namespace fs = std::filesystem;

TEST(PlainFile, OnlyAPlainFileWithinItsBudgetIsReadAndEveryOtherKindIsNamed) {
    testing_support::TempFolder t;
    testing_support::writeBytes(t / "plain.json", "{\"a\": 1}");
    ASSERT_EQ(::mkfifo((t / "pipe.json").c_str(), 0666), 0); // opened to read, it would wait for a writer
    fs::create_directory(t / "folder.json");
    struct Case {
        fs::path file;
        std::uintmax_t budget;
        const char* problem;
        bool missing;
    } cases[] = {
        {t / "plain.json", 8, "", false},
        {t / "plain.json", 7, "is 8 bytes, over the budget of 7 bytes for such a file", false},
        {t / "pipe.json", 100, "is a named pipe, not a plain file", false},
        {"/dev/zero", 100, "is a device, not a plain file", false},
        {t / "folder.json", 100, "is a folder, not a plain file", false},
        {t / "none.json", 100, "does not exist", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.string());
        const engine::FileBytes read = engine::readPlainFile(c.file, c.budget);
        EXPECT_EQ(read.problem, c.problem);
        EXPECT_EQ(read.missing, c.missing);
        EXPECT_EQ(read.bytes, *c.problem ? "" : "{\"a\": 1}");
    }
}
