/*
 * Works out a clip's length by walking container headers. clipSeconds picks a reader from the
 * first four bytes, and that reader opens the file again for itself. The WAV reader steps from
 * chunk to chunk until it meets the data; the Ogg reader takes the rate from the first page, then
 * searches the file's tail backwards for the last page with the same serial and divides its
 * position by that rate. Failures come back as an empty result, with a phrase in *why where the
 * function takes one and the caller gave it.
 */
#include "engine/clip_length.h"

#include <algorithm>
#include <cstdint>
#include <fmt/format.h>
#include <fstream>
#include <string_view>

namespace engine {

namespace {

namespace fs = std::filesystem;

// Little-endian, whatever the machine's own order. The first three bytes fit an int after their
// shift; the top one is widened first, since 0x80 << 24 would not.
std::uint32_t le32(const unsigned char* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

std::int64_t le64(const unsigned char* p) {
    return static_cast<std::int64_t>(le32(p) | (static_cast<std::uint64_t>(le32(p + 4)) << 32));
}

const unsigned char* bytesOf(std::string_view s) { return reinterpret_cast<const unsigned char*>(s.data()); }

// An Ogg page's header: 27 bytes, then one byte per segment of its body.
struct OggPage {
    static constexpr std::size_t kFixedHeader = 27;
    static constexpr std::uint8_t kEndOfStream = 4;
    std::uint8_t flags = 0;
    std::int64_t granule = 0;
    std::uint32_t serial = 0;
    std::size_t headerSize = 0, bodySize = 0;
    std::size_t size() const { return headerSize + bodySize; }
};

// The page whose header starts at data[at]; none when there is none there or its header is cut off.
std::optional<OggPage> pageAt(std::string_view data, std::size_t at) {
    if (data.size() < at + OggPage::kFixedHeader || data.substr(at, 4) != "OggS" || data[at + 4] != 0)
        return std::nullopt;
    const unsigned char* p = bytesOf(data) + at;
    OggPage page;
    page.flags = p[5];
    page.granule = le64(p + 6);
    page.serial = le32(p + 14);
    const std::size_t segments = p[26];
    // The segment table's length is known only now, so the bounds are checked again. The body may
    // still lie beyond data; callers compare size() for that.
    if (data.size() < at + OggPage::kFixedHeader + segments) return std::nullopt;
    page.headerSize = OggPage::kFixedHeader + segments;
    for (std::size_t i = 0; i < segments; ++i) page.bodySize += p[OggPage::kFixedHeader + i];
    return page;
}

std::string readRange(std::ifstream& in, std::uint64_t from, std::size_t count) {
    std::string out(count, '\0');
    in.seekg(static_cast<std::streamoff>(from));
    in.read(out.data(), static_cast<std::streamsize>(count));
    out.resize(static_cast<std::size_t>(std::max<std::streamsize>(0, in.gcount())));
    // A short read leaves the fail bit set, and the next seek on the same stream would then do
    // nothing.
    in.clear();
    return out;
}

std::optional<float> failed(std::string* why, std::string message) {
    if (why) *why = std::move(message);
    return std::nullopt;
}

} // namespace

std::optional<float> clipSeconds(const fs::path& file, std::string* why) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return failed(why, "it cannot be opened");
    char magic[4] = {};
    in.read(magic, 4);
    const std::string_view tag(magic, static_cast<std::size_t>(in.gcount()));
    if (tag == "OggS") return oggSeconds(file, why);
    if (tag == "RIFF") {
        if (auto seconds = wavSeconds(file)) return seconds;
        return failed(why, "its WAV header is damaged or cut off (no PCM format and data chunk)");
    }
    return failed(why, "it is neither a WAV nor an Ogg Vorbis file");
}

std::optional<float> wavSeconds(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    auto u32 = [&](std::uint32_t& v) {
        unsigned char b[4];
        if (!in.read(reinterpret_cast<char*>(b), 4)) return false;
        v = le32(b);
        return true;
    };
    char tag[4];
    std::uint32_t size = 0;
    if (!in.read(tag, 4) || std::string_view(tag, 4) != "RIFF" || !u32(size) || !in.read(tag, 4) ||
        std::string_view(tag, 4) != "WAVE")
        return std::nullopt;
    std::uint32_t byteRate = 0;
    // At most 64 chunks are walked, which bounds the work on a file full of tiny ones.
    for (int chunks = 0; chunks < 64 && in.read(tag, 4) && u32(size); ++chunks) {
        const std::string_view id(tag, 4);
        if (id == "fmt " && size >= 16) {
            std::uint32_t formatAndChannels = 0, sampleRate = 0;
            if (!u32(formatAndChannels) || !u32(sampleRate) || !u32(byteRate)) return std::nullopt;
            // Twelve bytes of the chunk are read already, and chunks are padded to an even length:
            // size 16 skips 4, size 17 skips 6. The size >= 16 test keeps the subtraction from
            // wrapping.
            in.seekg(size - 12 + (size & 1), std::ios::cur);
        } else if (id == "data") {
            // No rate yet means the data came before a usable format chunk, so there is nothing to
            // divide by.
            if (byteRate == 0) return std::nullopt;
            return static_cast<float>(static_cast<double>(size) / byteRate);
        } else {
            in.seekg(size + (size & 1), std::ios::cur);
        }
    }
    return std::nullopt;
}

std::optional<float> oggSeconds(const fs::path& file, std::string* why) {
    std::error_code ec;
    const std::uint64_t size = fs::file_size(file, ec);
    if (ec) return failed(why, fmt::format("it cannot be read ({})", ec.message()));
    std::ifstream in(file, std::ios::binary);
    if (!in) return failed(why, "it cannot be opened");

    // The first page holds the identification header: the channels and the rate.
    const std::string head = readRange(in, 0, static_cast<std::size_t>(std::min<std::uint64_t>(size, 4096)));
    const std::optional<OggPage> first = pageAt(head, 0);
    if (!first)
        return failed(why, head.compare(0, 4, "OggS") == 0 ? "its first Ogg page is cut off"
                                                           : "it is not an Ogg file (it does not start with a page)");
    if (head.size() < first->size()) return failed(why, "its first Ogg page is cut off");
    const std::string_view packet = std::string_view(head).substr(first->headerSize, first->bodySize);
    // The length test also covers the reads at bytes 11 to 15 below.
    if (packet.size() < 30 || packet.substr(0, 7) != std::string_view("\x01vorbis", 7))
        return failed(why, "its first Ogg page holds no Vorbis identification header");
    const unsigned channels = bytesOf(packet)[11];
    const std::uint32_t rate = le32(bytesOf(packet) + 12);
    if (channels == 0 || rate == 0)
        return failed(why, fmt::format("its Vorbis header gives {} channels at {} Hz", channels, rate));

    // The last page of the same stream, in the file's tail (a page is at most 65307 bytes): its
    // granule position is the number of frames in the stream. "OggS" inside the audio data is
    // no page of this stream, so a candidate must carry the first page's serial.
    const std::size_t tailSize = static_cast<std::size_t>(std::min<std::uint64_t>(size, 65536 + 4096));
    // Turns a position in the tail into one in the file: a file of 100000 bytes has its tail start
    // at 30368, a file no longer than the tail at 0.
    const std::uint64_t tailStart = size - tailSize;
    const std::string tail = readRange(in, tailStart, tailSize);
    std::optional<OggPage> last;
    std::size_t at = tail.rfind("OggS");
    // Steps back one match at a time. At 0 the search has to stop by hand: at - 1 would wrap round
    // to npos and start again from the end.
    for (; at != std::string::npos; at = at == 0 ? std::string::npos : tail.rfind("OggS", at - 1)) {
        last = pageAt(tail, at);
        if (last && last->serial == first->serial) break;
        // Drops a page of another stream, so that running out of candidates leaves last empty.
        last.reset();
    }
    if (!last) return failed(why, "it is cut off: no whole Ogg page header near its end");
    const std::uint64_t end = tailStart + at + last->size();
    if (end > size)
        return failed(why, fmt::format("it is cut off: its last page, at byte {}, runs {} bytes past the end of the "
                                       "file",
                                       tailStart + at, end - size));
    if (!(last->flags & OggPage::kEndOfStream))
        return failed(why, "it is cut off: its last page does not end the stream");
    if (last->granule < 0) return failed(why, "its last page gives no position");
    // 441000 frames at 44100 Hz give 10 s. The division is done in double because a float counts
    // exactly only up to 16777216 frames, about 380 s at that rate.
    return static_cast<float>(static_cast<double>(last->granule) / rate);
}

} // namespace engine
