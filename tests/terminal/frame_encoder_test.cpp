// The frame encoder: what it sends for a frame, a change, colours, the pointer and the cursor.
#include "pc/frame_encoder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using pc::Cell;
using pc::make_cell;
using pc::vt::ColourDepth;
using pc::vt::CursorDialect;
using pc::vt::EncoderOptions;
using pc::vt::FrameEncoder;
using pc::vt::PointerOverlay;
using Screen = std::array<Cell, pc::screen_cells>;

// The tests expect this pair around whatever is sent, and an empty string, without the pair, when
// there is nothing to send.
const std::string begin = "\x1b[?2026h", end = "\x1b[?2026l";

Screen blank(std::uint8_t attr = 0x07) {
    Screen s;
    s.fill(make_cell(' ', attr));
    return s;
}

// Takes the column first, then the row, both from 0; cells lie row by row, so (10, 5) is cell 5 *
// 80 + 10 = 410. Nothing checks the range.
Cell& at(Screen& s, int column, int row) {
    return s[static_cast<std::size_t>(row * pc::screen_columns + column)];
}

// Bit 5 of the start line is the VGA's cursor-off bit, so 0x20 hides the cursor whatever its
// place.
pc::CursorState hidden_cursor() {
    pc::CursorState c;
    c.start_line = 0x20;
    return c;
}

// An encoder that has already sent `base`, with the cursor hidden.
struct Sent {
    explicit Sent(const Screen& base, EncoderOptions options = {})
        : encoder(options), screen(base) {
        // The output of this first, full frame is thrown away. It leaves the encoder knowing the
        // screen, the pen colours and the hidden cursor, so that send returns just the difference
        // from here on. Without it each expected string would be a whole repaint.
        encoder.encode(screen, {}, hidden_cursor());
    }
    std::string send() { return encoder.encode(screen, {}, hidden_cursor()); }
    FrameEncoder encoder;
    Screen screen;
};

TEST(FrameEncoder, FirstFrameClearsAndSendsEveryCellInOneSynchronizedBlock) {
    FrameEncoder e;
    Screen s = blank();
    at(s, 0, 0) = make_cell('A', 0x07);
    at(s, 79, 24) = make_cell('Z', 0x07);
    const std::string out = e.encode(s, {}, hidden_cursor());
    ASSERT_EQ(out.rfind(begin, 0), 0u);
    ASSERT_GE(out.size(), end.size());
    EXPECT_EQ(out.substr(out.size() - end.size()), end);
    // The search starts at 1 to pass over the opening sequence at 0; a second one would mean the
    // frame was split into two blocks.
    EXPECT_EQ(out.find(begin, 1), std::string::npos);
    EXPECT_NE(out.find("\x1b[2J"), std::string::npos);
    // The column is left out of "1H" because it defaults to 1. The SGR starts with 0, a reset,
    // since the pen is not known before the first frame.
    EXPECT_NE(out.find("\x1b[1H\x1b[0;37;40mA"), std::string::npos);
    EXPECT_NE(out.find("\x1b[25H"), std::string::npos);  // each row placed absolutely
    EXPECT_NE(out.find("Z\x1b[?25l" + end), std::string::npos);
}

TEST(FrameEncoder, AnUnchangedFrameSendsNothing) {
    Sent f(blank());
    EXPECT_EQ(f.send(), "");
}

