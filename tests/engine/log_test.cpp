// The debug log: the terminal gets warnings and errors once each with their repeats counted at the
// end, plain lines only when asked for; the log itself (memory and file) keeps every line, its last
// lines oldest first, and a full log reuses the oldest line's place.
#include <gtest/gtest.h>

#include <string>

#include "engine/log.h"

using engine::Log;

TEST(LogTerminal, WarningsAndErrorsShowOnceWithTheirRepeatsCountedAndDebugLinesStayInTheLog) {
    Log log;
    testing::internal::CaptureStderr();
    for (int i = 0; i < 300; ++i) log.info("¿Volvemos?");
    log.warning("no sound device");
    log.warning("no sound device");
    log.warning("no sound device");
    log.error("save failed");
    log.record(Log::Level::Error, "shown by the caller already");
    log.reportRepeats();
    log.reportRepeats(); // counted once
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err,
              "warning: no sound device\n"
              "error: save failed\n"
              "warning: no sound device (repeated 2 more times)\n");
    EXPECT_EQ(log.count("¿Volvemos?"), 300u) << "the log keeps every line";
    EXPECT_EQ(log.count("no sound device"), 3u);
    EXPECT_TRUE(log.contains("shown by the caller already"));
}

TEST(LogTerminal, VerboseShowsEveryDebugLineAndNoEchoShowsNothing) {
    {
        Log log;
        log.setEchoInfo(true);
        testing::internal::CaptureStderr();
        log.info("Start");
        log.info("Start");
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "Start\nStart\n");
    }
    Log quiet;
    quiet.setEcho(false);
    testing::internal::CaptureStderr();
    quiet.warning("w");
    quiet.warning("w");
    quiet.reportRepeats();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(Log, AFullLogDropsItsOldestLinesAndKeepsTheOrder) {
    engine::Log log;
    log.setEcho(false);
    const std::size_t most = engine::Log::kKeptLines;
    for (std::size_t i = 0; i < most + 3; ++i) {
        if (i % 2 == 0) log.info("line " + std::to_string(i));
        else log.warning("a much longer line than fits in place, number " + std::to_string(i));
    }
    const auto& lines = log.lines();
    ASSERT_EQ(lines.size(), most);
    EXPECT_EQ(lines.front().text, "a much longer line than fits in place, number 3");
    EXPECT_EQ(lines.front().level, engine::Log::Level::Warning);
    EXPECT_EQ(lines[1].text, "line 4");
    EXPECT_EQ(lines.back().text, "line " + std::to_string(most + 2));
    std::size_t n = 3, outOfOrder = 0;
    for (const auto& line : lines) {
        if (line.text.find(" " + std::to_string(n)) == std::string::npos) ++outOfOrder;
        ++n;
    }
    EXPECT_EQ(outOfOrder, 0u);
    EXPECT_TRUE(log.contains("number 5"));
    EXPECT_EQ(log.count("a much longer line than fits in place, number 1"), 0u) << "dropped";
    EXPECT_EQ(log.count("line 2"), 0u);
    log.clear();
    EXPECT_TRUE(log.lines().empty());
    log.info("after");
    EXPECT_EQ(log.lines().front().text, "after");
}
