// The debug log: the terminal gets warnings and errors once each with their repeats counted at the
// end, plain lines only when asked for; the log itself (memory and file) keeps every line, its last
// lines oldest first, a full log reuses the oldest line's place, and writing never allocates.
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>

#include "harness/heap_count.h"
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

// Lines are kept in one block of text: long lines wrap round it, the oldest go once their text is
// written over, and no line is ever cut or mixed with another.
TEST(Log, LongLinesWrapRoundTheTextBlockAndTheNewestAreKeptWhole) {
    engine::LogLines lines;
    const std::size_t lineBytes = engine::LogLines::kTextBytes / 10 + 7; // never divides the block
    for (int i = 0; i < 35; ++i) lines.add(engine::LogLevel::Info, std::to_string(i) + std::string(lineBytes, 'a' + i % 26));
    // Nine lines fit in the block; the unused end before a wrap may cost one.
    ASSERT_GE(lines.size(), 8u);
    ASSERT_LE(lines.size(), 9u);
    for (std::size_t k = 0; k < lines.size(); ++k) {
        const int n = 35 - static_cast<int>(lines.size()) + static_cast<int>(k);
        EXPECT_EQ(lines[k].text, std::to_string(n) + std::string(lineBytes, 'a' + n % 26)) << k;
    }
    lines.add(engine::LogLevel::Warning, "");
    lines.add(engine::LogLevel::Error, "short");
    EXPECT_EQ(lines.back().text, "short");
    EXPECT_EQ(lines[lines.size() - 2].text, "");
    EXPECT_EQ(lines[lines.size() - 2].level, engine::LogLevel::Warning);
}

TEST(Log, ALineLongerThanTheLongestKeepsItsBeginning) {
    engine::LogLines lines;
    std::string huge(engine::LogLines::kLongestLine + 100, 'x');
    huge.replace(0, 5, "start");
    lines.add(engine::LogLevel::Error, huge);
    lines.add(engine::LogLevel::Info, "next");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines.front().text.size(), engine::LogLines::kLongestLine);
    EXPECT_EQ(lines.front().text.substr(0, 5), "start");
    EXPECT_EQ(lines.back().text, "next");
}

// The game logs while it drives (a car against the barrier, a reversal): neither a new line of
// any length nor a repeated warning may allocate.
TEST(Log, WritingLinesAndRepeatedWarningsAllocatesNothing) {
    if (!app::heapCountAvailable()) GTEST_SKIP() << "no heap count in this build";
    Log log;
    testing::internal::CaptureStderr();
    log.warning("speed zone '/Zona' has no MaxSpeedLimiter: top speed of '/IA1' left unchanged");
    const std::string line = "Vamos allá, marcha atrás, a line longer than any short string";
    const std::uint64_t before = app::heapAllocations();
    for (int i = 0; i < 5000; ++i) {
        log.info(line);
        log.warning("speed zone '/Zona' has no MaxSpeedLimiter: top speed of '/IA1' left unchanged");
    }
    const std::uint64_t made = app::heapAllocations() - before;
    log.reportRepeats();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(made, 0u);
    EXPECT_EQ(log.count(line), 5000u);
    EXPECT_NE(err.find("left unchanged (repeated 5000 more times)"), std::string::npos) << err;
}

// Warnings that share a hash bucket, and more of them than the table first holds, are still told
// apart: each shows once, and each repeat is counted against its own line.
TEST(LogTerminal, ManyDifferentWarningsAreEachShownOnceAndTheirRepeatsCountedApart) {
    Log log;
    testing::internal::CaptureStderr();
    for (int round = 0; round < 3; ++round)
        for (int i = 0; i < 3000; ++i) log.warning("w" + std::to_string(i));
    log.error("w7"); // another level is another line
    log.reportRepeats();
    const std::string err = testing::internal::GetCapturedStderr();
    std::size_t shown = 0, repeated = 0;
    std::istringstream in(err);
    for (std::string l; std::getline(in, l);) {
        if (l.find("(repeated 2 more times)") != std::string::npos) ++repeated;
        else ++shown;
    }
    EXPECT_EQ(shown, 3001u);
    EXPECT_EQ(repeated, 3000u);
    EXPECT_NE(err.find("\nerror: w7\n"), std::string::npos);
    EXPECT_NE(err.find("warning: w2999 (repeated 2 more times)\n"), std::string::npos);
}
