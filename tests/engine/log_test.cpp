// The terminal side of the debug log: warnings and errors once each with their repeats counted at
// the end, plain lines only when asked for; the log itself (memory and file) keeps every line.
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
