// A menu designed in the builder with its editors, saved, and opened by the reader's program: every
// element shows as it was designed.
#include <vector>

#include "builder_fixture.h"
#include "menucore/text_screen.h"
#include "zinevue.h"

namespace zinekit::test {
namespace {

std::vector<Byte> glyph_cells(const pc::Screen& s, int column, int row) {
    std::vector<Byte> cells;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) cells.push_back(pc::char_at(s, column + c, row + r));
    return cells;
}

std::vector<Byte> font_glyph(int font, int glyph) {
    const auto& f = menucore::builtin_title_font(font);
    return {f.begin() + 9 * glyph, f.begin() + 9 * glyph + 9};
}

TEST(DesignRoundTrip, TheReaderSeesTheDesign) {
    // The designed hues, each a step or two away from the default.
    constexpr Byte outer_hue = 0x30, frame_hue = 0x79, text_hue = 0x6F, instruct_hue = 0x0B,
                   highlight_hue = 0x22, highlight_frame_hue = 0x2D;
    Builder b;
    auto& p = *b.pc;
    b.past_first_screen();
    // One editor after the other down the "Hues,Frame,Font" page; Left steps up, Right down.
    b.go_to(2, 0).press(key::enter).press(key::left).press(key::esc);
    p.press(key::down).press(key::enter).press(key::left).press(key::esc);
    p.press(key::down).press(key::enter).press(key::right).press(key::esc);
    p.press(key::down).press(key::enter).press(key::left).press(key::esc);
    p.press(key::down).press(key::enter).press(key::left).press(key::esc);
    p.press(key::down).press(key::enter).press(key::right, 2).press(key::esc);
    // The frame type one step up (style 0) with shading on, then the block font.
    p.press(key::down).press(key::enter).press(key::left).press(key::f7).press(key::esc);
    p.press(key::down).press(key::enter).type("x\x1b");
    // Two topics with titles, and a selection line with its command in the first.
    p.press(key::pgup).press(key::down, 3).press(key::enter).type("2");
    p.press(key::ctrl('y')).type("NEWS\r").press(key::ctrl('y')).type("GAMES\r");
    p.press(key::down).press(key::enter).type("n").type("Read the news").press(key::f10);
    p.press(key::f7).type("news.exe\r").press(key::esc);
    // The blink area one row up and one column narrower on the left.
    p.press(key::down).press(key::enter).press(key::f7).keys({key::up, key::right, key::f10});
    // Save and Exit.
    p.press(key::pgdn, 3).press(key::enter);
    EXPECT_EQ(b.run(), 0);

    const auto& d = b.kit->doc;
    ASSERT_EQ(d.hues.outer_hue, outer_hue);
    ASSERT_EQ(d.hues.frame_hue, frame_hue);
    ASSERT_EQ(d.hues.text_hue, text_hue);
    ASSERT_EQ(d.hues.instruct_hue, instruct_hue);
    ASSERT_EQ(d.hues.highlight_hue, highlight_hue);
    ASSERT_EQ(d.hues.highlight_frame_hue, highlight_frame_hue);
    ASSERT_EQ(d.frame_style, 0);
    ASSERT_EQ(d.shading, 1);
    ASSERT_EQ(d.title_font, menucore::builtin_title_font(1));
    ASSERT_EQ(d.topic_count, 2);
    ASSERT_EQ(d.topics[0].line_count, 1);
    ASSERT_EQ(d.blink_area.blink_left, 40);
    ASSERT_EQ(d.blink_area.blink_top, 16);

    const auto saved = b.dir.read("CFG.MNN");
    ASSERT_TRUE(saved);
    pc::ScratchDirectory magazine;
    magazine.write("CFG.MEU", *saved);
    pc::ScriptedOptions options;
    options.directory = magazine.path();
    pc::ScriptedPC reader(options);
    zinevue::Zinevue vue(reader);
    reader.snapshot("intro").press(key::space).snapshot("menu");
    EXPECT_EQ(pc::run_scripted([&] { return vue.run(0, nullptr); }), std::nullopt);

    const auto& intro = reader.snapshot_named("intro").cells;
    // Outer frame: style 0 in the outer hue, never shaded.
    EXPECT_EQ(pc::char_at(intro, 0, 0), 0xDA);
    EXPECT_EQ(pc::attr_at(intro, 0, 0), outer_hue);
    EXPECT_EQ(pc::attr_at(intro, 79, 10), outer_hue);
    EXPECT_EQ(pc::attr_at(intro, 40, 22), outer_hue);
    // Page frame in the text frame hue, its right and bottom edges shaded darker.
    EXPECT_EQ(pc::char_at(intro, 26, 7), 0xDA);
    EXPECT_EQ(pc::attr_at(intro, 26, 10), frame_hue);
    EXPECT_EQ(pc::attr_at(intro, 77, 10), frame_hue & 0xFE);
    EXPECT_EQ(pc::attr_at(intro, 50, 20), frame_hue & 0xFE);
    // The title in the block font: "M" of "   Menu  Builder  " at column 22.
    EXPECT_EQ(glyph_cells(intro, 22, 2), font_glyph(1, 12));
    EXPECT_EQ(pc::attr_at(intro, 23, 3), text_hue);
    EXPECT_EQ(pc::attr_at(intro, 24, 6), highlight_hue);  // the edition line
    EXPECT_EQ(pc::attr_at(intro, 30, 8), text_hue);       // the introductory text
    EXPECT_EQ(pc::text_at(intro, 30, 24, 11), "<ESC> QUITS");
    EXPECT_EQ(pc::attr_at(intro, 30, 24), instruct_hue);
    // The blink area: columns 40-43 of row 16.
    EXPECT_EQ(pc::attr_at(intro, 39, 16), text_hue);
    for (int c = 40; c < 44; ++c) EXPECT_EQ(pc::attr_at(intro, c, 16), 0xF0) << c;
    EXPECT_EQ(pc::attr_at(intro, 44, 16), text_hue);
    EXPECT_EQ(pc::attr_at(intro, 41, 17), text_hue);
    // The two topic boxes with their titles.
    EXPECT_EQ(pc::text_at(intro, 4, 8, 4), "NEWS");
    EXPECT_EQ(pc::text_at(intro, 4, 11, 5), "GAMES");
    EXPECT_EQ(pc::char_at(intro, 2, 13), 0xB0);  // no third box

    const auto& menu = reader.snapshot_named("menu").cells;
    // The selected box in the highlight frame hue, shaded, its title bar in the highlight hue;
    // the other box in the text frame hue.
    EXPECT_EQ(pc::attr_at(menu, 2, 8), highlight_frame_hue);
    EXPECT_EQ(pc::attr_at(menu, 23, 8), highlight_frame_hue & 0xFE);
    EXPECT_EQ(pc::attr_at(menu, 4, 8), highlight_hue);
    EXPECT_EQ(pc::attr_at(menu, 2, 11), frame_hue);
    EXPECT_EQ(pc::attr_at(menu, 23, 11), frame_hue & 0xFE);
    // The page with its bar.
    EXPECT_EQ(pc::text_at(menu, 28, 8, 13), "Read the news");
    EXPECT_EQ(pc::attr_at(menu, 28, 8), highlight_hue);
    EXPECT_EQ(pc::attr_at(menu, 28, 9), text_hue);
    EXPECT_EQ(pc::attr_at(menu, 0, 0), outer_hue);
    EXPECT_EQ(menucore::field_text(vue.doc.topics[0].commands[0]).substr(0, 8), "news.exe");
}

}  // namespace
}  // namespace zinekit::test
