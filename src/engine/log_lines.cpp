#include "engine/log_lines.h"

#include <algorithm>
#include <cstring>

namespace engine {

static_assert((LogLines::kTextBytes & (LogLines::kTextBytes - 1)) == 0, "the text block wraps by masking");
static_assert(LogLines::kLongestLine <= LogLines::kTextBytes);

LogLines::LogLines() : text_(new char[kTextBytes]), entries_(new Entry[kMostLines]) {}

// A line's text never wraps round the end of the block: one that would not fit before the end
// starts again at the beginning. Positions count every byte passed, so a line is overwritten
// exactly when the writing has gone a whole block past its start.
void LogLines::add(LogLevel level, std::string_view text) {
    const std::size_t length = std::min(text.size(), kLongestLine);
    std::uint64_t start = written_;
    const std::uint64_t offset = start & (kTextBytes - 1);
    if (offset + length > kTextBytes) start += kTextBytes - offset;
    const std::uint64_t end = start + length;
    while (count_ > 0 && (count_ == kMostLines || entry(0).start + kTextBytes < end)) dropOldest();
    std::memcpy(text_.get() + (start & (kTextBytes - 1)), text.data(), length);
    entries_[(first_ + count_) % kMostLines] = {start, static_cast<std::uint32_t>(length), level};
    ++count_;
    written_ = end;
}

void LogLines::clear() {
    first_ = count_ = 0;
    written_ = 0;
}

LogLine LogLines::operator[](std::size_t i) const {
    const Entry& e = entry(i);
    return {e.level, std::string_view(text_.get() + (e.start & (kTextBytes - 1)), e.length)};
}

} // namespace engine
