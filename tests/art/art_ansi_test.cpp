// ANSI art and code page 437 text: what the console rules make of a file, and the writer's round
// trips.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "art/art.h"
#include "art_test_support.h"

namespace {

using art::Byte;
using art::make_cell;
using art_test::bytes;

// Feeds short byte strings and built canvases through the ANSI and text readers and writers, and
// checks cells, sizes, warnings and exact output bytes. A table of named cases drives the reading
// rules: each input is parsed with default options and compared with a few expected cells. The
// writer tests go the other way, encoding a canvas and mostly parsing the result again, so they
// rely on the reading rules the table pins down. The tests share only the constant table, so they
// can run in any order.
struct Expect {
    int column, row;
    art::Cell cell;
};

// Only the listed cells are compared, so a case has to name every position that matters to its
// rule, blanks included. The iCE flag is compared in each case, and its default of false makes the
// other cases prove that nothing turns it on by accident.
struct AnsiCase {
    std::string name;
    std::string input;
    int height;                 // rows the picture has
    std::vector<Expect> cells;  // cells that must hold these values
    bool ice = false;
};

// The count must not be negative: the cast would turn it into a huge size.
std::string repeat(char c, int n) { return std::string(static_cast<std::size_t>(n), c); }

// Attributes are PC bytes: blink in bit 7, background in bits 4 to 6, foreground in bits 0 to 3.
// ANSI numbers red 1 and blue 4 where the PC has 4 and 1, so 5;44;33 gives 0x80 + 0x10 + 0x06 =
// 0x96. Reverse swaps the colours but leaves bold on the foreground: bright green 0x0A becomes
// 0x28. Literals are split after \x1a and \x1b where the next letter is a hex digit that would
// otherwise join the escape, and the input holding a zero byte needs its explicit length.
const std::vector<AnsiCase> ansi_cases = {
    {"plain characters and CR LF",
     "AB\r\nC",
     2,
     {{0, 0, make_cell('A', 7)},
      {1, 0, make_cell('B', 7)},
      {0, 1, make_cell('C', 7)},
      {1, 1, art::blank_cell}}},
    {"a full row wraps at once",
     repeat('A', 80) + "B",
     2,
     {{79, 0, make_cell('A', 7)}, {0, 1, make_cell('B', 7)}}},
    {"CR LF after a full row leaves an empty row",
     repeat('A', 80) + "\r\nB",
     3,
     {{0, 1, art::blank_cell}, {0, 2, make_cell('B', 7)}}},
    {"a lone LF starts the next row", "AB\nC", 2, {{0, 1, make_cell('C', 7)}}},
    {"colours in ANSI order become PC order",
     "\x1b[31mR\x1b[34mB\x1b[42mG",
     1,
     {{0, 0, make_cell('R', 0x04)}, {1, 0, make_cell('B', 0x01)}, {2, 0, make_cell('G', 0x21)}}},
    {"bold is a bright foreground that outlives a colour change",
     "\x1b[1;31mA\x1b[32mB\x1b[22mC",
     1,
     {{0, 0, make_cell('A', 0x0C)}, {1, 0, make_cell('B', 0x0A)}, {2, 0, make_cell('C', 0x02)}}},
    {"blink is bit 7; reset clears all",
     "\x1b[5;44;33mA\x1b[0mB\x1b[mC",
     1,
     {{0, 0, make_cell('A', 0x96)}, {1, 0, make_cell('B', 0x07)}, {2, 0, make_cell('C', 0x07)}}},
    {"bright colours and reverse",
     "\x1b[91;104mA\x1b[0;7;1;32mB",
     1,
     {{0, 0, make_cell('A', 0x9C)}, {1, 0, make_cell('B', 0x28)}}},
    {"256-colour forms are skipped whole",
     "\x1b[38;5;1;32mA\x1b[48;2;1;2;3;41mB",
     1,
     {{0, 0, make_cell('A', 0x02)}, {1, 0, make_cell('B', 0x42)}}},
    {"cursor position, forward, back, up, down",
     "\x1b[3;5HA\x1b[2CB\x1b[4DC\x1b[2AD\x1b[BE",
     3,
     {{7, 2, make_cell('B', 7)},
      {4, 2, make_cell('C', 7)},
      {5, 0, make_cell('D', 7)},
      {6, 1, make_cell('E', 7)}}},
    {"moves stop at the edges",
     "\x1b[99DA\x1b[500CBC\x1b[99AD",
     2,
     {{0, 0, make_cell('A', 7)},
      {79, 0, make_cell('B', 7)},
      {0, 1, make_cell('C', 7)},
      {1, 0, make_cell('D', 7)}}},
    {"row 10^9 is clamped to the row limit",
     "\x1b[1000000000;1HZ",
     art::max_rows,
     {{0, art::max_rows - 1, make_cell('Z', 7)}}},
    {"save and restore the cursor",
     "A\x1b[s\x1b[5;10HB\x1b[uC",
     5,
     {{1, 0, make_cell('C', 7)}, {9, 4, make_cell('B', 7)}}},
    {"clear screen homes and blanks what was drawn",
     "AB\r\nCD\x1b[2JE",
     2,
     {{0, 0, make_cell('E', 7)}, {1, 0, art::blank_cell}, {0, 1, art::blank_cell}}},
    {"clear to the end of the line",
     "ABCD\x1b[1;2H\x1b[K",
     1,
     {{0, 0, make_cell('A', 7)}, {1, 0, art::blank_cell}, {3, 0, art::blank_cell}}},
    {"ESC[?33h turns on iCE colours",
     "\x1b[?33h\x1b[5;41mA",
     1,
     {{0, 0, make_cell('A', 0xC7)}},
     true},
    {"Ctrl-Z ends the file",
     "AB\x1a"
     "CD",
     1,
     {{1, 0, make_cell('B', 7)}, {2, 0, art::blank_cell}}},
    {"control codes other than the console's are glyphs",
     std::string("\x01\x00\x07", 3),
     1,
     {{0, 0, make_cell(1, 7)}, {1, 0, make_cell(0, 7)}, {2, 0, make_cell(7, 7)}}},
    {"tab goes to the next multiple of 8", "A\tB", 1, {{8, 0, make_cell('B', 7)}}},
    {"unfinished and unknown sequences leave no text",
     "\x1b[12;34zA\x1b"
     "B\x1b[",
     1,
     {{0, 0, make_cell('A', 7)}, {1, 0, make_cell('B', 7)}, {2, 0, art::blank_cell}}},
    {"a sequence longer than the limit is dropped",
     "\x1b[" + repeat('1', 100) + "mA",
     1,
     {{0, 0, make_cell('A', 7)}}},
    {"huge parameters are capped, not overflowed",
     "\x1b[99999999999999999999CA",
     1,
     {{79, 0, make_cell('A', 7)}}},
};

TEST(AnsiRead, FollowsTheConsoleRules) {
    for (const AnsiCase& c : ansi_cases) {
        SCOPED_TRACE(c.name);
        const art::Parsed parsed = art::parse_ansi(bytes(c.input), {});
        EXPECT_EQ(parsed.canvas.width, 80);
        EXPECT_EQ(parsed.canvas.height, c.height);
        EXPECT_EQ(parsed.canvas.ice, c.ice);
        for (const Expect& e : c.cells) {
            // The row must exist before the cell is read. ASSERT leaves the whole test, so the
            // cases after a failing one are not run.
            ASSERT_LT(e.row, parsed.canvas.height);
            EXPECT_EQ(parsed.canvas.at(e.column, e.row), e.cell)
                << "column " << e.column << " row " << e.row;
        }
    }
}

TEST(AnsiRead, WidthComesFromTheOptionsAndRowsStopAtTheLimit) {
    // Seven letters at width 4 fill one row and put E, F and G on the second.
    const art::Parsed narrow = art::parse_ansi(bytes("ABCDEFG"), {4, true});
    EXPECT_EQ(narrow.canvas.height, 2);
    EXPECT_EQ(narrow.canvas.at(0, 1), make_cell('E', 7));

    // Rows past the limit are not drawn, and the reader says so once.
    const art::Parsed tall = art::parse_ansi(bytes(repeat('\n', art::max_rows + 10) + "X"), {});
    // The height is only bounded here, since the rows are empty and the X lies past the limit. Ten
    // surplus line feeds must still add up to a single warning.
    EXPECT_LE(tall.canvas.height, art::max_rows);
    ASSERT_EQ(tall.warnings.size(), 1u);
    EXPECT_EQ(tall.warnings[0].problem, art::Problem::rows_cut);
}

TEST(AnsiRead, PlainTextShowsEscapeAsAGlyph) {
    // The same bytes given to the ANSI reader would colour the A red. As text, each byte takes a
    // cell in the default attribute 7.
    const auto read = art::read_art(art::Format::text, bytes("\x1b[31mA"), {});
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read.value().canvas.at(0, 0), make_cell(0x1B, 7));
    EXPECT_EQ(read.value().canvas.at(1, 0), make_cell('[', 7));
}