TEST(FrameEncoder, ChangesSendOnlyTheirCellsWithTheLeastMovement) {
    // Changes are given as column, row from 0, while the sequences count from 1: (10, 5) becomes
    // "6;11H". One blank is shorter than any move, but 29 unchanged cells cost more than the five
    // bytes of "\x1b[41G". In the last case the gap cell is 0x07 and the pen 0x70, so writing it
    // would need two colour changes, and "\x1b[C" is cheaper.
    const struct {
        const char* what;
        std::vector<std::tuple<int, int, Cell>> changes;
        std::string expected;
    } cases[] = {
        {"one cell", {{10, 5, make_cell('x', 0x07)}}, "\x1b[6;11Hx"},
        {"two neighbours: no move between",
         {{10, 5, make_cell('x', 0x07)}, {11, 5, make_cell('y', 0x07)}},
         "\x1b[6;11Hxy"},
        {"a short gap is written again",
         {{10, 5, make_cell('x', 0x07)}, {12, 5, make_cell('y', 0x07)}},
         "\x1b[6;11Hx y"},
        {"a long gap is stepped over",
         {{10, 5, make_cell('x', 0x07)}, {40, 5, make_cell('y', 0x07)}},
         "\x1b[6;11Hx\x1b[41Gy"},
        {"next row",
         {{10, 5, make_cell('x', 0x07)}, {3, 6, make_cell('y', 0x07)}},
         "\x1b[6;11Hx\x1b[7;4Hy"},
        {"new colour only where it changes",
         {{10, 5, make_cell('x', 0x1E)},
          {11, 5, make_cell('y', 0x1E)},
          {12, 5, make_cell('z', 0x1F)}},
         "\x1b[6;11H\x1b[93;44mxy\x1b[97mz"},
        {"after a non-ASCII glyph the column is set again",
         {{10, 5, make_cell(0xB0, 0x07)}, {11, 5, make_cell('y', 0x07)}},
         "\x1b[6;11H\xe2\x96\x91\x1b[12Gy"},
        {"character 0 shows blank",
         {{0, 0, make_cell(0, 0x07)}, {1, 0, make_cell(1, 0x07)}},
         "\x1b[1H \xe2\x98\xba"},
        {"the gap is not written again in another colour",
         {{10, 5, make_cell('x', 0x70)}, {12, 5, make_cell('y', 0x70)}},
         "\x1b[6;11H\x1b[30;47mx\x1b[Cy"},
    };
    for (const auto& c : cases) {
        // A new encoder for each case, so neither pen nor position carries over; the pen is 0x07
        // from the blank base, which is why 0x07 cells need no SGR.
        Sent f(blank());
        for (const auto& [column, row, cell] : c.changes) at(f.screen, column, row) = cell;
        EXPECT_EQ(f.send(), begin + c.expected + end) << c.what;
        // The second send checks that the encoder recorded what it sent; if it did not, the same
        // cells would come out again.
        EXPECT_EQ(f.send(), "") << c.what;
    }
}

TEST(FrameEncoder, AfterGlyphsOfAGroupSeenOneCellWideTheColumnIsNotSetAgain) {
    const std::string shade = "\xe2\x96\x91", line = "\xe2\x94\x80", block = "\xe2\x96\x88";
    Sent f(blank());
    // Shades and blocks are marked narrow but box drawing is not, so the two ways of placing the
    // next cell meet in one row.
    f.encoder.set_narrow(pc::vt::GlyphGroup::shades);
    f.encoder.set_narrow(pc::vt::GlyphGroup::blocks);
    at(f.screen, 10, 5) = make_cell(0xB0, 0x07);  // shade
    at(f.screen, 11, 5) = make_cell(0xDB, 0x07);  // block
    at(f.screen, 12, 5) = make_cell(0xC4, 0x07);  // box drawing: still the safe way
    at(f.screen, 13, 5) = make_cell('y', 0x07);
    at(f.screen, 15, 5) = make_cell(0xB0, 0x07);
    // Shade and block advance the column by a known 1, so the next glyph follows directly. After
    // the line the column is in doubt and "\x1b[14G" places the y in column 13. The blank at 14 is
    // rewritten to reach the last shade.
    EXPECT_EQ(f.send(), begin + "\x1b[6;11H" + shade + block + line + "\x1b[14Gy " + shade + end);
    // An unchanged narrow glyph in a short gap is written again instead of a move.
    at(f.screen, 9, 5) = make_cell('a', 0x07);
    // Columns 9 and 11 change and 10 does not. The row is still the one last written, so
    // "\x1b[10G" is enough to get to column 9, and the shade between costs no extra move.
    at(f.screen, 11, 5) = make_cell('b', 0x07);
    EXPECT_EQ(f.send(), begin + "\x1b[10Ga" + shade + "b" + end);
}

