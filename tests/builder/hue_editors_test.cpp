// The "Hues,Frame,Font" page: hue and frame stepping, shading, the monochrome refusal, the title
// font cycle, and the blink-area editor reached with F7 from the lower-intro editor.
#include <functional>
#include <vector>

#include "builder_fixture.h"
#include "menucore/document_file.h"
#include "menucore/text_screen.h"

namespace zinekit::test {
namespace {

// Boxes are numbered from 0, so this is the third one. Its frame starts on row 13, the value
// nav_row has while it is selected.
constexpr int hue_box = 2;
// Also 0-based: the line appears on screen row 8 + 7 = 15.
constexpr int title_font_line = 7;

// ---- Stepping the values ---------------------------------------------------------------------

struct WrapCase {
    const char* name;
    int line;  // 0-based line of the page
    // Returns a reference into the document, so one accessor serves both to set the starting value
    // and to read the result.
    std::function<Word&(menucore::MenuDocument&)> value;
    // Both ends belong to the range: stepping past one of them lands exactly on the other.
    Word bottom, top;
    // Where the new value shows once the editor is left: the attribute of a cell, or for the
    // frame style the outer frame's top-left character.
    int column, row;
};
// Cases print as their names, so test names stay readable and the same from run to run.
void PrintTo(const WrapCase& c, std::ostream* os) { *os << c.name; }

Word& frame_style(menucore::MenuDocument& d) { return d.frame_style; }

const std::vector<WrapCase> wrap_cases = {
    {"OuterFrame", 0, [](auto& d) -> Word& { return d.hues.outer_hue; }, 1, 128, 0, 0},
    {"TextFrames", 1, [](auto& d) -> Word& { return d.hues.frame_hue; }, 1, 128, 26, 7},
    {"TextBox", 2, [](auto& d) -> Word& { return d.hues.text_hue; }, 1, 128, 70, 16},
    {"InstructLine", 3, [](auto& d) -> Word& { return d.hues.instruct_hue; }, 1, 128, 17, 24},
    {"HighlightBar", 4, [](auto& d) -> Word& { return d.hues.highlight_hue; }, 1, 254, 28, 12},
    {"HighlightFrame", 5, [](auto& d) -> Word& { return d.hues.highlight_frame_hue; }, 1, 128, 2,
     13},
    {"FrameType", 6, frame_style, 0, 5, 0, 0},
};

class HueWrap : public ::testing::TestWithParam<WrapCase> {};

// Left steps up and Right steps down; each wraps to the other end of its range.
TEST_P(HueWrap, StepsBothWaysAcrossTheWrap) {
    const auto& c = GetParam();
    struct Step {
        Word start;
        pc::Key key;
        Word expected;
    };
    // The first two steps cross the wrap in both directions and the other two move by one inside
    // the range. For the frame type, 0 to 5, they are 5 to 0, 0 to 5, 0 to 1 and 5 to 4. The Word
    // casts are needed because the sums are int and braces reject a narrowing conversion.
    for (const Step step : {Step{c.top, key::left, c.bottom}, Step{c.bottom, key::right, c.top},
                            Step{c.bottom, key::left, Word(c.bottom + 1)},
                            Step{c.top, key::right, Word(c.top - 1)}}) {
        SCOPED_TRACE(testing::Message() << "start " << step.start);
        // Each step gets a fresh builder, so the value, the bar and the queued keys of one step
        // cannot carry over into the next.
        Builder b;
        c.value(b.kit->doc) = step.start;
        b.enter_entry(hue_box, c.line).press(step.key).press(key::esc);
        EXPECT_EQ(b.run(), std::nullopt);
        EXPECT_EQ(c.value(b.kit->doc), step.expected);
        // A frame style is visible as a different corner character, a hue as the attribute of the
        // cell, so the two need different checks.
        if (c.line == 6)
            EXPECT_EQ(b.pc->character(c.column, c.row), menucore::frame_styles[step.expected][0]);
        else
            EXPECT_EQ(b.pc->attr(c.column, c.row), step.expected);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryLine, HueWrap, ::testing::ValuesIn(wrap_cases),
                         [](const auto& test_case) { return std::string(test_case.param.name); });

// A hue read from a file can lie outside the line's range: Left brings it to the bottom, Right
// steps it down from where it is; below the range Right goes to the top, never under zero.
TEST(HueEditor, LoadedValueOutsideItsRange) {
    struct Case {
        Word loaded;
        pc::Key key;
        Word expected;
    };
    for (const auto& [loaded, key_pressed, expected] :
         std::vector<Case>{{200, key::left, 1}, {200, key::right, 199}, {0, key::right, 128}}) {
        // Going down from 200 gives 199, which is still outside the range: Right does not clamp.
        // From 0 a plain decrement would wrap an unsigned value round to a huge number, hence the
        // jump to 128.
        SCOPED_TRACE(testing::Message() << "loaded " << loaded);
        Builder b;
        auto stored = menucore::default_document();
        stored.hues.frame_hue = loaded;
        b.dir.write("CFG.MNN", menucore::encode_document(stored));
        b.enter_entry(3, 0);  // reload
        // The reload leaves the bar in box 3, so one PgUp reaches the hue page and Down its second
        // line.
        b.pc->press(key::pgup)
            .press(key::down)  // "Text Frames"
            .press(key::enter)
            .snapshot("loaded")
            .press(key_pressed)
            .press(key::esc);
        EXPECT_EQ(b.run(), std::nullopt);
        // Opening the editor must not correct the value yet; the frame is painted with the hue
        // just as it was loaded.
        EXPECT_EQ(pc::attr_at(b.pc->snapshot_named("loaded").cells, 26, 7), loaded);
        EXPECT_EQ(b.kit->doc.hues.frame_hue, expected);
    }
}

// ---- What the hue editor shows ---------------------------------------------------------------

TEST(HueEditor, HeadingStatusAndClockPlaceBeforeAndAfterTheFirstChange) {
    Builder b;
    b.enter_entry(hue_box, 0).snapshot("start");
    // These keys belong to the navigator but have no meaning in this editor. In particular Enter
    // does not close it, as the change made by the following Left shows.
    b.pc->keys({key::up, key::down, key::enter}).snapshot("no change");
    b.pc->press(key::left).snapshot("changed");
    // 61 seconds are enough to cross a minute boundary from 10:00 whatever the second, so the
    // clock has to be drawn again over its placeholder.
    b.pc->idle(61).snapshot("next minute");
    b.pc->press(key::esc).snapshot("left");
    EXPECT_EQ(b.run(), std::nullopt);

    const auto& start = b.pc->snapshot_named("start").cells;
    EXPECT_EQ(pc::text_at(start, 28, 17, 47),
              "── EDITING HUES: use <arrows>, ESC keeps" + std::string(1, ' ') + "──────");
    EXPECT_EQ(pc::char_at(start, 74, 17), 0xC4);
    // This rule stops at column 74, one short of the last column of the text area, so column 75
    // must stay empty.
    EXPECT_EQ(pc::char_at(start, 75, 17), 0);
    EXPECT_EQ(pc::attr_at(start, 28, 17), text);
    EXPECT_EQ(pc::text_at(start, 15, 24, 64),
              std::string(15, ' ') + "Use arrows/ESC keys " + std::string(29, ' '));
    EXPECT_EQ(pc::attr_at(start, 30, 24), instruct);
    EXPECT_EQ(pc::text_at(start, 0, 24, 5), "10:00");
    EXPECT_EQ(pc::text_at(start, 28, 14, 10), "Frame Type");  // the page is shown
    EXPECT_EQ(pc::attr_at(start, 28, 8), text);               // without a bar

    // Up, Down and Enter change nothing and repaint nothing.
    EXPECT_EQ(b.pc->snapshot_named("no change").cells, start);

    const auto& changed = b.pc->snapshot_named("changed").cells;
    // The heading drawn after a change differs from the first one by a single blank: there is none
    // between the comma and ESC. Both spellings are checked, so they must not be unified by
    // accident.
    EXPECT_EQ(pc::text_at(changed, 28, 17, 40), "── EDITING HUES: use <arrows>,ESC keeps ");
    // A change repaints the screen, which puts the placeholder word where the time was. It stays
    // until the clock is next drawn, here after the idle minute.
    EXPECT_EQ(pc::text_at(changed, 0, 24, 5), "CLOCK");
    EXPECT_EQ(pc::attr_at(changed, 0, 24), 0x04);
    // The outer hue starts at 0x2F and Left steps it up by one, which gives 0x30.
    EXPECT_EQ(pc::attr_at(changed, 0, 0), 0x30);  // the outer frame in the new hue
    EXPECT_EQ(pc::attr_at(changed, 28, 8), highlight);
    EXPECT_EQ(pc::attr_at(changed, 75, 8), highlight);
    EXPECT_EQ(pc::attr_at(changed, 28, 9), text);
    EXPECT_EQ(pc::attr_at(changed, 3, 14), highlight);  // the box title bar
    EXPECT_EQ(pc::attr_at(changed, 22, 14), highlight);
    EXPECT_EQ(pc::text_at(changed, 26, 6, 22), "  Feb 12 1995  Edition");
    EXPECT_EQ(pc::attr_at(changed, 26, 6), highlight);
    EXPECT_EQ(pc::text_at(changed, 30, 24, 20), "Use arrows/ESC keys ");

    EXPECT_EQ(pc::text_at(b.pc->snapshot_named("next minute").cells, 0, 24, 5), "10:01");

    const auto& left = b.pc->snapshot_named("left").cells;
    EXPECT_EQ(pc::attr_at(left, 0, 0), 0x30);
    EXPECT_EQ(pc::attr_at(left, 28, 8), highlight);
    EXPECT_EQ(pc::text_at(left, 17, 24, 23), "PageUp/Down=Other Menu;");
    EXPECT_EQ(b.kit->nav_row, 13);
    EXPECT_EQ(b.kit->nav_line, 8);
}

TEST(HueEditor, CustomBackgroundWarning) {
    Builder b;
    b.kit->doc.custom_background = 1;
    b.enter_entry(hue_box, 1).snapshot("start").press(key::left).snapshot("changed");
    EXPECT_EQ(b.run(), std::nullopt);
    // The warning comes before any key is pressed. Stepping still works: the frame hue goes up to
    // 0x79 although the picture covers places where it would show.
    EXPECT_EQ(pc::text_at(b.pc->snapshot_named("start").cells, 30, 16, 44),
              "If Custom Background,Some Hues May Not Apply");
    // The background image (all empty cells here) stands where the edition line would be.
    EXPECT_EQ(pc::text_at(b.pc->snapshot_named("changed").cells, 26, 6, 22), std::string(22, ' '));
    EXPECT_EQ(b.kit->doc.hues.frame_hue, 0x79);
}

// ---- Frame type and shading ------------------------------------------------------------------

TEST(FrameType, F7TogglesShadingAndRepaints) {
    Builder b;
    b.enter_entry(hue_box, 6).snapshot("start");
    b.pc->press(key::f7).snapshot("shaded");
    b.pc->press(key::f7).snapshot("plain");
    // Three presses in total take shading from 0 to 1, back to 0 and to 1 again, so the final
    // value differs from the initial one and shows that Esc keeps it.
    b.pc->press(key::f7).press(key::esc);
    EXPECT_EQ(b.run(), std::nullopt);

    const auto& start = b.pc->snapshot_named("start").cells;
    EXPECT_EQ(pc::text_at(start, 28, 17, 31), "── EDITING FRAME: use <arrows> ");
    EXPECT_EQ(pc::char_at(start, 74, 17), 0xC4);
    EXPECT_EQ(pc::text_at(start, 30, 18, 28), "F7 Toggles Shading;ESC saves");

    // The selected box, in the highlight frame hue 0x2F: shading darkens its right and bottom
    // edges and leaves the outer frame alone.
    const auto& shaded = b.pc->snapshot_named("shaded").cells;
    EXPECT_EQ(pc::attr_at(shaded, 2, 14), 0x2F);
    // 0x2F becomes 0x2E on the right edge, column 23, and on the bottom edge, row 15, while the
    // left edge in column 2 keeps 0x2F. The outer frame cell in column 79 guards against shading
    // that reaches too far.
    EXPECT_EQ(pc::attr_at(shaded, 23, 14), 0x2E);
    EXPECT_EQ(pc::attr_at(shaded, 10, 15), 0x2E);
    EXPECT_EQ(pc::attr_at(shaded, 79, 10), 0x2F);
    EXPECT_EQ(pc::text_at(shaded, 30, 18, 28), "F7 Toggles Shading;ESC saves");
    EXPECT_EQ(pc::text_at(shaded, 0, 24, 5), "CLOCK");
    EXPECT_EQ(pc::attr_at(shaded, 28, 14), highlight);

    EXPECT_EQ(pc::attr_at(b.pc->snapshot_named("plain").cells, 23, 14), 0x2F);
    EXPECT_EQ(b.kit->doc.shading, 1);
    EXPECT_EQ(b.kit->doc.frame_style, 5);
    EXPECT_EQ(b.pc->attr(23, 14), 0x2E);  // still shaded after Esc
}

TEST(HueEditor, F7OnAHueLineDoesNothing) {
    Builder b;
    b.enter_entry(hue_box, 2).snapshot("start").press(key::f7).snapshot("after");
    EXPECT_EQ(b.run(), std::nullopt);
    EXPECT_EQ(b.kit->doc.shading, 0);
    // Comparing the complete screens also rules out a repaint, which would have replaced the time
    // with the clock placeholder.
    EXPECT_EQ(b.pc->snapshot_named("after").cells, b.pc->snapshot_named("start").cells);
}

// ---- Monochrome --------------------------------------------------------------------------------

TEST(HueEditor, MonochromeRefusesHuesAndGoesToSaveExit) {
    Builder b(true);
    // Enter brings up the refusal in place of the editor, and Space answers it. The bar then jumps
    // to "Save / Exit" instead of returning to the line it came from.
    b.enter_entry(hue_box, 1).snapshot("refusal").press(key::space).snapshot("after");
    EXPECT_EQ(b.run(), std::nullopt);

    const auto& refusal = b.pc->snapshot_named("refusal").cells;
    EXPECT_EQ(pc::text_at(refusal, 28, 16, 28), "── CANNOT EDIT HUES IN MONO ");
    EXPECT_EQ(pc::char_at(refusal, 74, 16), 0xC4);
    EXPECT_EQ(pc::text_at(refusal, 28, 9, 11), "Text Frames");  // no repaint

    const auto& after = b.pc->snapshot_named("after").cells;
    EXPECT_EQ(pc::text_at(after, 28, 8, 13), "Save and Exit");
    EXPECT_EQ(pc::char_at(after, 40, 16), 0);
    EXPECT_EQ(b.kit->nav_row, 19);
    EXPECT_EQ(b.kit->nav_line, 8);
    // The refusal leaves the hue as the monochrome start set it; a step made by mistake would show
    // here as a neighbouring value.
    EXPECT_EQ(b.kit->doc.hues.frame_hue, 0x74);  // the forced monochrome hue
    // Only "Save / Exit" is selected: the "Hues,Frame,Font" box went back to the text hue.
    const auto& h = b.kit->doc.hues;
    // Row 20 is the title of the "Save / Exit" box and row 14 that of the hue box. The jump must
    // both select the new box and take the selection off the old one, or two boxes would look
    // selected.
    EXPECT_EQ(pc::attr_at(after, 3, 20), h.highlight_hue);
    EXPECT_EQ(pc::attr_at(after, 3, 14), h.text_hue);
    EXPECT_EQ(pc::attr_at(after, 2, 13), h.frame_hue);
    EXPECT_EQ(pc::attr_at(after, 28, 9), h.text_hue);  // no bar left on "Save without Leaving"
}

TEST(HueEditor, MonochromeRefusalAfterAnEscOnTheNavigatorStillGoesToSaveExit) {
    Builder b(true);
    // Esc moves to the last box and PgDn wraps round to the first, from which go_to does its
    // counting. This gives the navigator a visit to "Save / Exit" before the refusal sends it
    // there again.
    b.past_first_screen().press(key::esc).press(key::pgdn);  // Save / Exit, then back to help
    b.go_to(hue_box, 1).press(key::enter).press(key::space);
    EXPECT_EQ(b.run(), std::nullopt);
    EXPECT_EQ(b.kit->nav_row, 19);
    EXPECT_EQ(b.kit->nav_line, 8);
    EXPECT_EQ(b.pc->attr(3, 14), b.kit->doc.hues.text_hue);
}

TEST(HueEditor, MonochromeStillStepsTheFrameType) {
    Builder b(true);
    // The default style 5 is the top of the range, so Left wraps to 0. Because the frame type is
    // no hue, the editor opens as usual and the bar stays in box 2 afterwards.
    b.enter_entry(hue_box, 6).press(key::left).press(key::esc);
    EXPECT_EQ(b.run(), std::nullopt);
    EXPECT_EQ(b.kit->doc.frame_style, 0);
    EXPECT_EQ(b.pc->character(0, 0), menucore::frame_styles[0][0]);
    EXPECT_EQ(b.kit->nav_row, 13);
}

// ---- Title font --------------------------------------------------------------------------------

// The nine cells of the glyph standing at `column`, rows 2-4.
std::vector<Byte> glyph_cells(const pc::Screen& s, int column) {
    // Collects the cells row by row, the same order in which a font stores a glyph, so the result
    // can be compared directly with font_glyph.
    std::vector<Byte> cells;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) cells.push_back(pc::char_at(s, column + c, 2 + r));
    return cells;
}

std::vector<Byte> font_glyph(int font, int glyph) {
    // A font is one flat run of nine cells per glyph. Glyph 12, the letter M counted from A = 0,
    // therefore takes up cells 108 to 116. An index past the last glyph is not checked.
    const auto& f = menucore::builtin_title_font(font);
    return {f.begin() + 9 * glyph, f.begin() + 9 * glyph + 9};
}

TEST(TitleFont, EachKeyByteAdvancesTheFontAndRedrawsTheLetters) {
    struct Case {
        std::vector<pc::Key> keys;
        int font;
    };
    // "M" is the 4th character of the default title "   Menu  Builder  ": 18 letters from
    // column 13, so it stands at column 22.
    constexpr int m_column = 22, m_glyph = 12;
    // The three fonts cycle 0, 1, 2, 0. An arrow key delivers two bytes and so counts twice: Space
    // and Down together make three steps and end at font 0 again.
    for (const auto& c : std::vector<Case>{{{'a'}, 1},
                                           {{'a', 'b'}, 2},
                                           {{'a', 'b', 'c'}, 0},
                                           {{key::right}, 2},  // two bytes: two steps
                                           {{' ', key::down}, 0}}) {
        SCOPED_TRACE(testing::Message() << "font " << c.font);
        Builder b;
        b.enter_entry(hue_box, title_font_line).snapshot("start");
        // Each key is pressed by itself, so the editor sees the bytes one after another and
        // redraws the title for each step before the snapshot is taken.
        for (pc::Key k : c.keys) b.pc->press(k);
        b.pc->snapshot("stepped").press(key::esc).snapshot("left");
        EXPECT_EQ(b.run(), std::nullopt);

        EXPECT_EQ(b.kit->doc.title_font, menucore::builtin_title_font(c.font));
        const auto& stepped = b.pc->snapshot_named("stepped").cells;
        EXPECT_EQ(glyph_cells(stepped, m_column), font_glyph(c.font, m_glyph));
        // The cell one right of the glyph's left edge on row 3 is its centre, which must be drawn
        // in the text hue.
        EXPECT_EQ(pc::attr_at(stepped, m_column + 1, 3), text);

        const auto& start = b.pc->snapshot_named("start").cells;
        EXPECT_EQ(pc::text_at(start, 28, 15, 8), "── FONT ");
        EXPECT_EQ(pc::char_at(start, 74, 15), 0xC4);
        EXPECT_EQ(pc::text_at(start, 28, 18, 30), "Any key changes font,ESC saves");

        const auto& left = b.pc->snapshot_named("left").cells;
        // The menu line has to come back at the full width of 48 cells, 10 for the words and 38
        // blanks, since the rule of the editor's heading ran across the same row.
        EXPECT_EQ(pc::text_at(left, 28, 15, 48), "Title Font" + std::string(38, ' '));
        EXPECT_EQ(pc::char_at(left, 74, 15), 0);  // no rule left behind
        EXPECT_EQ(pc::attr_at(left, 28, 15), highlight);
        EXPECT_EQ(pc::text_at(left, 28, 18, 30), std::string(30, ' '));
        EXPECT_EQ(b.kit->nav_line, 15);
    }
}

TEST(TitleFont, EscFirstLeavesTheFontAsItWas) {
    Builder b;
    // The x advances the font once; the escape behind it ends the editor without counting as a
    // step. Opening the editor a second time and leaving at once must keep font 1, so neither
    // Enter nor Esc may change it.
    b.enter_entry(hue_box, title_font_line).type("x\x1b");  // block font
    b.pc->press(key::enter).snapshot("again").press(key::esc);
    EXPECT_EQ(b.run(), std::nullopt);
    EXPECT_EQ(b.kit->doc.title_font, menucore::builtin_title_font(1));
    EXPECT_EQ(pc::text_at(b.pc->snapshot_named("again").cells, 28, 15, 7), "── FONT");
}

// ---- Blink area
// ----------------------------------------------------------------------------------

// Opens the blink-area editor: the lower-intro editor, then F7.
pc::ScriptedPC& open_blink_editor(Builder& b) { return b.enter_entry(1, 5).press(key::f7); }

// The arguments follow the order of the fields: left, right, top, bottom. Right and bottom are
// exclusive, so area(39, 44, 17, 18) covers columns 39 to 43 of row 17 alone.
menucore::BlinkArea area(int left, int right, int top, int bottom) {
    return {Word(left), Word(right), Word(top), Word(bottom)};
}

// Compares edge by edge, so that a failure says which edge is wrong.
void expect_area(const menucore::BlinkArea& a, const menucore::BlinkArea& e) {
    EXPECT_EQ(a.blink_left, e.blink_left);
    EXPECT_EQ(a.blink_right, e.blink_right);
    EXPECT_EQ(a.blink_top, e.blink_top);
    EXPECT_EQ(a.blink_bottom, e.blink_bottom);
}

TEST(BlinkArea, ShowsTheStoredTextAndTheRectangle) {
    Builder b;
    // The lower intro text starts on row 16, so its element 1 appears on row 17, the row of the
    // default rectangle.
    menucore::set_field(b.kit->doc.lower_intro_text[1], "Second line of the lower text");
    open_blink_editor(b).snapshot("open");
    EXPECT_EQ(b.run(), std::nullopt);

    const auto& open = b.pc->snapshot_named("open");
    EXPECT_EQ(pc::text_at(open.cells, 28, 13, 22), "── EDITING BLINK AREA ");
    EXPECT_EQ(pc::char_at(open.cells, 75, 13), 0xC4);
    EXPECT_EQ(pc::text_at(open.cells, 28, 14, 30), "   Use Left,Right,Up/Dn Arrows");
    EXPECT_EQ(pc::char_at(open.cells, 70, 14), 0);  // the lower-intro heading's rule is gone
    EXPECT_EQ(pc::text_at(open.cells, 28, 15, 42), "── ENTER pins cursor;F10 save;ESC discard ");
    EXPECT_EQ(pc::text_at(open.cells, 28, 17, 29), "Second line of the lower text");
    EXPECT_FALSE(open.cursor.hidden());
    EXPECT_EQ(open.cursor.column, 39);
    EXPECT_EQ(open.cursor.row, 17);
    // The loop runs one column past the rectangle on the left and two on the right, so an edge
    // drawn one cell off in either direction fails.
    for (int c = 38; c <= 45; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(pc::attr_at(open.cells, c, 17), c >= 39 && c < 44 ? highlight : text);
    }
    EXPECT_EQ(pc::attr_at(open.cells, 40, 16), text);
}

TEST(BlinkArea, MovedAndStoredWithF10) {
    Builder b;
    open_blink_editor(b).press(key::up).snapshot("up");
    b.pc->press(key::right).snapshot("right");
    b.pc->press(key::f10).snapshot("stored");
    EXPECT_EQ(b.run(), std::nullopt);

    const auto& up = b.pc->snapshot_named("up");
    EXPECT_EQ(pc::attr_at(up.cells, 39, 16), highlight);
    EXPECT_EQ(pc::attr_at(up.cells, 43, 16), highlight);
    EXPECT_EQ(pc::attr_at(up.cells, 39, 17), text);
    EXPECT_EQ(up.cursor.row, 16);

    const auto& right = b.pc->snapshot_named("right");
    EXPECT_EQ(pc::attr_at(right.cells, 39, 16), text);  // left behind
    EXPECT_EQ(right.cursor.column, 40);

    // Without a pin, Right moves just the left edge: 39 becomes 40 while the right edge stays at
    // 44, so the rectangle shrinks. Up moved the top and bottom together from 17 and 18 to 16 and
    // 17.
    expect_area(b.kit->doc.blink_area, area(40, 44, 16, 17));
    const auto& stored = b.pc->snapshot_named("stored");
    EXPECT_TRUE(stored.cursor.hidden());
    EXPECT_EQ(pc::text_at(stored.cells, 28, 13, 31), "Edit Lower Part of Intro Screen");
    // The part from offset 36 on is columns 64 to 75. The editor's heading reached into them, and
    // the menu line that returns to this row must have cleared them.
    EXPECT_EQ(pc::text_at(stored.cells, 28, 15, 48).substr(36), std::string(12, ' '));
}

TEST(BlinkArea, EscDropsEveryMove) {
    Builder b;
    const auto before = b.kit->doc.blink_area;
    // The keys move the row, set the pin and shift the right edge twice, so Esc is tested against
    // each kind of change at once and with the pin still set.
    open_blink_editor(b).keys({key::down, key::enter, key::right, key::right, key::esc});
    EXPECT_EQ(b.run(), std::nullopt);
    expect_area(b.kit->doc.blink_area, before);
    EXPECT_TRUE(b.pc->cursor().hidden());
}

TEST(BlinkArea, PinMarksTheEdgeAndMovesTheRightEdge) {
    Builder b;
    // Enter switches the arrows from the left edge to the right one. The cursor jumps to the last
    // covered column, 43, which is the right edge 44 minus one. Right then makes the edge 45, two
    // Left make it 43, and the second Enter returns the cursor to column 39.
    open_blink_editor(b).press(key::enter).snapshot("pinned");
    b.pc->press(key::right).snapshot("wider");
    b.pc->press(key::left, 2).snapshot("narrower");
    b.pc->press(key::enter).snapshot("unpinned").press(key::f10);
    EXPECT_EQ(b.run(), std::nullopt);

    const auto& pinned = b.pc->snapshot_named("pinned");
    EXPECT_EQ(pc::attr_at(pinned.cells, 39, 17), outer);  // the pin mark
    EXPECT_EQ(pinned.cursor.column, 43);

    const auto& wider = b.pc->snapshot_named("wider");
    EXPECT_EQ(wider.cursor.column, 44);
    EXPECT_EQ(pc::attr_at(wider.cells, 43, 17), highlight);
    EXPECT_EQ(pc::attr_at(wider.cells, 44, 17), text);  // keeps its hue under the cursor

    const auto& narrower = b.pc->snapshot_named("narrower");
    EXPECT_EQ(narrower.cursor.column, 42);
    EXPECT_EQ(pc::attr_at(narrower.cells, 43, 17), text);
    EXPECT_EQ(pc::attr_at(narrower.cells, 44, 17), text);

    const auto& unpinned = b.pc->snapshot_named("unpinned");
    // Releasing the pin marks the edge being left, now the last covered column 42, in the same hue
    // that marked column 39 when the pin was set.
    EXPECT_EQ(pc::attr_at(unpinned.cells, 42, 17), outer);
    EXPECT_EQ(unpinned.cursor.column, 39);
    expect_area(b.kit->doc.blink_area, area(39, 43, 17, 18));
}

// A rectangle of more than one row (from a file) moves whole and stays within rows 16-19.
TEST(BlinkArea, TallRectangleMovesWhole) {
    Builder b;
    b.kit->doc.blink_area = area(39, 44, 17, 19);
    // Two rows are covered, so the top can go down no further than 18 without the bottom leaving
    // row 19; the second and third Down have no effect. Five Up then go from 18 to 16 and stop
    // there.
    open_blink_editor(b).press(key::down, 3).snapshot("down");
    b.pc->press(key::up, 5).press(key::right).snapshot("up").press(key::f10);
    EXPECT_EQ(b.run(), std::nullopt);

    const auto& down = b.pc->snapshot_named("down");
    EXPECT_EQ(pc::attr_at(down.cells, 41, 17), text);
    EXPECT_EQ(pc::attr_at(down.cells, 41, 18), highlight);
    EXPECT_EQ(pc::attr_at(down.cells, 41, 19), highlight);
    EXPECT_EQ(down.cursor.row, 18);

    const auto& up = b.pc->snapshot_named("up");
    for (int row = 16; row <= 19; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(pc::attr_at(up.cells, 39, row), text);  // left behind on both rows
        // After the moves the rectangle covers rows 16 and 17 from column 40 on. Rows 18 and 19,
        // highlighted a moment ago, must have returned to the text hue.
        EXPECT_EQ(pc::attr_at(up.cells, 42, row), row < 18 ? highlight : text);
    }
    expect_area(b.kit->doc.blink_area, area(40, 44, 16, 18));
}

TEST(BlinkArea, ResizedAndMovedToItsLimits) {
    struct Case {
        const char* name;
        std::vector<std::pair<pc::Key, int>> keys;
        menucore::BlinkArea expected;
    };
    // Each case presses more keys than the way is long. Left 20 times from 39 would reach 19 but
    // stops at 28. Unpinned, the left edge may meet the right one at 44, which leaves no width;
    // pinned, the right edge stops at 40, one column beyond the left. Going right, 44 + 40 = 84 is
    // held at 76, one past the last column.
    const std::vector<Case> cases = {
        {"left edge to column 28", {{key::left, 20}}, area(28, 44, 17, 18)},
        {"left edge up to the right edge", {{key::right, 9}}, area(44, 44, 17, 18)},
        {"right edge to 76", {{key::enter, 1}, {key::right, 40}}, area(39, 76, 17, 18)},
        {"right edge keeps one column", {{key::enter, 1}, {key::left, 9}}, area(39, 40, 17, 18)},
        {"top row 16", {{key::up, 5}}, area(39, 44, 16, 17)},
        {"bottom row 19", {{key::down, 5}}, area(39, 44, 19, 20)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Builder b;
        open_blink_editor(b);
        for (const auto& [k, times] : c.keys) b.pc->press(k, times);
        b.pc->snapshot("limit").press(key::f10);
        EXPECT_EQ(b.run(), std::nullopt);
        expect_area(b.kit->doc.blink_area, c.expected);
        const auto& limit = b.pc->snapshot_named("limit");
        EXPECT_EQ(limit.cursor.row, c.expected.blink_top);
        // The exact column depends on which edge was being moved, so only its bounds are checked.
        // Even with the right edge at 76, or with no width left, the cursor must stay within
        // columns 28 to 75.
        EXPECT_GE(limit.cursor.column, 28);
        EXPECT_LE(limit.cursor.column, 75);
    }
}

}  // namespace
}  // namespace zinekit::test