TEST(AnsiWrite, KeepsEveryCellThroughARoundTrip) {
    // Bit 7 of an attribute means blink in one mode and a bright background in the other, so both
    // modes need their own round trip.
    for (const bool ice : {false, true}) {
        SCOPED_TRACE(ice ? "iCE" : "blink");
        art::Canvas canvas = art_test::varied_canvas(80, 30, true);
        canvas.ice = ice;
        const art::Encoded ans = art::encode_ansi(canvas, {});
        EXPECT_TRUE(ans.warnings.empty());
        // The reader gets the bytes and default options alone, so whatever the comparison covers
        // must have travelled in the bytes.
        const art::Parsed back = art::parse_ansi(ans.bytes, {});
        EXPECT_EQ(back.canvas, canvas);
        // CR LF ends exactly the rows that are not full (the last row needs none).
        int short_rows = 0;
        for (int row = 0; row + 1 < canvas.height; ++row) {
            // A blank last cell marks a row the writer may cut short. A full row has already
            // wrapped, and a CR LF after it would add an empty row.
            short_rows += canvas.at(canvas.width - 1, row) == art::blank_cell;
        }
        const std::string text(ans.bytes.begin(), ans.bytes.end());
        int line_ends = 0;
        // The search resumes two bytes on, past the pair just counted.
        for (std::size_t at = text.find("\r\n"); at != std::string::npos;
             at = text.find("\r\n", at + 2)) {
            ++line_ends;
        }
        // Without this, a canvas of full rows would satisfy the next check with 0 equal to 0.
        EXPECT_GT(short_rows, 0);
        EXPECT_EQ(line_ends, short_rows);
    }
}

