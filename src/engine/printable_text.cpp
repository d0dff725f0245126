/*
 * Copies text byte by byte, spelling control bytes in hex: an escape byte becomes the four
 * characters \x1b.
 */
#include "engine/printable_text.h"

#include <fmt/format.h>

namespace engine {

std::string printable(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        // Tested as unsigned, since UTF-8 bytes from 0x80 up could be negative as char and pass
        // for control bytes.
        if ((b < 0x20 && c != '\n' && c != '\t') || b == 0x7f) out += fmt::format("\\x{:02x}", b);
        else out += c;
    }
    return out;
}

} // namespace engine
