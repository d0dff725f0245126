// The log keeps its last lines, oldest first, and a full log reuses the oldest line's place.
#include <gtest/gtest.h>

#include <string>

#include "engine/log.h"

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
