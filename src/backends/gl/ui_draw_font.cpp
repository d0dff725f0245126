/*
 * Turns a font file into glyph atlases and places a text's glyphs as pixel quads. Font reads the
 * file once and keeps its bytes; atlas() bakes a coverage image the first time a size is asked for
 * and reuses it afterwards. layout() decodes the UTF-8, breaks it into lines, then walks each line
 * with the baked metrics to emit quads. fittingSize() runs layout() at shrinking sizes until the
 * result fits.
 */
#include "backends/gl/ui_draw_font.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <stdexcept>

#define STB_TRUETYPE_IMPLEMENTATION
#define STB_RECT_PACK_IMPLEMENTATION
#include <stb_rect_pack.h>
#include <stb_truetype.h>

#include "engine/content_file.h"
#include "engine/plain_file.h"

namespace ui {
namespace {

struct Range {
    int first, count;
};
// Codepoints baked into each atlas, as first and count: {160, 224} covers 160 to 383.
// Packed::ranges holds one table per entry in this same order, and layout() indexes both with one
// i. The ranges must keep '?', which stands in for codepoints outside them.
constexpr Range kRanges[] = {{32, 95}, {160, 224}, {0x2010, 0x18}, {0x20AC, 1}, {0x25A0, 0x30}};

} // namespace

struct Font::Atlas::Packed {
    std::vector<std::vector<stbtt_packedchar>> ranges;
};

struct Font::Impl {
    // info points into these bytes, so they must stay in place and unchanged for as long as the
    // font is used.
    std::vector<unsigned char> data;
    stbtt_fontinfo info{};
};

std::vector<char32_t> decodeUtf8(std::string_view s) {
    std::vector<char32_t> out;
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        // The lead byte's high bits give the number of continuation bytes; a stray continuation
        // byte gives -1. U+00F1 arrives as C3 B1: C3 >> 5 is 6, so extra is 1, and (3 << 6) | 0x31
        // is 0xF1.
        int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        if (extra < 0 || i + extra >= s.size() + (extra == 0 ? 1 : 0)) {
            out.push_back(U'\uFFFD'); // a broken byte, not the end of the text
            ++i;
            continue;
        }
        char32_t cp = extra == 0 ? c : c & (0x3F >> extra);
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            const auto b = static_cast<unsigned char>(s[i + k]);
            if ((b & 0xC0) != 0x80) ok = false;
            cp = (cp << 6) | (b & 0x3F);
        }
        out.push_back(ok ? cp : U'\uFFFD');
        // After a bad sequence only the lead byte is skipped, so a plain character taken for a
        // continuation byte is read again as itself.
        i += ok ? extra + 1 : 1;
    }
    return out;
}

Font::Font(const std::string& path) : impl_(std::make_unique<Impl>()) {
    const engine::FileBytes file = engine::readPlainFile(path, engine::kMaxModelFileBytes);
    if (!file.problem.empty()) throw std::runtime_error("font " + path + ": " + file.problem);
    impl_->data.assign(file.bytes.begin(), file.bytes.end());
    if (impl_->data.empty()) throw std::runtime_error("font " + path + ": is empty");
    if (!stbtt_InitFont(&impl_->info, impl_->data.data(), stbtt_GetFontOffsetForIndex(impl_->data.data(), 0)))
        throw std::runtime_error("font " + path + ": not a TrueType font");
}

Font::~Font() = default;

int Font::fittingSize(std::string_view utf8, int px, glm::vec4 box, int minimum) {
    // Each pass takes off a twelfth, at least 1: 48 goes to 44, 41, 38. The minimum is returned
    // without being tried, and a px already at or below it comes back unchanged.
    while (px > minimum) {
        const TextLayout l = layout(utf8, px, box, "UpperLeft");
        if (l.lines * lineHeight(px) <= box.w + 0.5f && l.bounds.z <= box.z + 0.5f) break;
        px = std::max(minimum, px - std::max(1, px / 12));
    }
    return px;
}

float Font::lineHeight(int px) const {
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&impl_->info, &ascent, &descent, &gap);
    return (ascent - descent + gap) * stbtt_ScaleForPixelHeight(&impl_->info, float(px));
}

