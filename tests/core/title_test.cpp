// The block-letter title: glyph choice, the three built-in fonts and the title box layout.
#include <gtest/gtest.h>

#include "core_fixture.h"

namespace menucore::test {
namespace {

using pc::make_cell;

using Glyph = std::array<Byte, 9>;

// A font stores its glyphs one after another, nine bytes each, as three rows of three cells. Glyph
// 12, for example, starts at byte 108.
Glyph glyph_of(const TitleFont& font, int g) {
    Glyph glyph{};
    std::copy_n(font.begin() + 9 * g, 9, glyph.begin());
    return glyph;
}

// Both cases of a letter share one glyph, and so do '-' and '='. Characters without a glyph of
// their own use the blank 26. 0xC1 is 'A' with the high bit set and must give the blank too, so
// that bit may not be masked off.
TEST(TitleGlyphs, CharacterToGlyph) {
    struct Case {
        Byte ch;
        int glyph;
    } cases[] = {
        {'A', 0},   {'Z', 25}, {'a', 0},  {'z', 25},  {'M', 12}, {'m', 12},  {'?', 27},
        {'!', 28},  {'-', 29}, {'=', 29}, {'\'', 30}, {'.', 31}, {' ', 26},  {'0', 26},
        {'9', 26},  {'&', 26}, {',', 26}, {':', 26},  {0, 26},   {0x80, 26}, {0xC1, 26},
        {0xFF, 26}, {'@', 26}, {'[', 26}, {'`', 26},  {'{', 26},
    };
    for (const auto& c : cases) EXPECT_EQ(title_glyph_index(c.ch), c.glyph) << int(c.ch);
}

TEST(TitleGlyphs, BuiltInFontsByteForByte) {
    // A few glyphs of the line and block fonts as drawn, top row first.
    EXPECT_EQ(glyph_of(builtin_title_font(0), 0),
              (Glyph{0xDA, 0xC1, 0xBF, 0xC3, 0xC4, 0xB4, 0xD9, 0x20, 0xC0}));
    EXPECT_EQ(glyph_of(builtin_title_font(0), 22),
              (Glyph{0xB3, 0xC2, 0xB3, 0xB3, 0xB3, 0xB3, 0xC3, 0xC1, 0xC5}));
    EXPECT_EQ(glyph_of(builtin_title_font(0), 28),
              (Glyph{0x20, 0xDD, 0x20, 0x20, 0xDD, 0x20, 0x20, 0xF8, 0x20}));
    EXPECT_EQ(glyph_of(builtin_title_font(0), 31),
              (Glyph{0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0xF8, 0x20}));
    EXPECT_EQ(glyph_of(builtin_title_font(1), 12),
              (Glyph{0xDB, 0x20, 0xDB, 0xDD, 0xDB, 0xDE, 0xDD, 0xDB, 0xDE}));
    EXPECT_EQ(glyph_of(builtin_title_font(1), 25),
              (Glyph{0xDF, 0xDF, 0xDB, 0xDC, 0xDF, 0x20, 0xDB, 0xDC, 0xDC}));
    EXPECT_EQ(glyph_of(builtin_title_font(1), 30),
              (Glyph{0x20, 0xDF, 0xDD, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20}));
    // The letter font is left out here because its blank glyph ends in four zero bytes rather than
    // spaces.
    for (int k = 0; k < 2; ++k)
        EXPECT_EQ(glyph_of(builtin_title_font(k), 26),
                  (Glyph{0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20}));

    // The letter font: the character in the centre, blanks above it, zero bytes after it.
    const std::string centres = "ABCDEFGHIJKLMNOPQRSTUVWXYZ ?!-'.";
    for (int g = 0; g < 32; ++g)
        EXPECT_EQ(glyph_of(builtin_title_font(2), g),
                  (Glyph{0x20, 0x20, 0x20, 0x20,
                         static_cast<Byte>(centres[static_cast<std::size_t>(g)]), 0, 0, 0, 0}))
            << g;

    // Loading copies all 288 bytes over the document's font.
    MenuDocument doc{};
    // A filler value, so that bytes left over from the previous font would make the comparison
    // fail. The 288 bytes are 32 glyphs of 9.
    doc.title_font.fill(0x55);
    load_builtin_title_font(doc, 1);
    EXPECT_EQ(doc.title_font, builtin_title_font(1));
}

TEST(TitleGlyphs, GlyphWritesAllNineCells) {
    ScreenRig rig;
    rig.paint_all();
    load_builtin_title_font(rig.doc, 2);
    // The letter font serves here because it holds both spaces and zero bytes: the glyph covers
    // columns 10 to 12 and rows 3 to 5 with the letter at its centre, column 11 of row 4.
    rig.screen.draw_title_glyph('q', 10, 3, 0x5E);
    EXPECT_EQ(rig.cell(10, 3), make_cell(0x20, 0x5E));
    EXPECT_EQ(rig.cell(11, 4), make_cell('Q', 0x5E));
    EXPECT_EQ(rig.cell(12, 4), make_cell(0, 0x5E));  // zero bytes are written too
    EXPECT_EQ(rig.cell(12, 5), make_cell(0, 0x5E));
    EXPECT_EQ(rig.cell(13, 4), make_cell('#', 0x1E));
    EXPECT_EQ(rig.cell(10, 6), make_cell('#', 0x1E));
}

// Every letter drawn, with its box, for titles of 0, 1, 18 and 19 letters in each font.
TEST(DrawTitle, LayoutInEveryFont) {
    const std::string letters = "Zine of the Month!";  // 18 characters
    // The box spreads from the middle by half the letters' width, rounded down: the left edge is
    // 38 - 3n / 2 and the right edge 41 + 3n / 2. For 19 letters 57 / 2 is 28, which gives 10 and
    // 69. An empty title still has its box.
    struct Case {
        int length;
        int box_left, box_right;
    } cases[] = {{0, 38, 41}, {1, 37, 42}, {18, 11, 68}, {19, 10, 69}};
    for (int font = 0; font < 3; ++font) {
        for (const auto& c : cases) {
            SCOPED_TRACE("font " + std::to_string(font) + ", " + std::to_string(c.length) +
                         " letters");
            ScreenRig rig;
            rig.paint_all();
            load_builtin_title_font(rig.doc, font);
            // The 19th letter is the added '?', so the longest case also draws a glyph that is not
            // a letter of the alphabet.
            const std::string title = (letters + "?").substr(0, static_cast<std::size_t>(c.length));
            set_field(rig.doc.title, title);
            rig.doc.title_length = static_cast<Word>(c.length);
            rig.doc.frame_style = 0;
            rig.screen.draw_title();

            const auto& hues = rig.doc.hues;
            EXPECT_EQ(rig.cell(c.box_left, 1), make_cell(0xDA, static_cast<Byte>(hues.frame_hue)));
            EXPECT_EQ(rig.cell(c.box_right, 5), make_cell(0xD9, static_cast<Byte>(hues.frame_hue)));
            // The paint just outside the edges and on rows 0 and 6 shows that the box is exactly
            // rows 1 to 5.
            EXPECT_EQ(rig.cell(c.box_left - 1, 3), make_cell('#', 0x1E));
            EXPECT_EQ(rig.cell(c.box_right + 1, 3), make_cell('#', 0x1E));
            EXPECT_EQ(rig.cell(c.box_left, 0), make_cell('#', 0x1E));
            EXPECT_EQ(rig.cell(c.box_left, 6), make_cell('#', 0x1E));
            EXPECT_EQ(rig.screen.box_mode, 0);

            const TitleFont& f = builtin_title_font(font);
            // The edge and one blank column come before the first letter. On the right an odd
            // length leaves no such blank: one letter takes columns 39 to 41 and the edge is at
            // 42.
            const int first = c.box_left + 2;
            for (int i = 0; i < c.length; ++i) {
                const int g =
                    title_glyph_index(static_cast<Byte>(title[static_cast<std::size_t>(i)]));
                for (int r = 0; r < 3; ++r)
                    for (int col = 0; col < 3; ++col)
                        ASSERT_EQ(rig.cell(first + 3 * i + col, 2 + r),
                                  make_cell(f[static_cast<std::size_t>(9 * g + 3 * r + col)],
                                            static_cast<Byte>(hues.text_hue)))
                            << "letter " << i << " cell " << r << "," << col;
            }
            if (c.length == 19) {
                // For the longest title the columns are also checked as plain numbers, 12 to 68,
                // independently of the box edge used to compute them.
                EXPECT_EQ(first, 12);
                EXPECT_EQ(first + 3 * 19 - 1, 68);
            }
        }
    }
}

TEST(DrawTitle, LowerCaseDrawsAsUpperCaseAndLengthRulesTheText) {
    // Each call draws on a new rig and returns the complete screen, so two titles compare equal
    // only if box, position and glyphs all agree.
    const auto draw = [](std::string_view title, Word length) {
        ScreenRig rig;
        set_field(rig.doc.title, title);
        rig.doc.title_length = length;
        rig.screen.draw_title();
        return rig.pc.screen();
    };
    EXPECT_EQ(draw("magazine", 8), draw("MAGAZINE", 8));
    // The length, not the string, says how many letters: a zero byte inside draws a blank
    // glyph, and a length over the field's limit draws no more than 19 letters.
    const pc::Screen with_gap = draw(std::string_view("AB\0D", 4), 4);
    EXPECT_EQ(with_gap, draw("AB D", 4));
    // Four letters put the left edge at 38 - 6 = 32 and the first letter at 34, so the third one
    // covers columns 40 to 42. Row 3 is its middle row.
    EXPECT_EQ(pc::text_at(with_gap, 40, 3, 3), "   ");
    EXPECT_EQ(draw("ABCDEFGHIJKLMNOPQRS", 60), draw("ABCDEFGHIJKLMNOPQRS", 19));
    EXPECT_EQ(draw("A-B", 3), draw("A=B", 3));
}

}  // namespace
}  // namespace menucore::test