TEST(AnsiWrite, WritesOnlyTheChangesOfTheAttribute) {
    art::Canvas canvas(4, 1);
    canvas.cells = {make_cell('a', 0x1E), make_cell('b', 0x1E), make_cell('c', 0x0E),
                    make_cell('d', 0x86)};
    const art::Encoded ans = art::encode_ansi(canvas, {});
    // The b shares its attribute with a, so nothing comes between them. From 0x1E to 0x0E only the
    // background changes, hence the lone 40. Going on to 0x86 has to drop bold, which is done by a
    // reset followed by blink and colour 33. The black background is not repeated, as the reset
    // already gives it.
    EXPECT_EQ(std::string(ans.bytes.begin(), ans.bytes.end()),
              "\x1b[0m\x1b[1;33;44mab\x1b[40mc\x1b[0;5;33md\x1b[0m");
}

TEST(AnsiWrite, AScreenShotLeavesOutTheLastCell) {
    const art::Canvas screen = art_test::varied_canvas(80, 25, true);
    // Filling column 80 wraps at once, so on a 25-row screen the last cell would scroll the
    // picture up.
    const art::Encoded shot = art::encode_ansi(screen, {true, true});
    const art::Parsed back = art::parse_ansi(shot.bytes, {});
    ASSERT_EQ(back.canvas.height, 25);
    // The loop covers the first 1999 cells, and the one left out must come back blank.
    for (int i = 0; i < 80 * 25 - 1; ++i) ASSERT_EQ(back.canvas.cells[i], screen.cells[i]) << i;
    EXPECT_EQ(back.canvas.cells.back(), art::blank_cell);
}

TEST(AnsiWrite, ConsoleBytesBecomeLookalikesWithAWarning) {
    art::Canvas canvas(6, 1);
    // Tab, line feed, carriage return, Ctrl-Z and escape are the bytes the reader acts on instead
    // of drawing.
    canvas.cells = {make_cell(0x09, 7), make_cell(0x0A, 7), make_cell(0x0D, 7),
                    make_cell(0x1A, 7), make_cell(0x1B, 7), make_cell('x', 7)};
    const art::Encoded ans = art::encode_ansi(canvas, {});
    ASSERT_EQ(ans.warnings.size(), 1u);
    EXPECT_EQ(ans.warnings[0].problem, art::Problem::unwritable_character);
    // One warning carries the total of five characters, not one warning for each.
    EXPECT_EQ(ans.warnings[0].count, 5u);
    const art::Parsed back = art::parse_ansi(ans.bytes, {});
    ASSERT_EQ(back.canvas.height, 1);
    // The x is still in column 5 only if each replacement took exactly one cell; a real tab alone
    // would have pushed it past column 8.
    EXPECT_EQ(back.canvas.at(5, 0), make_cell('x', 7));  // nothing moved the cursor
}

TEST(TextWrite, KeepsTheCharactersRowByRow) {
    art::Canvas canvas(80, 3);
    for (int c = 0; c < 80; ++c) canvas.at(c, 0) = make_cell('#', 0x1F);
    canvas.at(0, 1) = make_cell('h', 0x4E);
    canvas.at(1, 1) = make_cell('i', 0x4E);
    canvas.at(2, 2) = make_cell(0, 0x70);  // the painter's empty cell is a blank in text
    // Row 0 is full and gets no CR LF, row 1 is cut after "hi", and the last row comes out as 80
    // blanks though it holds only a zero character.
    const art::Encoded text = art::write_art(art::Format::text, canvas, std::nullopt, {});
    EXPECT_EQ(std::string(text.bytes.begin(), text.bytes.end()),
              repeat('#', 80) + "hi\r\n" + repeat(' ', 80));
    const auto back = art::read_art(art::Format::text, text.bytes, {});
    ASSERT_TRUE(back.ok());
    // Text keeps no colours: the 0x1F and 0x4E cells come back with attribute 7.
    EXPECT_EQ(back.value().canvas.at(79, 0), make_cell('#', 7));
    EXPECT_EQ(back.value().canvas.at(1, 1), make_cell('i', 7));
    EXPECT_EQ(back.value().canvas.height, 3);
}

}  // namespace
