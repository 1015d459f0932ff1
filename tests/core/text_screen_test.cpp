// The cell primitives, frames, the box column, the cursor, the clock and the fatal message,
// read back from the scripted PC's screen.
#include <gtest/gtest.h>

#include <set>

#include "core_fixture.h"

namespace menucore::test {
namespace {

using pc::make_cell;

// ---- Cells --------------------------------------------------------------------------------------

TEST(PutText, FieldTerminatorAndFill) {
    ScreenRig rig;
    rig.paint_all();
    // The end column is exclusive: the field is columns 10 to 19. The three letters take 10 to 12,
    // the terminator takes 13, and the fill character covers the remaining six cells up to 19, so
    // column 20 must keep its paint.
    rig.screen.put_text(10, 20, 3, "abc", 0x1F, 0xC4);
    EXPECT_EQ(rig.pc.text(10, 3, 3), "abc");
    EXPECT_EQ(rig.cell(13, 3), make_cell(0, 0x1F));  // the terminator
    for (int x = 14; x < 20; ++x) EXPECT_EQ(rig.cell(x, 3), make_cell(0xC4, 0x1F)) << x;
    EXPECT_EQ(rig.cell(20, 3), make_cell('#', 0x1E));
    EXPECT_EQ(rig.cell(9, 3), make_cell('#', 0x1E));

    // No fill character: blank cells of character 0 after the terminator.
    rig.screen.put_text(10, 20, 4, "abc", 0x1F, 0);
    // Column 19 is the last cell of the field, so this shows that the blanks reach the field's end
    // and do not stop at the terminator.
    EXPECT_EQ(rig.cell(19, 4), make_cell(0, 0x1F));

    // Exactly the field's width: no terminator cell.
    rig.screen.put_text(30, 35, 3, "abcde", 0x2A, 0);
    EXPECT_EQ(rig.pc.text(30, 3, 5), "abcde");
    EXPECT_EQ(rig.cell(35, 3), make_cell('#', 0x1E));

    // Longer than the field: cut at its end. An empty or reversed field writes nothing.
    rig.screen.put_text(40, 43, 3, "abcdef", 0x2A, 0);
    EXPECT_EQ(rig.pc.text(40, 3, 4), "abc#");
    rig.screen.put_text(50, 50, 3, "abc", 0x2A, 0);
    rig.screen.put_text(50, 45, 3, "abc", 0x2A, 0);
    // Reading from column 45 covers the reversed field 50 to 45 as well as the empty one at 50, so
    // a loop running backwards would show up here.
    EXPECT_EQ(rig.pc.text(45, 3, 6), "######");

    // A text ending at its field's last byte, with no zero byte, still gets its terminator cell.
    Field<3> full{'x', 'y', 'z'};
    // The letters fill columns 60 to 62. The scan has to stop at the array's own size of 3, since
    // there is no zero to stop it; the terminator then lands on 63 and the fill on 64 and 65.
    rig.screen.put_text(60, 66, 3, full, 0x2A, '-');
    EXPECT_EQ(rig.cell(63, 3), make_cell(0, 0x2A));
    EXPECT_EQ(rig.pc.text(64, 3, 3), "--#");
}

TEST(PutText, ControlCharactersBecomeBlanksInTheCallersText) {
    ScreenRig rig;
    Field<8> text{'a', '\t', 'b', 0x1F, 0x80, 0xFF};
    // The first pass changes the caller's buffer in place, so the second one draws from the
    // already altered text. Both must show the same cells, which proves that the rewriting does no
    // harm when a field is redrawn.
    for (int pass = 0; pass < 2; ++pass) {
        rig.screen.put_text(0, 8, 0, text, 0x07, 0);
        EXPECT_EQ(rig.pc.character(0, 0), 'a');
        EXPECT_EQ(rig.pc.character(1, 0), ' ');
        EXPECT_EQ(rig.pc.character(3, 0), ' ');
        EXPECT_EQ(rig.pc.character(4, 0), 0x80);  // high characters as they are
        EXPECT_EQ(rig.pc.character(5, 0), 0xFF);
    }
    // The bytes 0x09 and 0x1F are now spaces in the buffer itself, while 0x80 is unchanged. Code
    // that reuses a field after drawing it sees the altered text.
    EXPECT_EQ(text[1], ' ');
    EXPECT_EQ(text[3], ' ');
    EXPECT_EQ(text[4], 0x80);

    // The same rule for constant text, which stays as it is.
    rig.screen.put_text(0, 5, 1, std::string_view("x\ty"), 0x07, 0);
    EXPECT_EQ(rig.pc.text(0, 1, 3), "x y");
}

TEST(Cells, WritesOutsideTheScreenAreDroppedCellByCell) {
    ScreenRig rig;
    rig.paint_all();
    // Comparing the complete screen, not chosen cells, also catches a write that wrapped to
    // another row. Column 80 of row 0, for instance, would land on column 0 of row 1 if the offset
    // were computed without a column check.
    const pc::Screen before = rig.pc.screen();
    rig.screen.put_char(80, 0, 'x', 0x07);
    rig.screen.put_char(-1, 5, 'x', 0x07);
    rig.screen.put_char(0, 25, 'x', 0x07);
    rig.screen.put_char(3, -1, 'x', 0x07);
    // Each rectangle has one range wholly off the screen and the other covering it in full: first
    // columns -100 to -2 on all rows, then all columns from row 25 down.
    rig.screen.fill_rect(-100, -1, 0, 25, 0x07, 'x');
    rig.screen.fill_rect(0, 80, 25, 30000, 0x07, 'x');
    rig.screen.recolour(80, 5000, 3, 0x07);
    rig.screen.recolour(0, 10, 25, 0x07);
    rig.screen.put_text(0, 30000, -3, "long", 0x07, 'f');
    rig.screen.box_mode = 1;
    rig.screen.draw_frame(100, 200, -50, -10, 0x07, frame_styles[0]);
    EXPECT_EQ(rig.pc.screen(), before);
    // Reading outside the screen gives 0 and not a neighbouring cell. The painted screen holds '#'
    // throughout, so a wrapped read would return that character.
    EXPECT_EQ(rig.screen.char_at(80, 0), 0);
    EXPECT_EQ(rig.screen.char_at(-1, 0), 0);

    // A row that runs off the right edge does not wrap onto the next one.
    rig.screen.put_text(76, 90, 3, "abcdefgh", 0x07, 'f');
    EXPECT_EQ(rig.pc.text(76, 3, 4), "abcd");
    EXPECT_EQ(rig.cell(0, 4), make_cell('#', 0x1E));
    // The rectangle covers columns 78 to 84 and rows 23 to 26, so just the four cells at columns
    // 78 and 79 of rows 23 and 24 are on the screen.
    rig.screen.fill_rect(78, 85, 23, 27, 0x4F, 'z');
    EXPECT_EQ(rig.pc.text(78, 24, 2), "zz");
    EXPECT_EQ(rig.cell(77, 24), make_cell('#', 0x1E));
    // A frame partly off the screen draws the part that is on it.
    rig.screen.draw_frame(70, 90, 20, 30, 0x07, frame_styles[0]);
    // The right edge at column 90 and the bottom at row 30 are both off the screen. Column 79
    // therefore shows the horizontal line and row 24 the left side; the frame is cut, not shrunk
    // to fit with corners of its own.
    EXPECT_EQ(rig.pc.character(70, 20), 0xDA);
    EXPECT_EQ(rig.pc.character(79, 20), 0xC4);
    EXPECT_EQ(rig.pc.character(70, 24), 0xB3);
}

TEST(Cells, FillRectRecolourAndCharAt) {
    ScreenRig rig;
    rig.paint_all();
    // Both ends are exclusive, unlike those of draw_frame: this fills columns 2 to 4 on rows 1 and
    // 2. The '#' on either side and on row 3 marks the limits.
    rig.screen.fill_rect(2, 5, 1, 3, 0x34, 'q');
    EXPECT_EQ(rig.pc.text(1, 1, 5), "#qqq#");
    EXPECT_EQ(rig.pc.text(1, 2, 5), "#qqq#");
    EXPECT_EQ(rig.pc.text(2, 3, 3), "###");
    EXPECT_EQ(rig.pc.attr(4, 2), 0x34);
    // Character 0 is written as it stands; it does not mean "keep the character". Column 4 lies
    // past this smaller rectangle and still holds 'q'.
    rig.screen.fill_rect(2, 4, 1, 2, 0x34, 0);
    EXPECT_EQ(rig.cell(2, 1), make_cell(0, 0x34));
    EXPECT_EQ(rig.screen.char_at(4, 1), 'q');

    // The arguments are first column, number of cells and row, so the second 2 is the row and the
    // range is columns 3 and 4. The characters stay and just the attributes change.
    rig.screen.recolour(3, 2, 2, 0x5B);
    EXPECT_EQ(rig.cell(3, 2), make_cell('q', 0x5B));
    EXPECT_EQ(rig.cell(4, 2), make_cell('q', 0x5B));
    EXPECT_EQ(rig.cell(5, 2), make_cell('#', 0x1E));
    // Hue 0: the outer hue with its foreground inverted.
    rig.doc.hues.outer_hue = 0x2F;
    // With 0x2F the background 2 is kept and the foreground F becomes its inverse 0, which gives
    // 0x20.
    rig.screen.recolour(3, 1, 2, 0);
    EXPECT_EQ(rig.pc.attr(3, 2), 0x20);
}

TEST(Cells, ClearScreen) {
    ScreenRig rig;
    rig.paint_all();
    rig.screen.clear_screen();
    for (pc::Cell c : rig.pc.screen()) ASSERT_EQ(c, make_cell(0, 0x07));
}

// The host logs 'h' for each hide of the mouse pointer and 's' for each show. A single cell goes
// out with no log entry, and clear_screen hides the pointer without showing it again, so its
// caller is left with a hidden pointer.
TEST(Cells, PointerIsHiddenAroundEveryMultiCellWrite) {
    struct Case {
        const char* name;
        void (*draw)(ScreenRig&);
        const char* log;
    } cases[] = {
        {"put_char", [](ScreenRig& r) { r.screen.put_char(1, 1, 'x', 7); }, ""},
        {"fill_rect", [](ScreenRig& r) { r.screen.fill_rect(1, 5, 1, 3, 7, 'x'); }, "hs"},
        {"put_text", [](ScreenRig& r) { r.screen.put_text(1, 5, 1, "ab", 7, 0); }, "hs"},
        {"recolour", [](ScreenRig& r) { r.screen.recolour(1, 5, 1, 7); }, "hs"},
        {"draw_frame", [](ScreenRig& r) { r.screen.draw_frame(1, 9, 1, 4, 7, frame_styles[0]); },
         "hs"},
        {"draw_title_glyph", [](ScreenRig& r) { r.screen.draw_title_glyph('A', 1, 1, 7); }, "hs"},
        {"clear_screen", [](ScreenRig& r) { r.screen.clear_screen(); }, "h"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new rig for each case starts with an empty log, so the string holds the calls of that
        // one drawing.
        ScreenRig rig(Flavor::runtime);
        c.draw(rig);
        EXPECT_EQ(rig.host.pointer_log, c.log);
    }
    // The composite drawings hide first and show as often as they hide.
    ScreenRig rig(Flavor::runtime);
    // Only the ends and the totals are compared, so both nested pairs such as "hhss" and
    // consecutive ones such as "hshs" pass. The exact number of pairs inside a composite drawing
    // is left free.
    const auto balanced = [&](const std::string& log) {
        return !log.empty() && log.front() == 'h' && log.back() == 's' &&
               std::count(log.begin(), log.end(), 'h') == std::count(log.begin(), log.end(), 's');
    };
    std::array<Field<topic_title_width>, 5> titles{};
    rig.screen.draw_boxes(5, rig.doc.hues.text_hue, titles);
    EXPECT_TRUE(balanced(rig.host.pointer_log)) << rig.host.pointer_log;
    rig.host.pointer_log.clear();
    // The highlight hue makes this a selected box, which also has its page drawn, as the DrawBox
    // test below shows.
    rig.screen.draw_box(10, titles[1], rig.doc.hues.highlight_hue);
    EXPECT_TRUE(balanced(rig.host.pointer_log)) << rig.host.pointer_log;
    rig.host.pointer_log.clear();
    rig.screen.draw_title();
    EXPECT_TRUE(balanced(rig.host.pointer_log)) << rig.host.pointer_log;
}

// ---- Builder's editing helpers ------------------------------------------------------------------

TEST(EditingHelpers, ShiftCellsRightAndLeft) {
    ScreenRig rig;
    rig.paint_all('.', 0x07);
    rig.screen.put_text(10, 16, 2, "abcdef", 0x1F, 0);
    // The last argument is the last column written. Column 11 keeps its old 'b', so the letter
    // appears twice until the caller overwrites it, and the 'f' at column 15 is lost.
    rig.screen.shift_cells_right(10, 2, 15);  // cells 11-14 move to 12-15
    EXPECT_EQ(rig.pc.text(10, 2, 7), "abbcde.");
    EXPECT_EQ(rig.pc.attr(15, 2), 0x1F);

    rig.screen.put_text(10, 16, 3, "abcdef", 0x1F, 0);
    // Here the second argument is the exclusive end of the field. The cell freed at column 15
    // becomes character 0 in the given hue.
    rig.screen.shift_cells_left(10, 16, 3, 0x4E);  // cells 11-15 move to 10-14
    EXPECT_EQ(rig.pc.text(10, 3, 7), "bcdef .");
    // The text helper shows a zero cell as a blank, so the cell itself is compared to tell 0 from
    // a space.
    EXPECT_EQ(rig.cell(15, 3), make_cell(0, 0x4E));

    // At the right edge nothing spills onto the next row.
    rig.screen.put_text(75, 80, 4, "vwxyz", 0x1F, 0);
    // The end column 80 is already off the screen. Column 79 would move there and is dropped, so
    // 'z' disappears while 'v' to 'y' move one to the right.
    rig.screen.shift_cells_right(74, 4, 80);
    EXPECT_EQ(rig.pc.text(75, 4, 5), "vvwxy");
    EXPECT_EQ(rig.pc.character(0, 5), '.');
}

TEST(EditingHelpers, TextEndAndReadField) {
    ScreenRig rig;
    rig.paint_all(0, 0x07);
    // The word occupies columns 12 to 15 with two spaces on both sides. The control cell put at
    // column 20 below counts as blank too, otherwise text_end would answer 21 instead of 16.
    rig.screen.put_text(10, 30, 5, "  word  ", 0x07, 0);
    rig.pc.video()[5 * 80 + 20] = make_cell(0x0D, 0x07);
    EXPECT_EQ(rig.screen.text_end(9, 29, 5), 16);   // after the last non-blank
    // The end column comes back when nothing is found, so a caller cannot take the result for the
    // end of a text without knowing that the range held one.
    EXPECT_EQ(rig.screen.text_end(16, 29, 5), 29);  // all blank: end, not start + 1

    // Leading blanks and control cells become spaces; the first control cell after the text
    // ends the string.
    rig.pc.video()[6 * 80 + 10] = make_cell(0, 0x07);
    rig.pc.video()[6 * 80 + 11] = make_cell(0x01, 0x07);
    rig.screen.put_text(12, 20, 6, "ab cd", 0x07, 0);  // terminator cell 0 at column 17
    rig.pc.video()[6 * 80 + 18] = make_cell('z', 0x07);
    // One byte larger than the ten cells read, to leave room for the closing zero. Filling it with
    // 0xEE first shows which bytes read_field really wrote.
    Field<11> buffer;
    buffer.fill(0xEE);
    rig.screen.read_field(10, 10, 6, buffer);
    // Columns 10 and 11 come before the text, so their control cells turn into spaces. The control
    // cell at column 17 comes after it and becomes the zero at index 7.
    EXPECT_EQ(field_text(buffer), "  ab cd");
    EXPECT_EQ(buffer[8], 'z');  // copied, but after the zero that ends the string
    EXPECT_EQ(buffer[10], 0);
}

// ---- Cursor and display -------------------------------------------------------------------------

TEST(Cursor, ShapesAndMoves) {
    struct Case {
        bool mono;
        Word insert_mode;
        std::uint8_t start, end;
    } cases[] = {{false, 0, 0, 8}, {false, 1, 7, 8}, {true, 0, 0, 13}, {true, 1, 11, 13}};
    for (const auto& c : cases) {
        ScreenRig rig;
        rig.screen.mono_display = c.mono ? 1 : 0;
        rig.screen.set_cursor_shape(c.insert_mode);
        EXPECT_EQ(rig.pc.cursor().start_line, c.start);
        EXPECT_EQ(rig.pc.cursor().end_line, c.end);
    }
    ScreenRig rig;
    rig.screen.hide_cursor();
    EXPECT_TRUE(rig.pc.cursor().hidden());
    rig.screen.show_cursor();
    EXPECT_EQ(rig.pc.cursor().start_line, 12);
    EXPECT_EQ(rig.pc.cursor().end_line, 13);

    rig.paint_all();
    // The arguments are the new column and row, then the old column and row, then the hue for the
    // cell being left. The cursor goes to column 30 while just the attribute at column 29 changes.
    rig.screen.move_cursor(30, 8, 29, 8, 0x5A);
    EXPECT_EQ(rig.cell(29, 8), make_cell('#', 0x5A));
    EXPECT_EQ(rig.pc.cursor().column, 30);
    EXPECT_EQ(rig.pc.cursor().row, 8);
    rig.screen.move_cursor(31, 8, 30, 8, 0);  // hue 0: the highlight hue
    EXPECT_EQ(rig.pc.attr(30, 8), rig.doc.hues.highlight_hue);
    // An old column of 0 stands for "no old position", so a caller cannot have a cell in column 0
    // recoloured through this method.
    rig.screen.move_cursor(5, 5, 0, 8, 0x11);  // no old position: nothing recoloured
    EXPECT_EQ(rig.pc.attr(0, 8), 0x1E);
    EXPECT_EQ(rig.pc.cursor().column, 5);
}

// The runtime sets the video mode, which clears the screen and resets the cursor. The builder does
// not, so its screen and cursor must survive. The hues are chosen by adapter in both programs.
TEST(Display, DetectDisplayForBothProgramsAndBothAdapters) {
    struct Case {
        Flavor flavor;
        bool mono;
        bool cleared;
        std::uint8_t cursor_start;  // after the runtime's mode set: 6 for mode 3, 11 for mode 7
    } cases[] = {
        {Flavor::builder, false, false, 6},
        {Flavor::builder, true, false, 6},
        {Flavor::runtime, false, true, 6},
        {Flavor::runtime, true, true, 11},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.flavor == Flavor::builder ? "builder" : "runtime") +
                     (c.mono ? " mono" : " colour"));
        ScreenRig rig(c.flavor, pc::ScriptedOptions{.monochrome = c.mono});
        rig.paint_all();
        // The painted cells and this unusual cursor shape are markers: a start line of 1
        // afterwards means that no mode was set. For the builder rows this 1 is expected, and
        // cursor_start is not used.
        rig.pc.set_cursor_type(1, 2);
        rig.screen.detect_display();
        EXPECT_EQ(rig.screen.mono_display, c.mono ? 1 : 0);
        EXPECT_EQ(rig.doc.hues.outer_hue, c.mono ? 0x70 : 0x2F);
        EXPECT_EQ(rig.doc.hues.highlight_frame_hue, 0x2F);
        EXPECT_EQ(rig.cell(0, 0), c.cleared ? make_cell(0x20, 0x07) : make_cell('#', 0x1E));
        EXPECT_EQ(rig.pc.cursor().start_line, c.flavor == Flavor::builder ? 1 : c.cursor_start);
    }
}

TEST(FatalMessage, ClearsShowsTheTextAndEndsWithStatusOne) {
    ScreenRig rig(Flavor::runtime);
    rig.paint_all();
    // Hidden on purpose beforehand, so that the check for a visible cursor below proves that
    // fatal_message turned it on again.
    rig.screen.hide_cursor();
    rig.doc.hues.instruct_hue = 0x0C;
    // The lambda has no return statement because fatal_message ends the scripted program and does
    // not come back. The result of run_scripted is that exit status.
    const auto status =
        pc::run_scripted([&]() -> int { rig.screen.fatal_message("CFG.MEU Not Found"); });
    EXPECT_EQ(status, 1);
    EXPECT_EQ(rig.pc.text(20, 10, 17), "CFG.MEU Not Found");
    EXPECT_EQ(rig.pc.attr(20, 10), 0x0C);
    // The message takes 17 cells from column 20, so its terminator is at column 37. The message's
    // hue continues to column 59, and from column 60 the cleared screen's 0x07 shows.
    EXPECT_EQ(rig.cell(37, 10), make_cell(0, 0x0C));
    EXPECT_EQ(rig.cell(59, 10), make_cell(0, 0x0C));
    EXPECT_EQ(rig.cell(60, 10), make_cell(0, 0x07));
    EXPECT_EQ(rig.cell(0, 0), make_cell(0, 0x07));
    EXPECT_FALSE(rig.pc.cursor().hidden());
    EXPECT_EQ(rig.pc.last_words(), "CFG.MEU Not Found");
    // The pointer is hidden once and not shown again, since the program ends here.
    EXPECT_EQ(rig.host.pointer_log, "h");
}

// ---- Frames -------------------------------------------------------------------------------------

// The hues of a frame's parts, read back from the screen.
struct FrameHues {
    std::uint8_t top, left, right, bottom, top_left, top_right, bottom_left, bottom_right;
};

// The sides are sampled at the row just below the top edge and not halfway down, because a topic
// box such as rows 7 to 9 has a single inner row. The frame needs at least three rows for the
// samples to be distinct parts.
FrameHues frame_hues(const ScreenRig& rig, int x1, int x2, int y1, int y2) {
    const auto a = [&](int x, int y) { return rig.pc.attr(x, y); };
    return {a((x1 + x2) / 2, y1),
            a(x1, y1 + 1),
            a(x2, y1 + 1),
            a((x1 + x2) / 2, y2),
            a(x1, y1),
            a(x2, y1),
            a(x1, y2),
            a(x2, y2)};
}

TEST(DrawFrame, EveryStyleInBothModesAndBothPrograms) {
    for (Flavor flavor : {Flavor::builder, Flavor::runtime}) {
        for (std::size_t s = 0; s < frame_styles.size(); ++s) {
            const auto& style = frame_styles[s];
            SCOPED_TRACE("style " + std::to_string(s));
            ScreenRig rig(flavor);
            rig.paint_all();
            rig.screen.box_mode = 1;
            // Unlike fill_rect, draw_frame includes both ends: the corners are at columns 26 and
            // 77 and rows 7 and 20. A style's eight bytes run top left, top, top right, left,
            // right, bottom left, bottom, bottom right.
            rig.screen.draw_frame(26, 77, 7, 20, 0x78, style);
            EXPECT_EQ(rig.pc.character(26, 7), style[0]);
            EXPECT_EQ(rig.pc.character(50, 7), style[1]);
            EXPECT_EQ(rig.pc.character(77, 7), style[2]);
            EXPECT_EQ(rig.pc.character(26, 12), style[3]);
            EXPECT_EQ(rig.pc.character(77, 12), style[4]);
            EXPECT_EQ(rig.pc.character(26, 20), style[5]);
            EXPECT_EQ(rig.pc.character(50, 20), style[6]);
            EXPECT_EQ(rig.pc.character(77, 20), style[7]);
            // Inner margin in the text hue, the inside blank in the frame's hue.
            const Byte blank = flavor == Flavor::runtime ? 0x20 : 0;
            EXPECT_EQ(rig.cell(27, 12), make_cell(blank, 0x70));
            EXPECT_EQ(rig.cell(76, 12), make_cell(blank, 0x70));
            EXPECT_EQ(rig.cell(50, 12), make_cell(0, 0x78));
            EXPECT_EQ(rig.cell(25, 12), make_cell('#', 0x1E));
            EXPECT_EQ(rig.cell(78, 12), make_cell('#', 0x1E));
            EXPECT_EQ(rig.cell(50, 21), make_cell('#', 0x1E));

            // The outer frame: filled with the shade, no inner margin.
            rig.screen.box_mode = 0;
            rig.screen.draw_frame(0, 79, 0, 22, 0x2F, style);
            EXPECT_EQ(rig.cell(1, 5), make_cell(0xB0, 0x2F));
            EXPECT_EQ(rig.cell(78, 21), make_cell(0xB0, 0x2F));
            EXPECT_EQ(rig.cell(0, 0), make_cell(style[0], 0x2F));
            EXPECT_EQ(rig.cell(79, 22), make_cell(style[7], 0x2F));
            EXPECT_EQ(rig.cell(0, 23), make_cell('#', 0x1E));
        }
    }
    // The loop compares the screen with the same table that draw_frame reads, so a wrong byte in
    // the table would go unnoticed there. These two styles are therefore checked against literal
    // values.
    EXPECT_EQ(frame_styles[0],
              (std::array<Byte, 8>{0xDA, 0xC4, 0xBF, 0xB3, 0xB3, 0xC0, 0xC4, 0xD9}));
    EXPECT_EQ(frame_styles[5],
              (std::array<Byte, 8>{0xDB, 0xDF, 0xDB, 0xDB, 0xDB, 0xDB, 0xDC, 0xDB}));
}

// With shading on, the top, the left side and both upper corners are the light part, and the
// remaining four parts are the dark one. The frame hue 0x2F keeps its light part and darkens to
// 0x2E; the text hue 0x71 brightens to 0x79 and darkens to 0x70. Frames on rows 0 to 22 use the
// light hue all round.
TEST(DrawFrame, ShadingAndMarginHues) {
    struct Case {
        const char* name;
        Word shading;
        Word hue;
        int y1, y2;
        std::uint8_t light, dark, margin;
    } cases[] = {
        {"topic box, frame hue", 1, 0x2F, 7, 9, 0x2F, 0x2E, 0x70},
        {"outer frame stays", 1, 0x2F, 0, 22, 0x2F, 0x2F, 0x70},
        {"text hue brightens", 1, 0x71, 7, 9, 0x79, 0x70, 0x70},
        {"text hue on the outer row", 1, 0x71, 0, 22, 0x79, 0x79, 0x70},
        {"no shading", 0, 0x71, 7, 9, 0x71, 0x71, 0x70},
        {"highlight box: highlight margin", 0, 0x21, 7, 9, 0x21, 0x21, 0x21},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScreenRig rig;
        rig.doc.hues.frame_hue = 0x2F;
        rig.doc.hues.text_hue = 0x70;
        rig.doc.hues.highlight_hue = 0x21;
        // A hue counts as the text hue by comparison with the document's value, so the document
        // must hold 0x71 for those cases to take that branch.
        if (c.hue == 0x71) rig.doc.hues.text_hue = 0x71;
        rig.doc.shading = c.shading;
        rig.screen.box_mode = 1;
        rig.screen.draw_frame(2, 23, c.y1, c.y2, c.hue, frame_styles[0]);
        const FrameHues h = frame_hues(rig, 2, 23, c.y1, c.y2);
        // The margin is drawn in the document's text hue, which was just changed for the 0x71
        // cases. The 0x70 in their table rows is therefore replaced here.
        const std::uint8_t margin = c.hue == 0x71 ? 0x71 : c.margin;
        EXPECT_EQ(h.top, c.light);
        EXPECT_EQ(h.left, c.light);
        EXPECT_EQ(h.top_left, c.light);
        EXPECT_EQ(h.top_right, c.light);
        EXPECT_EQ(h.right, c.dark);
        EXPECT_EQ(h.bottom, c.dark);
        EXPECT_EQ(h.bottom_left, c.dark);
        EXPECT_EQ(h.bottom_right, c.dark);
        EXPECT_EQ(rig.pc.attr(3, c.y1 + 1), margin);
        EXPECT_EQ(rig.pc.attr(10, c.y1 + 1), c.hue);  // the inside keeps the frame's own hue
    }
}

TEST(DrawFrame, CustomBackgroundDrawsNoFrame) {
    ScreenRig rig;
    rig.custom_background = 1;
    rig.paint_all();
    const pc::Screen before = rig.pc.screen();
    // In mode 0 the outer frame would cover the picture with its shade, so with a custom
    // background the call must leave the screen exactly as it was.
    rig.screen.box_mode = 0;
    rig.screen.draw_frame(0, 79, 0, 22, 0x2F, frame_styles[2]);
    EXPECT_EQ(rig.pc.screen(), before);

    rig.screen.box_mode = 1;
    // In mode 1 the inside is still blanked so that text stays readable, but from the frame's own
    // top left corner: columns 2 to 22 and rows 7 and 8. The right column 23 and the bottom row 9
    // keep what was there.
    rig.screen.draw_frame(2, 23, 7, 9, 0x78, frame_styles[2]);
    for (int y = 7; y <= 8; ++y)
        for (int x = 2; x <= 22; ++x)
            ASSERT_EQ(rig.cell(x, y), make_cell(0, 0x78)) << x << "," << y;
    EXPECT_EQ(rig.cell(23, 7), make_cell('#', 0x1E));
    EXPECT_EQ(rig.cell(2, 9), make_cell('#', 0x1E));
}

// ---- The box column -----------------------------------------------------------------------------

std::array<Field<topic_title_width>, 5> box_titles() {
    std::array<Field<topic_title_width>, 5> titles{};
    for (int k = 0; k < 5; ++k)
        set_field(titles[static_cast<std::size_t>(k)], "Box " + std::to_string(k));
    return titles;
}

// The box rows in the order their frames appeared.
std::vector<int> boxes_in_drawing_order(ScreenRig& rig, int count) {
    // The order cannot be read from the finished screen, so the host's hide callback looks at the
    // boxes' top left corners while draw_boxes runs. A row is recorded the first time its corner
    // is no longer '#', which needs a screen painted with '#' beforehand.
    std::vector<int> order;
    std::set<int> seen;
    const auto look = [&] {
        for (int row = 7; row <= 19; row += 3)
            if (rig.pc.character(2, row) != '#' && seen.insert(row).second) order.push_back(row);
    };
    rig.host.on_hide = look;
    rig.screen.draw_boxes(count, rig.doc.hues.text_hue, box_titles());
    // A last look finds a box whose frame appeared after the final hide. The callback is then
    // removed because it refers to local variables that end with this function.
    look();
    rig.host.on_hide = nullptr;
    return order;
}

// The boxes do not appear from top to bottom: five come as 10, 19, 13, 16 and 7, and three as 10,
// 13 and 7. A count of 9 draws the same five as a count of 5.
TEST(DrawBoxes, OrderAndCount) {
    struct Case {
        int count;
        std::vector<int> rows;
    } cases[] = {
        {0, {}}, {1, {7}}, {3, {10, 13, 7}}, {5, {10, 19, 13, 16, 7}}, {9, {10, 19, 13, 16, 7}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("count " + std::to_string(c.count));
        ScreenRig rig;
        rig.paint_all();
        EXPECT_EQ(boxes_in_drawing_order(rig, c.count), c.rows);
        // The drawing switches box_mode for its frames and must put it back to 0, or the next
        // outer frame would be drawn as a box.
        EXPECT_EQ(rig.screen.box_mode, 0);
        for (int row : c.rows) {
            // Boxes are three rows apart starting at row 7, so row 16 gives (16 - 7) / 3 = 3 and
            // the title "Box 3".
            const int k = (row - 7) / 3;
            EXPECT_EQ(rig.pc.text(4, row + 1, 5), "Box " + std::to_string(k));
            EXPECT_EQ(rig.pc.attr(4, row + 1), rig.doc.hues.text_hue);
            EXPECT_EQ(rig.pc.attr(2, row), rig.doc.hues.frame_hue);
        }
        // The boxes are drawn in the text hue, so none counts as selected and no page is
        // requested.
        EXPECT_TRUE(rig.host.pages.empty());
        if (c.rows.size() < 5) {
            EXPECT_EQ(rig.pc.character(2, 7 + 3 * static_cast<int>(c.rows.size())), '#');
        }
    }
}

TEST(DrawBoxes, CustomBackgroundIsCopiedFirstEvenWithNoBoxes) {
    ScreenRig rig;
    rig.paint_all();
    // Characters repeat after 26 cells and attributes after 128, so a picture copied one column or
    // one row out of place would differ in its cells.
    for (std::size_t i = 0; i < rig.image.size(); ++i)
        rig.image[i] = make_cell(static_cast<Byte>('a' + i % 26), static_cast<Byte>(i % 128));
    rig.custom_background = 1;
    rig.screen.draw_boxes(0, rig.doc.hues.text_hue, box_titles());
    for (int i = 0; i < image_cells; ++i)
        ASSERT_EQ(rig.pc.screen()[static_cast<std::size_t>(i)],
                  rig.image[static_cast<std::size_t>(i)]);
    // The picture covers rows 0 to 23, which is 24 * 80 = 1920 cells. Row 24 is not part of it and
    // keeps its paint.
    EXPECT_EQ(rig.cell(0, 24), make_cell('#', 0x1E));

    // With boxes: the picture behind, only the boxes' blank insides over it.
    rig.screen.draw_boxes(2, rig.doc.hues.text_hue, box_titles());
    EXPECT_EQ(rig.pc.text(4, 8, 5), "Box 0");
    EXPECT_EQ(rig.cell(23, 7), rig.image[7 * 80 + 23]);  // no frame edge
    // Row 7 is where the top edge would otherwise be; with a custom background the blank inside
    // begins on that row.
    EXPECT_EQ(rig.cell(3, 7), make_cell(0, 0x78));
}

TEST(DrawBox, SelectedBoxDrawsItsPage) {
    ScreenRig rig;
    rig.paint_all();
    rig.doc.hues.highlight_frame_hue = 0x4C;
    Field<line_width> long_title{};
    set_field(long_title, "Eighteen characterXYZ");
    // Row 16 is box 3, and the highlight hue marks it as selected: its page is drawn and its frame
    // takes highlight_frame_hue.
    rig.screen.draw_box(16, long_title, rig.doc.hues.highlight_hue);
    EXPECT_EQ(rig.host.pages, std::vector<int>{3});
    EXPECT_EQ(rig.pc.attr(2, 16), 0x4C);
    // The title is cut after 18 characters, at column 21, and a blank follows at column 22. The
    // caller's string keeps all 21 characters, as the check below shows.
    EXPECT_EQ(rig.pc.text(4, 17, 19), "Eighteen character ");
    EXPECT_EQ(rig.pc.attr(4, 17), rig.doc.hues.highlight_hue);
    EXPECT_EQ(rig.screen.box_mode, 0);
    EXPECT_EQ(field_text(long_title), "Eighteen characterXYZ");

    rig.screen.draw_box(7, long_title, rig.doc.hues.text_hue);
    // The list still holds the single 3 from the first call, so drawing in the text hue added no
    // page.
    EXPECT_EQ(rig.host.pages, std::vector<int>{3});
    EXPECT_EQ(rig.pc.attr(2, 7), rig.doc.hues.frame_hue);
    rig.screen.draw_box(10, long_title, 0x13);  // any other hue frames in itself
    EXPECT_EQ(rig.pc.attr(2, 10), 0x13);
    EXPECT_EQ(rig.pc.character(2, 10), frame_styles[5][0]);
}

TEST(DrawPage, EightLinesWithZerosAsBlanks) {
    ScreenRig rig;
    rig.paint_all();
    std::array<Field<40>, 8> lines{};
    set_field(lines[0], "First line");
    set_field(lines[7], "Last line");
    rig.screen.draw_page(lines, 8, 0x70);
    // A line fills columns 28 to 67. The ten letters are followed by 30 blanks, with the paint
    // untouched on both sides.
    EXPECT_EQ(rig.pc.text(27, 8, 42), "#First line" + std::string(30, ' ') + "#");
    // The text helper would show character 0 as a blank too, so this checks that the unused end of
    // the line was written as real spaces.
    EXPECT_EQ(rig.cell(67, 8), make_cell(0x20, 0x70));
    EXPECT_EQ(rig.pc.text(28, 15, 9), "Last line");
    EXPECT_EQ(rig.pc.text(28, 16, 1), "#");
}

// ---- The builder's clock ------------------------------------------------------------------------

TEST(Clock, RefreshDrawsAtOnceWithoutTakingAKey) {
    // The hours run to 12 and start again at 01, so 13:30 shows as 01:30. Midnight is the
    // exception: it shows as 00 and not 12, while noon stays 12.
    struct Case {
        pc::TimeOfDay time;
        const char* shown;
    } cases[] = {{{0, 0}, "00:00"},   {{9, 5}, "09:05"},  {{12, 0}, "12:00"},
                 {{13, 30}, "01:30"}, {{0, 15}, "00:15"}, {{23, 59}, "11:59"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        ScreenRig rig(Flavor::builder, pc::ScriptedOptions{.start = c.time});
        // The key is queued before the wait, so the wait has no idle time in which to notice a new
        // minute. The clock still has to be drawn, because clock_refresh asks for it.
        rig.pc.type("k");
        rig.screen.clock_refresh = 1;
        rig.screen.wait_key_with_clock();
        EXPECT_EQ(rig.pc.text(0, 24, 5), c.shown);
        for (int x = 0; x < 5; ++x) EXPECT_EQ(rig.pc.attr(x, 24), 0x04);
        // The request is used up by one drawing; it must be set again for the next forced refresh.
        EXPECT_EQ(rig.screen.clock_refresh, 0);
        EXPECT_EQ(rig.pc.read_key(), 'k');
    }
}

TEST(Clock, FollowsTheMinuteWhileWaiting) {
    ScreenRig rig(Flavor::builder, pc::ScriptedOptions{.start = {23, 58, 50}});
    // Starting at 23:58:50, 20 seconds lead to 23:59:10 and another 60 to 00:00:10. The snapshots
    // thus see both a minute change and the change from 11:59 to 00:00 within a single wait.
    rig.pc.snapshot("first").idle(20).snapshot("next").idle(60).snapshot("midnight").type("k");
    rig.screen.wait_key_with_clock();
    EXPECT_EQ(pc::text_at(rig.pc.snapshot_named("first").cells, 0, 24, 5), "11:58");
    EXPECT_EQ(pc::text_at(rig.pc.snapshot_named("next").cells, 0, 24, 5), "11:59");
    EXPECT_EQ(pc::text_at(rig.pc.snapshot_named("midnight").cells, 0, 24, 5), "00:00");
    EXPECT_EQ(rig.pc.read_key(), 'k');  // the wait leaves the key to its caller

    // The next wait in the same minute leaves the clock alone.
    rig.pc.video()[24 * 80] = make_cell('x', 0x07);
    rig.pc.type("j");
    rig.screen.wait_key_with_clock();
    EXPECT_EQ(rig.pc.character(0, 24), 'x');
}

}  // namespace
}  // namespace menucore::test
