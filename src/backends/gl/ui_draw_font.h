// Text for the UI: DejaVu Sans through stb_truetype, baked into one glyph atlas per pixel size
// (Latin-1 and Latin Extended-A, so the Spanish texts' accents and ¿¡ are there), and the
// layout of a label's text in its rectangle: UTF-8, line breaks, word wrap, alignment.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

namespace ui {

struct GlyphQuad {
    glm::vec4 box; // x, y, w, h in pixels
    glm::vec4 uv;  // top-left u, v, bottom-right u, v
};

struct TextLayout {
    std::vector<GlyphQuad> glyphs;
    int lines = 0;
    int missing = 0;     // codepoints the font has no glyph for (drawn as '?')
    glm::vec4 bounds{0}; // the ink's extent, x, y, w, h
};

class Font {
public:
    static constexpr int kAtlasSize = 1024;
    struct Atlas {
        int pixelSize = 0;
        std::vector<unsigned char> coverage; // kAtlasSize², one byte per pixel
        struct Packed;
        std::shared_ptr<Packed> packed;
    };

    // Throws std::runtime_error naming the file when it cannot be read or is not a font.
    explicit Font(const std::string& path);
    ~Font();

    // Alignment as the labels name it: "UpperLeft" … "LowerRight".
    TextLayout layout(std::string_view utf8, int pixelSize, glm::vec4 box, std::string_view alignment);
    // The largest size up to pixelSize (not below minimum) at which the text's lines fit the
    // rectangle in height and in width.
    int fittingSize(std::string_view utf8, int pixelSize, glm::vec4 box, int minimum = 10);
    const Atlas& atlas(int pixelSize);
    float lineHeight(int pixelSize) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::map<int, Atlas> atlases_;
};

std::vector<char32_t> decodeUtf8(std::string_view text);

} // namespace ui