const Font::Atlas& Font::atlas(int px) {
    auto it = atlases_.find(px);
    if (it != atlases_.end()) return it->second;
    Atlas a;
    a.pixelSize = px;
    a.coverage.assign(kAtlasSize * kAtlasSize, 0);
    a.packed = std::make_shared<Atlas::Packed>();
    stbtt_pack_context pc;
    stbtt_PackBegin(&pc, a.coverage.data(), kAtlasSize, kAtlasSize, 0, 1, nullptr);
    stbtt_PackSetOversampling(&pc, px < 24 ? 2 : 1, 1);
    for (const Range& r : kRanges) {
        a.packed->ranges.emplace_back(r.count);
        stbtt_PackFontRange(&pc, impl_->data.data(), 0, float(px), r.first, r.count, a.packed->ranges.back().data());
    }
    stbtt_PackEnd(&pc);
    // Map nodes do not move, so a returned reference stays valid when other sizes are added.
    return atlases_.emplace(px, std::move(a)).first->second;
}

TextLayout Font::layout(std::string_view utf8, int px, glm::vec4 box, std::string_view alignment) {
    TextLayout out;
    px = std::clamp(px, 4, 200);
    const Atlas& a = atlas(px);
    auto find = [&](char32_t cp) -> const stbtt_packedchar* {
        for (std::size_t i = 0; i < std::size(kRanges); ++i) {
            const Range& r = kRanges[i];
            if (cp >= char32_t(r.first) && cp < char32_t(r.first + r.count)) return &a.packed->ranges[i][cp - r.first];
        }
        return nullptr;
    };
    const stbtt_packedchar* fallback = find(U'?');
    auto advance = [&](char32_t cp) {
        const auto* g = find(cp);
        return (g ? g : fallback)->xadvance;
    };

    // Lines: explicit breaks, then words wrapped at the box's width.
    std::vector<std::vector<char32_t>> lines(1);
    float width = 0.0f;
    const auto text = decodeUtf8(utf8);
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] == U'\n') {
            lines.emplace_back();
            width = 0.0f;
            ++i;
            continue;
        }
        // A word carries the space before it: "go left" is measured as "go" and " left".
        std::size_t end = i;
        float word = 0.0f;
        while (end < text.size() && text[end] != U'\n' && (end == i || text[end] != U' ')) word += advance(text[end++]);
        // A word wider than the box still goes on an empty line, without being split. With box.z
        // 100, 80 used and a word 30 wide, 110 exceeds 100.5 and a new line starts.
        if (!lines.back().empty() && width + word > box.z + 0.5f) {
            lines.emplace_back();
            width = 0.0f;
            if (text[i] == U' ') { // the space at a wrap is not drawn
                word -= advance(U' ');
                ++i;
            }
        }
        lines.back().insert(lines.back().end(), text.begin() + long(i), text.begin() + long(end));
        width += word;
        i = end;
    }
    out.lines = static_cast<int>(lines.size());

    const float lh = lineHeight(px);
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&impl_->info, &ascent, &descent, &gap);
    const float baseline = ascent * stbtt_ScaleForPixelHeight(&impl_->info, float(px));
    const float blockH = lh * out.lines;
    float y = box.y;
    // box.w is the rectangle's height: with y 100, height 60 and two lines of 20, the block starts
    // at 110. A block taller than the box sticks out equally above and below.
    if (alignment.starts_with("Middle")) y = box.y + (box.w - blockH) * 0.5f;
    else if (alignment.starts_with("Lower")) y = box.y + box.w - blockH;
    const bool right = alignment.ends_with("Right"), centre = alignment.ends_with("Center");

    glm::vec2 lo{1e9f}, hi{-1e9f};
    for (const auto& line : lines) {
        float w = 0.0f;
        for (char32_t cp : line) w += advance(cp);
        float x = box.x;
        if (right) x = box.x + box.z - w;
        else if (centre) x = box.x + (box.z - w) * 0.5f;
        x = std::round(x);
        const float by = std::round(y + baseline);
        for (char32_t cp : line) {
            const stbtt_packedchar* g = find(cp);
            if (!g) {
                ++out.missing;
                g = fallback;
            }
            float gx = x, gy = by;
            stbtt_aligned_quad q;
            stbtt_GetPackedQuad(reinterpret_cast<const stbtt_packedchar*>(g), kAtlasSize, kAtlasSize, 0, &gx, &gy, &q,
                                0);
            if (q.x1 > q.x0) {
                out.glyphs.push_back({{q.x0, q.y0, q.x1 - q.x0, q.y1 - q.y0}, {q.s0, q.t0, q.s1, q.t1}});
                lo = glm::min(lo, glm::vec2(q.x0, q.y0));
                hi = glm::max(hi, glm::vec2(q.x1, q.y1));
            }
            x += g->xadvance;
        }
        y += lh;
    }
    // Text without ink keeps zero bounds instead of the inverted start values of lo and hi.
    if (!out.glyphs.empty()) out.bounds = {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
    return out;
}

} // namespace ui
