// Text layout with DejaVu Sans: accents and Spanish marks have glyphs, explicit breaks and word
// wrap make lines, alignment moves the block inside its rectangle, broken UTF-8 is not fatal.
#include <gtest/gtest.h>

#include "backends/gl/ui_draw_font.h"

namespace {

// Lays out short texts with one shared font and checks the line count, the missing glyphs and the
// bounds of the ink. The font is loaded on the first call and kept for the rest of the process.
// Rectangles and bounds are both x, y, width, height, so z and w in the checks are sizes, not
// corners.
ui::Font& font() {
    static ui::Font f(CITYDRIVE_FONT_FILE);
    return f;
}

} // namespace

TEST(FontLayout, SpanishTextsHaveEveryGlyph) {
    const auto l = font().layout("¿Quién ganó? ¡Misión cumplida! Año, güeña, €5", 24, {0, 0, 2000, 100}, "UpperLeft");
    EXPECT_EQ(l.missing, 0);
    EXPECT_EQ(l.lines, 1);
    const auto symbols = font().layout("☃", 24, {0, 0, 200, 100}, "UpperLeft");
    EXPECT_EQ(symbols.missing, 1) << "an unknown character shows as '?', and is counted";
}

TEST(FontLayout, LinesBreakAtNewlinesAndWrapAtTheRectanglesWidth) {
    EXPECT_EQ(font().layout("una\ndos\ntres", 20, {0, 0, 500, 200}, "UpperLeft").lines, 3);
    const auto wrapped = font().layout("palabra palabra palabra palabra", 20, {0, 0, 200, 200}, "UpperLeft");
    EXPECT_GT(wrapped.lines, 1);
    // The half pixel leaves room for rounding.
    EXPECT_LE(wrapped.bounds.z, 200.5f) << "no line is wider than the rectangle";
    // A single word longer than the rectangle stays on its line rather than vanishing.
    const auto long_word = font().layout("Supercalifragilístico", 20, {0, 0, 50, 200}, "UpperLeft");
    EXPECT_EQ(long_word.lines, 1);
    EXPECT_FALSE(long_word.glyphs.empty());
}

TEST(FontLayout, AlignmentPlacesTheBlockInsideItsRectangle) {
    const glm::vec4 box{100, 50, 400, 200};
    struct Case {
        const char* alignment;
        float x, y; // expected centre of the ink, in 0..1 of the rectangle, or −1 to skip
    } cases[] = {
        {"UpperLeft", 0.0f, 0.0f}, {"MiddleCenter", 0.5f, 0.5f}, {"LowerRight", 1.0f, 1.0f}, {"MiddleRight", 1.0f, 0.5f},
    };
    for (const Case& c : cases) {
        const auto l = font().layout("Hola", 30, box, c.alignment);
        const glm::vec4 b = l.bounds;
        EXPECT_GE(b.x, box.x - 1) << c.alignment;
        EXPECT_LE(b.x + b.z, box.x + box.z + 1) << c.alignment;
        EXPECT_GE(b.y, box.y - 1) << c.alignment;
        EXPECT_LE(b.y + b.w, box.y + box.w + 1) << c.alignment;
        const float cx = (b.x + b.z / 2 - box.x) / box.z, cy = (b.y + b.w / 2 - box.y) / box.w;
        // An edge case allows for the ink's own width. Ink 80 wide in the 400 box, flush left, has
        // its centre at 0.1; the tolerance is 0.5 - 0.1 + 0.05 = 0.45, so it passes while a
        // centred block at 0.5 does not. The text must stay short: ink wider than about 55% of the
        // box would fail even when placed correctly.
        EXPECT_NEAR(cx, c.x, c.x == 0.5f ? 0.05f : 0.5f - b.z / box.z / 2 + 0.05f) << c.alignment;
        EXPECT_NEAR(cy, c.y, c.y == 0.5f ? 0.1f : 0.5f - b.w / box.w / 2 + 0.1f) << c.alignment;
    }
}

TEST(FontLayout, BrokenUtf8BecomesReplacementCharacters) {
    EXPECT_EQ(ui::decodeUtf8("a\xC3\xA1"), (std::vector<char32_t>{U'a', U'á'}));
    EXPECT_EQ(ui::decodeUtf8("a\xC3"), (std::vector<char32_t>{U'a', U'\uFFFD'})) << "cut short at the end";
    // The literal is split because b is a hex digit and would be taken into the escape.
    EXPECT_EQ(ui::decodeUtf8("\xFF" "b"), (std::vector<char32_t>{U'\uFFFD', U'b'}));
    // E2 opens a three-byte sequence that c interrupts. Each of the two stranded bytes gives its
    // own replacement, and c itself is kept.
    EXPECT_EQ(ui::decodeUtf8("\xE2\x82" "c"), (std::vector<char32_t>{U'\uFFFD', U'\uFFFD', U'c'}));
}

TEST(FontLayout, AFittingSizeBringsLongTextIntoItsRectangleAndLeavesShortTextAlone) {
    const glm::vec4 box{0, 0, 1100, 120};
    const std::string longText = "Grab the camera at the studio, then race to the stadium for the match";
    struct Case {
        std::string text;
        int asked;
        bool shrinks;
    } cases[] = {{longText, 80, true}, {"+400", 80, false}, {"Failed mision", 100, false}, {longText, 30, false}};
    for (const Case& c : cases) {
        const int px = font().fittingSize(c.text, c.asked, box);
        if (c.shrinks) EXPECT_LT(px, c.asked) << c.text;
        else EXPECT_EQ(px, c.asked) << c.text;
        // Laid out again at the size returned, so the answer is checked against real wrapping.
        const auto l = font().layout(c.text, px, box, "MiddleCenter");
        EXPECT_LE(l.lines * font().lineHeight(px), box.w + 0.5f) << c.text << " at " << px;
        EXPECT_LE(l.bounds.z, box.z + 0.5f) << c.text << " at " << px;
    }
    // Nothing fits a tiny rectangle: the minimum, not less.
    EXPECT_EQ(font().fittingSize(longText, 40, {0, 0, 20, 5}, 10), 10);
}