TEST(GlyphWidthProbe, AsksForEachGroupAndReadsTheAnswers) {
    using pc::vt::GlyphGroup;
    const FrameEncoder encoder;
    // Each glyph is drawn at column 1, so a report of column 2 means one cell wide and column 3
    // means two. Reports are matched to the groups in the order of the request. Four of them
    // complete the probe, as in the split case, and so does the status answer "\x1b[0n" with none.
    // "\x1b[1;2R" names row 1, not the probe's row 2, and so stays with the typed input.
    const struct {
        const char* what;
        std::vector<std::string> replies;  // as they arrive, in pieces
        bool complete;
        std::vector<GlyphGroup> narrow;
        std::string typed;
    } cases[] = {
        {"all one cell wide",
         {"\x1b[2;2R\x1b[2;2R\x1b[2;2R\x1b[2;2R\x1b[0n"},
         true,
         {GlyphGroup::box_drawing, GlyphGroup::shades, GlyphGroup::blocks, GlyphGroup::square},
         ""},
        {"two cells wide, and split anywhere",
         {"\x1b[2;3R\x1b", "[2;", "2R\x1b[2;3", "R\x1b[2;3R"},
         true,
         {GlyphGroup::shades},
         ""},
        {"no position reports: only the status answer", {"\x1b[0n"}, true, {}, ""},
        {"keys typed meanwhile are kept, a modified F3 among them",
         {"a\x1b[1;2R\x1b[2;2R\x1b[A\x1b[2;2R\x1b[2;2R\x1b[2;3R"},
         true,
         {GlyphGroup::box_drawing, GlyphGroup::shades, GlyphGroup::blocks},
         "a\x1b[1;2R\x1b[A"},
        {"no answer at all", {}, false, {}, ""},
        {"a cut-off sequence is handed on once the probe gives up",
         {"\x1b[2;2R\x1b["},
         false,
         {GlyphGroup::box_drawing},
         "\x1b["},
    };
    for (const auto& c : cases) {
        pc::vt::GlyphWidthProbe probe(encoder);
        bool complete = false;
        // Keeps the answer for the last piece, since a probe is complete once everything has
        // arrived; with no pieces it stays false.
        for (const auto& piece : c.replies) complete = probe.feed(piece);
        EXPECT_EQ(complete, c.complete) << c.what;
        // Has to come before take_input: an unfinished "\x1b[" is held back as a possible reply
        // until the probe is told to stop waiting.
        probe.finish();
        EXPECT_EQ(probe.narrow_groups(), c.narrow) << c.what;
        EXPECT_EQ(probe.take_input(), c.typed) << c.what;
    }
    // One glyph of each group at the start of row 2, each followed by a position request.
    EXPECT_EQ(pc::vt::GlyphWidthProbe(encoder).request(),
              "\x1b[2H\xe2\x94\x80\x1b[6n\x1b[2H\xe2\x96\x91\x1b[6n\x1b[2H\xe2\x96\x88\x1b[6n"
              "\x1b[2H\xe2\x96\xa0\x1b[6n\x1b[5n");
}

TEST(FrameEncoder, ACodePage437TerminalGetsOneByteACellAndNoControlCodes) {
    EncoderOptions cp437;
    cp437.charset = pc::vt::Charset::cp437;
    // In this character set a glyph is a single byte, so no column needs setting after it. Codes
    // such as 0x1B and 0x07 would act as Esc and bell if sent raw; they go out as '<' and 0xF9
    // instead.
    const struct {
        const char* what;
        std::vector<std::tuple<int, int, Cell>> changes;
        std::string expected;
    } cases[] = {
        {"glyphs as they are, one cell each: no column set again",
         {{10, 5, make_cell(0xB0, 0x07)},
          {11, 5, make_cell(0xDB, 0x07)},
          {12, 5, make_cell('y', 0x07)}},
         "\x1b[6;11H\xb0\xdby"},
        {"the control range as look-alikes, character 0 blank",
         {{0, 0, make_cell(0, 0x07)},
          {1, 0, make_cell(0x1B, 0x07)},
          {2, 0, make_cell(0x18, 0x07)},
          {3, 0, make_cell(0x07, 0x07)},
          {4, 0, make_cell(0x7F, 0x07)}},
         "\x1b[1H <^\xf9^"},
    };
    for (const auto& c : cases) {
        Sent f(blank(), cp437);
        for (const auto& [column, row, cell] : c.changes) at(f.screen, column, row) = cell;
        EXPECT_EQ(f.send(), begin + c.expected + end) << c.what;
    }
    // Whatever is on the screen, no byte of the control range but Esc's sequences is sent.
    Sent f(blank(), cp437);
    // Puts all 256 codes into the first 256 cells: rows 0 to 2 in full and the first 16 cells of
    // row 3.
    for (int ch = 0; ch < 256; ++ch)
        f.screen[static_cast<std::size_t>(ch)] = make_cell(static_cast<std::uint8_t>(ch), 0x07);
    std::string out = f.send();
    for (std::size_t i = 0; i < out.size(); ++i) {
        const auto b = static_cast<unsigned char>(out[i]);
        if (b == 0x1B) {
            // Starting at i + 2 passes over Esc and '['. The search stops on the final letter and
            // the loop's ++i steps past it. The list has to hold the final letter of each sequence
            // the encoder can send here, or the scan runs on into text.
            i = out.find_first_of("HGmCqlhJ", i + 2);  // to the end of the sequence
            continue;
        }
        EXPECT_TRUE(b >= 0x20 && b != 0x7F) << "byte " << int(b) << " at " << i;
    }
}

// The SGR the encoder sends for a cell of this attribute when the pen is unknown.
std::string sgr_for(std::uint8_t attr, EncoderOptions options = {}) {
    // The whole screen has the one attribute, so the first SGR after the clear is the one for it.
    FrameEncoder e(options);
    const std::string out = e.encode(blank(attr), {}, hidden_cursor());
    // Looking from the clear onwards passes over any reset sent before it. Adding 2 then drops Esc
    // and '[', and the length leaves out the 'm': "\x1b[0;37;40m" gives "0;37;40".
    const auto at_sgr = out.find("\x1b[0", out.find("\x1b[2J"));
    const auto m = out.find('m', at_sgr);
    return out.substr(at_sgr + 2, m - at_sgr - 2);
}

TEST(FrameEncoder, DosColoursBecomeTheirAnsiCodes) {
    const EncoderOptions truecolor{.colours = ColourDepth::truecolor};
    const EncoderOptions no_blink{.blink = false};
    // Without colours the attribute is shown by style, as on a monochrome adapter: 0x70 is
    // reversed, 0x01 underlined, 0x0F bold, and bit 7 still blinks.
    const EncoderOptions mono{.colours = ColourDepth::monochrome};
    // The low four bits are the foreground, bits 4 to 6 the background. DOS and ANSI swap the red
    // and blue bits, so DOS 1 becomes 34 and DOS 4 becomes 31. 0x9C is foreground 12, which gives
    // 91, on background 1, which gives 44, with blink. Without blink bit 7 joins the background,
    // making it 9, which gives 104.
    const struct {
        std::uint8_t attr;
        EncoderOptions options;
        std::string expected;
    } cases[] = {
        {0x07, {}, "0;37;40"},
        {0x01, {}, "0;34;40"},         // DOS 1 is blue
        {0x04, {}, "0;31;40"},         // DOS 4 is red
        {0x06, {}, "0;33;40"},         // brown
        {0x1F, {}, "0;97;44"},         // bright white on blue, never bold
        {0x4E, {}, "0;93;41"},         // yellow on red
        {0x30, {}, "0;30;46"},         // black on cyan
        {0x9C, {}, "0;91;44;5"},       // bit 7 blinks
        {0x9C, no_blink, "0;91;104"},  // or, without blink, a bright background
        {0x1E, truecolor, "0;38;2;255;255;85;48;2;0;0;170"},
        {0x06, truecolor, "0;38;2;170;85;0;48;2;0;0;0"},
        {0x07, mono, "0"},
        {0x70, mono, "0;7"},
        {0x01, mono, "0;4"},
        {0x0F, mono, "0;1"},
        {0x87, mono, "0;5"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sgr_for(c.attr, c.options), c.expected) << std::hex << int(c.attr);
}

TEST(FrameEncoder, ThePointerIsLaidOverTheShownCellOnly) {
    Sent f(blank());
    at(f.screen, 3, 2) = make_cell('A', 0x07);
    // Sends the A first, so that the next output holds nothing but the pointer, and leaves the
    // terminal on row 2, where "\x1b[4G" needs no row.
    f.send();
    const PointerOverlay pointer{
        .visible = true, .column = 3, .row = 2, .screen_mask = 0x77FF, .pointer_mask = 0x7700};
    // (0x0741 AND 0x77FF) XOR 0x7700 = 0x7041: the same character, colours inverted.
    EXPECT_EQ(f.encoder.encode(f.screen, pointer, hidden_cursor()),
              begin + "\x1b[4G\x1b[30;47mA" + end);
    // The caller's screen must stay as it was: a pointer written into it would be read back by the
    // program as its own cell.
    EXPECT_EQ(at(f.screen, 3, 2), make_cell('A', 0x07));
    // Moving away shows the cell as it is again, and the new one inverted.
    PointerOverlay moved = pointer;
    // Two cells differ now, though the screen is the same. The blank at column 4 turns from 0x0720
    // into 0x7020 and follows the A without a move.
    moved.column = 4;
    EXPECT_EQ(f.encoder.encode(f.screen, moved, hidden_cursor()),
              begin + "\x1b[4G\x1b[37;40mA\x1b[30;47m " + end);
    moved.visible = false;
    EXPECT_EQ(f.encoder.encode(f.screen, moved, hidden_cursor()),
              begin + "\x1b[5G\x1b[37;40m " + end);
}

TEST(FrameEncoder, TheCursorTakesItsShapeAndPlace) {
    const struct {
        std::uint8_t start, end;
        CursorDialect dialect;
        std::string expected;
    } cases[] = {
        {6, 7, CursorDialect::xterm, "\x1b[3 q\x1b[?25h\x1b[11;21H"},
        {0, 7, CursorDialect::xterm, "\x1b[1 q\x1b[?25h\x1b[11;21H"},
        {6, 7, CursorDialect::linux_console, "\x1b[?2c\x1b[?25h\x1b[11;21H"},
        {0, 7, CursorDialect::linux_console, "\x1b[?6c\x1b[?25h\x1b[11;21H"},
    };
    for (const auto& c : cases) {
        Sent f(blank(), {.cursor = c.dialect});
        pc::CursorState cursor;
        cursor.start_line = c.start;
        cursor.end_line = c.end;
        cursor.column = 20;
        cursor.row = 10;
        EXPECT_EQ(f.encoder.encode(f.screen, {}, cursor), begin + c.expected + end);
        EXPECT_EQ(f.encoder.encode(f.screen, {}, cursor), "");
        // A change elsewhere sends the cursor back to its place.
        at(f.screen, 0, 0) = make_cell('q', 0x07);
        // Drawing the q moved the terminal's own cursor, so it is put back last; shape and
        // visibility have not changed and are not repeated.
        EXPECT_EQ(f.encoder.encode(f.screen, {}, cursor), begin + "\x1b[1Hq\x1b[11;21H" + end);
        // The start line still says visible, so it is the row alone, past the 25 of the screen,
        // that hides the cursor.
        cursor.row = 30;  // off the screen: not shown
        EXPECT_EQ(f.encoder.encode(f.screen, {}, cursor), begin + "\x1b[?25l" + end);
    }
}

TEST(FrameEncoder, TheAreaIsDrawnAtItsOrigin) {
    Sent f(blank());
    // Column first, then row, from 0: cell (0, 0) now lands at row 3, column 11 of the terminal.
    // Cells sent earlier are in the wrong place, hence the full repaint.
    f.encoder.set_origin(10, 2);
    at(f.screen, 0, 0) = make_cell('A', 0x07);
    const std::string full = f.send();
    EXPECT_NE(full.find("\x1b[2J"), std::string::npos);  // a full repaint at the new place
    EXPECT_NE(full.find("\x1b[3;11H\x1b[0;37;40mA"), std::string::npos);
    // 79 + 10 + 1 gives column 90.
    at(f.screen, 79, 24) = make_cell('B', 0x07);
    EXPECT_EQ(f.send(), begin + "\x1b[90GB" + end);  // still on the last row drawn
}

TEST(FrameEncoder, ASmallTerminalGetsANoticeThatFitsAndThenAFullRepaint) {
    Sent f(blank());
    // The arguments are the terminal's columns and rows. The opening words take 25 columns and fit
    // into 30; what follows is cut off.
    const std::string notice = f.encoder.notice(30, 1);
    EXPECT_NE(notice.find("Please make this terminal"), std::string::npos);
    EXPECT_EQ(notice.find("80x25"), std::string::npos);      // cut at 30 columns
    EXPECT_EQ(notice.find("It is now"), std::string::npos);  // only one row
    EXPECT_NE(f.encoder.notice(80, 10).find("It is now 80x10."), std::string::npos);
    EXPECT_NE(f.encoder.notice(80, 10).find("Ctrl-C leaves the program."), std::string::npos);
    // The screen has not changed since it was sent, but the notice has overwritten it on the
    // terminal, so the encoder must forget what it believed was shown.
    EXPECT_NE(f.send().find("\x1b[2J"), std::string::npos);
}

}  // namespace

namespace {

TEST(FrameEncoderBlink, IceAndSoftBlinkResendOnlyTheBlinkingCells) {
    Screen s = blank();
    at(s, 3, 2) = make_cell('B', 0x9C);  // blinks
    at(s, 4, 2) = make_cell('n', 0x1C);  // does not
    // Switching bit 7 to bright backgrounds (iCE) sends that cell again, and only it.
    Sent ice(s);
    // 0x9C changes from blinking on blue to steady on bright blue, while the 0x1C cell has bit 7
    // clear and looks the same either way. The cell in the screen is not touched; the mode alone
    // causes the resend.
    ice.encoder.set_blink(false);
    EXPECT_EQ(ice.send(), begin + "\x1b[3;4H\x1b[91;104mB" + end);
    EXPECT_EQ(ice.send(), "");
    ice.encoder.set_blink(true);
    // The pen is still 91 on 104 from the last send, so the foreground is left out and just the
    // background and the blink are set.
    EXPECT_EQ(ice.send(), begin + "\x1b[4G\x1b[44;5mB" + end);

    // Soft blink: never the terminal's blink; the character hides and shows with the phase.
    Sent soft(s, {.soft_blink = true});
    // The first frame showed the B, so the hidden phase has to replace it with a blank in the same
    // colours. Setting the same phase again changes nothing.
    soft.encoder.set_blink_phase(false);
    EXPECT_EQ(soft.send(), begin + "\x1b[3;4H\x1b[91;44m " + end);
    soft.encoder.set_blink_phase(false);
    EXPECT_EQ(soft.send(), "");
    soft.encoder.set_blink_phase(true);
    EXPECT_EQ(soft.send(), begin + "\x1b[4GB" + end);
    // iCE wins over soft blink: a bright background, shown whatever the phase.
    soft.encoder.set_blink(false);
    // With the phase hidden, soft blink would send a blank here; the B in the expected string
    // shows that bit 7 is now read as background. The pen already has foreground 91, so 104 is
    // enough.
    soft.encoder.set_blink_phase(false);
    EXPECT_EQ(soft.send(), begin + "\x1b[4G\x1b[104mB" + end);
}

TEST(FrameEncoderBlink, ThePhaseFollowsTheVgaRate) {
    // 16 frames shown and 16 hidden at 70 frames a second: a change every 228.6 ms.
    EXPECT_TRUE(pc::blink_phase_shown(0));
    // At 228 ms, 228 * 70 / 1000 = 15.96, still frame 15 and shown; 229 gives 16.03, the first
    // hidden frame. In the same way 457 is in frame 31 and 458 in frame 32, where the character
    // returns.
    EXPECT_TRUE(pc::blink_phase_shown(228));
    EXPECT_FALSE(pc::blink_phase_shown(229));
    EXPECT_FALSE(pc::blink_phase_shown(457));
    EXPECT_TRUE(pc::blink_phase_shown(458));
    EXPECT_EQ(pc::next_blink_change(0), 229);
    EXPECT_EQ(pc::next_blink_change(229), 458);
    // Takes times just before and after a change as well as far from 0, up to the last millisecond
    // of a day.
    for (const std::int64_t ms : {1, 228, 230, 1000, 86'399'999}) {
        const std::int64_t next = pc::next_blink_change(ms);
        EXPECT_GT(next, ms);
        // A phase lasts 228.57 ms and changes fall on whole milliseconds, so the wait can be 229
        // but no longer.
        EXPECT_LE(next - ms, 229);
        // The phase must differ between next - 1 and next: a time that came one millisecond early
        // or late would find the same phase on both sides.
        EXPECT_NE(pc::blink_phase_shown(next), pc::blink_phase_shown(next - 1)) << ms;
    }
}

}  // namespace
