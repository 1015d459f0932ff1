// The text block editor, reached through "Edit The Introductory Screen" and "Edit Lower Part of
// Intro Screen" on the navigator's "Text Editing" page. The block has 48 columns (28-75); the
// introductory text fills rows 8-14, the lower text rows 8-11.
#include <vector>

#include "builder_fixture.h"

namespace zinekit::test {
namespace {

// The second line holds the arguments for enter_entry(page, entry), both counted from 0. Page 1 is
// the navigator's box at row 10, and entry 5 is its line at row 8 + 5 = 13, the row checked after
// the lower editor closes.
constexpr int first = 28, last = 75, top = 8, bottom = 14;
constexpr int text_editing = 1, intro_entry = 0, lower_entry = 5;

// Characters of a range of a snapshot, NUL shown as '_' so empty cells and blanks differ.
std::string cells_of(const pc::Screen& s, int column, int row, int width) {
    // The raw character codes are kept, so a line-drawing cell comes out as the byte 0xC4. An
    // underscore really on the screen would look the same as an empty cell.
    std::string out;
    for (int c = column; c < column + width; ++c) {
        const auto ch = pc::char_at(s, c, row);
        out += ch == 0 ? '_' : static_cast<char>(ch);
    }
    return out;
}

// Ctrl with a letter gives the letter's place in the alphabet: E is 5 and Y is 25.
constexpr pc::Key ctrl_e = 5, ctrl_y = 25;

std::string blanks(std::size_t n) { return std::string(n, ' '); }

// Lines without a text of their own are set to an empty string, so none of the default
// introductory text shows through in a case. Texts beyond the last line are ignored.
void set_lines(std::span<Line> lines, const std::vector<std::string>& texts) {
    for (std::size_t i = 0; i < lines.size(); ++i)
        menucore::set_field(lines[i], i < texts.size() ? texts[i] : std::string{});
}

// The position is on the screen, not within the block. The length of cells is also the number of
// cells read, and '_' in it stands for NUL as in cells_of().
struct CellCheck {
    int row, column;
    std::string cells;
};

// Typing starts with the cursor at the top left of the block. cursor_column and cursor_row say
// where it must be afterwards, in screen coordinates, so 28 and 8 mean the block's first cell.
struct BlockCase {
    const char* name;
    std::vector<std::string> start;  // the introductory text before the edit
    std::vector<pc::Key> keys;
    std::vector<CellCheck> expect;
    int cursor_column, cursor_row;
};

void PrintTo(const BlockCase& c, std::ostream* os) { *os << c.name; }

class TextBlock : public ::testing::TestWithParam<BlockCase> {};

// The keys are typed into the introductory-screen editor; the screen is read while the editor
// waits for the next key, then Esc leaves the stored text as it was.
TEST_P(TextBlock, KeysGiveCellsCursorAndRowHues) {
    const auto& c = GetParam();
    Builder b;
    // This comes before run(), so the editor opens on these lines. The copy taken next is by value
    // and stays as it is while the builder works on the document.
    set_lines(b.kit->doc.intro_text, c.start);
    const auto before = b.kit->doc.intro_text;
    b.enter_entry(text_editing, intro_entry);
    for (auto k : c.keys) b.pc->press(k);
    b.pc->snapshot("block").press(key::esc);
    EXPECT_EQ(b.run(), std::nullopt);

    const auto& shot = b.pc->snapshot_named("block");
    for (const auto& e : c.expect)
        EXPECT_EQ(cells_of(shot.cells, e.column, e.row, static_cast<int>(e.cells.size())), e.cells)
            << "row " << e.row << " from column " << e.column;
    EXPECT_EQ(shot.cursor.column, c.cursor_column);
    EXPECT_EQ(shot.cursor.row, c.cursor_row);
    EXPECT_FALSE(shot.cursor.hidden());
    // Only the row holding the cursor is highlighted.
    for (int row = top; row <= bottom; ++row)
        EXPECT_EQ(pc::attr_at(shot.cells, first, row), row == c.cursor_row ? highlight : text)
            << "row " << row;
    // This holds for the cases that type or erase as well: their edits are only on the screen, and
    // Esc drops them.
    EXPECT_EQ(b.kit->doc.intro_text, before);
}

using namespace pc::key;
// 3 + 44 + 1 = 48, so the Z stands in column 75 and a shift to the right must drop it.
const std::string full_row = "abc" + std::string(44, '.') + "Z";  // 48 characters
const std::string empty_row(48, '_');

// End goes to the cell after the last character, 28 + 7 = 35 for "abc  de", but to column 75 on an
// empty row, which some cases use to reach the edge. Backspace empties the cell before the cursor
// when overwriting ("a_cdef") and closes the gap in insert mode ("acdef_"); Del closes it even
// when overwriting. Two Ctrl+Right over "one two three" go from 28 to 32 and 36, and Ctrl+Left
// returns to 32. The literal before "c" is split because the hex escape would otherwise take in
// the c as a digit.
INSTANTIATE_TEST_SUITE_P(
    Table, TextBlock,
    ::testing::Values(
        BlockCase{"typing_overwrites", {"hello"}, {'A', 'B'}, {{8, 28, "ABllo_"}}, 30, 8},
        BlockCase{"high_characters_typed_controls_ignored",
                  {"abc"},
                  {0x82, ctrl('a'), 0xFF},
                  {{8, 28,
                    "\x82\xFF"
                    "c"}},
                  30,
                  8},
        BlockCase{"insert_shifts_and_drops_the_last_cell",
                  {full_row},
                  {ins, 'X'},
                  {{8, 28, "Xabc"}, {8, 74, ".."}},
                  29,
                  8},
        BlockCase{"last_column_moves_to_next_row_without_wrapping",
                  {"", "next"},
                  {end, 'Q'},
                  {{8, 74, "_Q"}, {9, 28, "next_"}},
                  28,
                  9},
        BlockCase{
            "last_column_of_bottom_row_stays", {}, {ctrl_end, 'Q', 'R'}, {{14, 74, "_R"}}, 75, 14},
        BlockCase{"backspace_at_row_start_empties_last_cell_above",
                  {full_row, "abc"},
                  {down, backspace},
                  {{8, 73, ".._"}, {9, 28, "abc"}},
                  75,
                  8},
        BlockCase{
            "backspace_at_top_left_does_nothing", {"abc"}, {backspace}, {{8, 28, "abc"}}, 28, 8},
        BlockCase{"backspace_empties_the_cell_before",
                  {"abcdef"},
                  {right, right, backspace},
                  {{8, 28, "a_cdef"}},
                  29,
                  8},
        BlockCase{"backspace_in_insert_mode_pulls_the_row",
                  {"abcdef"},
                  {ins, right, right, backspace},
                  {{8, 28, "acdef_"}},
                  29,
                  8},
        BlockCase{"del_pulls_the_row", {"abcdef"}, {right, del}, {{8, 28, "acdef_"}}, 29, 8},
        BlockCase{"left_at_row_start_goes_to_row_above", {}, {down, left}, {}, 75, 8},
        BlockCase{"left_at_top_left_stays", {}, {left}, {}, 28, 8},
        BlockCase{"right_at_row_end_goes_to_row_below", {}, {end, right}, {}, 28, 9},
        BlockCase{"right_at_bottom_end_stays", {}, {ctrl_end, right}, {}, 75, 14},
        BlockCase{"up_and_down_keep_the_column_inside_the_block",
                  {},
                  {right, right, right, up, down, down},
                  {},
                  31,
                  10},
        BlockCase{
            "down_stops_at_the_bottom", {}, {down, down, down, down, down, down, down}, {}, 28, 14},
        BlockCase{"enter_goes_to_next_row_start",
                  {"abc"},
                  {right, right, enter},
                  {{8, 28, "abc"}},
                  28,
                  9},
        BlockCase{"enter_on_bottom_goes_to_its_start", {}, {ctrl_end, enter}, {}, 28, 14},
        BlockCase{"end_after_last_character", {"abc  de"}, {end}, {}, 35, 8},
        BlockCase{"home_and_ctrl_home", {}, {down, down, right, home, ctrl_home}, {}, 28, 8},
        BlockCase{
            "word_movements", {"one two three"}, {ctrl_right, ctrl_right, ctrl_left}, {}, 32, 8},
        BlockCase{"tab_five_columns", {}, {tab}, {}, 33, 8},
        BlockCase{"tab_in_the_last_six_columns_stays",
                  {},
                  {end, left, left, left, left, left, tab},
                  {},
                  70,
                  8},
        BlockCase{"ctrl_y_empties_the_row",
                  {"abc", "def"},
                  {down, right, ctrl_y},
                  {{8, 28, "abc"}, {9, 28, "___"}},
                  28,
                  9},
        BlockCase{
            "ctrl_e_empties_the_block_and_homes",
            {"abc", "def", "ghi"},
            {down, down, 'x', ctrl_e},
            {{8, 28, empty_row}, {9, 28, empty_row}, {10, 28, empty_row}, {14, 28, empty_row}},
            28,
            8},
        BlockCase{"page_keys_alone_do_nothing", {}, {pgdn, pgup, 'Z'}, {{8, 28, "Z"}}, 29, 8}),
    [](const auto& test) { return std::string(test.param.name); });

// A plain TEST can share the name TextBlock: it takes no parameter and is built on
// ::testing::Test, while the table's cases run under the suite name Table/TextBlock.
TEST(TextBlock, HuesLeftBehindByEditing) {
    Builder b;
    set_lines(b.kit->doc.intro_text, {"abcdef"});
    // Del leaves the row's last cell in the outer hue; moving off a row gives it back the text
    // hue.
    b.enter_entry(text_editing, intro_entry);
    b.pc->press(key::del).snapshot("del").press(key::down).snapshot("down").press(key::esc);
    EXPECT_EQ(b.run(), std::nullopt);
    // Column 74 is checked along with column 75 to show that the outer hue is confined to the
    // row's last cell.
    EXPECT_EQ(pc::attr_at(b.pc->snapshot_named("del").cells, last, 8), outer);
    EXPECT_EQ(pc::attr_at(b.pc->snapshot_named("del").cells, last - 1, 8), highlight);
    for (int c = first; c <= last; ++c) {
        // The loop takes in column 75, so the outer hue left there by Del must be gone as well.
        EXPECT_EQ(pc::attr_at(b.pc->snapshot_named("down").cells, c, 8), text) << c;
        EXPECT_EQ(pc::attr_at(b.pc->snapshot_named("down").cells, c, 9), highlight) << c;
    }
}

// Ins switches the cursor to the insert shape and back; the mode outlives the editor.
TEST(TextBlock, InsTogglesTheCursorShape) {
    Builder b;
    b.enter_entry(text_editing, intro_entry);
    b.pc->snapshot("overwrite").press(key::ins).snapshot("insert").press(key::esc);
    EXPECT_EQ(b.run(), std::nullopt);
    EXPECT_FALSE(b.pc->snapshot_named("overwrite").cursor.underline());
    EXPECT_TRUE(b.pc->snapshot_named("insert").cursor.underline());
    // This is read after Esc has closed the editor, so the 1 shows that the mode is kept in the
    // kit and that discarding the text does not reset it.
    EXPECT_EQ(b.kit->insert_mode, 1);
}

// ---- The introductory screen ---------------------------------------------------------------

TEST(IntroEditor, ShowsTextHeadingAndHelpWhereTheReaderSeesThem) {
    Builder b;
    b.enter_entry(text_editing, intro_entry);
    b.pc->snapshot("editing").press(key::esc);
    EXPECT_EQ(b.run(), std::nullopt);
    const auto& s = b.pc->snapshot_named("editing").cells;
    EXPECT_EQ(pc::text_at(s, 28, 8, 48), "This is the Introductory Screen. The reader sees");
    EXPECT_EQ(pc::text_at(s, 28, 14, 48), "available in the menu proper. Press any key...  ");
    // These are the 49 cells from column 27 to 75. The first and last are empty, the words take
    // columns 30 to 57, and an empty cell at 58 parts them from the 16 rule characters.
    EXPECT_EQ(cells_of(s, 27, 15, 49),
              "_\xC4\xC4 EDITING INTRODUCTORY SCREEN_" + std::string(16, '\xC4') + "_");
    EXPECT_EQ(pc::text_at(s, 28, 16, 49), "Edit: Type,Bckspc,Ins,Tab,Arrows,Home,End,Enter  ");
    EXPECT_EQ(pc::text_at(s, 28, 19, 49), "returns to menu. ESC discards & returns to menu. ");
    EXPECT_EQ(pc::attr_at(s, 28, 8), highlight);
    EXPECT_EQ(pc::attr_at(s, 28, 9), text);
    EXPECT_EQ(pc::attr_at(s, 28, 15), text);
}

// F10 and F7 both store every row, each as the 48 cells read back.
class IntroStores : public ::testing::TestWithParam<pc::Key> {};

TEST_P(IntroStores, EveryRowIsReadBack) {
    Builder b;
    b.enter_entry(text_editing, intro_entry);
    // "New" overwrites the first three letters of "This" and leaves "News". Down keeps the column,
    // and Ctrl+Y then empties row 9 although the cursor is not at its start.
    b.pc->type("New").press(key::down).press(ctrl_y).press(GetParam());
    b.pc->snapshot("back");
    EXPECT_EQ(b.run(), std::nullopt);

    const auto& intro = b.kit->doc.intro_text;
    EXPECT_EQ(text_of(intro[0]), "News is the Introductory Screen. The reader sees");
    EXPECT_EQ(text_of(intro[1]), blanks(48));  // an emptied row reads back as blanks
    EXPECT_EQ(text_of(intro[2]), "a title page, giving introductory information.  ");
    // The text fills bytes 0 to 47, and the byte after it must stay NUL.
    EXPECT_EQ(intro[0][48], 0);

    // The navigator is back with the "Text Editing" page and its bar on the entry.
    const auto& s = b.pc->snapshot_named("back").cells;
    EXPECT_EQ(pc::text_at(s, 4, 8, 16), "How To (Help)   ");
    EXPECT_EQ(pc::text_at(s, 28, 8, 39), "Edit The Introductory Screen           ");
    EXPECT_EQ(pc::text_at(s, 28, 15, 39), "Edit Pop up Shell between Intro/Menu   ");
    EXPECT_EQ(pc::attr_at(s, 28, 8), highlight);
    EXPECT_EQ(pc::attr_at(s, 28, 9), text);
    EXPECT_EQ(pc::attr_at(s, 3, 11), highlight);
    EXPECT_TRUE(b.pc->snapshot_named("back").cursor.hidden());
}

INSTANTIATE_TEST_SUITE_P(Keys, IntroStores, ::testing::Values(key::f10, key::f7),
                         [](const auto& test) { return test.param == key::f10 ? "F10" : "F7"; });

// Ctrl+E leaves NUL cells on the screen, but F10 stores them as 48 blanks, not as empty strings.
TEST(IntroEditor, CtrlEThenF10StoresBlankLines) {
    Builder b;
    b.enter_entry(text_editing, intro_entry);
    b.pc->press(ctrl_e).press(key::f10);
    EXPECT_EQ(b.run(), std::nullopt);
    for (const auto& line : b.kit->doc.intro_text) EXPECT_EQ(text_of(line), blanks(48));
}

// An Esc on the navigator leaves edit_outcome at 1; the editor must not take that for F10.
TEST(IntroEditor, EscKeepsTheTextAfterAnEarlierOutcome) {
    Builder b;
    const auto before = b.kit->doc.intro_text;
    b.past_first_screen();
    // Esc goes to Save / Exit, the last page, so the first PgDn wraps round to Help and the second
    // reaches Text Editing, where the bar starts on the introductory entry.
    b.pc->press(key::esc).press(key::pgdn, 2).press(key::enter);  // Save / Exit, Help, Text Editing
    b.pc->type("Lost").press(key::down).type("Too").press(key::esc).snapshot("back");
    EXPECT_EQ(b.run(), std::nullopt);
    EXPECT_EQ(b.kit->doc.intro_text, before);
    EXPECT_EQ(b.kit->edit_outcome, 0);  // the navigator saw an editor finish
    EXPECT_EQ(pc::char_at(b.pc->snapshot_named("back").cells, 28, 8), 'E');
}

// ---- The lower part of the introductory screen -----------------------------------------------

TEST(LowerIntroEditor, F10StoresTheFourRows) {
    Builder b;
    const auto before = b.kit->doc.lower_intro_text;
    b.enter_entry(text_editing, lower_entry);
    // The first shot is taken before any change. Ctrl+Y empties row 8 for "Mine", Ctrl+End goes to
    // the block's last cell, column 75 of row 11, and the "!" overwrites what is there.
    b.pc->snapshot("editing").press(ctrl_y).type("Mine").press(key::ctrl_end);
    b.pc->type("!").press(key::f10).snapshot("back");
    EXPECT_EQ(b.run(), std::nullopt);

    const auto& s = b.pc->snapshot_named("editing").cells;
    // The heading takes 25 cells, then come an empty one at column 53, 21 of rule up to column 74
    // and an empty one at 75, 48 in all. The rule in the row below runs one column further, so its
    // closing empty cell is at 76.
    EXPECT_EQ(cells_of(s, 28, 14, 48),
              "EDITING LOWER INTROSCREEN_" + std::string(21, '\xC4') + "_");
    EXPECT_EQ(cells_of(s, 28, 15, 49),
              "\xC4\xC4 F7 Edits Blink Highlight_" + std::string(20, '\xC4') + "_");
    EXPECT_EQ(cells_of(s, 28, 12, 48), empty_row);
    EXPECT_EQ(pc::text_at(s, 28, 16, 48), "Edit: Type,Bckspc,Ins,Tab,Arrows,Home,End,Enter ");
    EXPECT_EQ(cells_of(s, 76, 16, 1), "_");  // the help is cut at column 75 here
    // The editor shows the first 48 characters of a stored line, the width of the block, so only
    // that much is compared.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(
            pc::text_at(s, 28, 8 + i, 48),
            std::string(menucore::field_text(before[static_cast<std::size_t>(i)]).substr(0, 48)));

    const auto& lower = b.kit->doc.lower_intro_text;
    // The row is stored without trailing blanks, unlike a row of the introductory text, which
    // comes back as the full 48 cells.
    EXPECT_EQ(text_of(lower[0]), "Mine");
    EXPECT_EQ(text_of(lower[1]), text_of(before[1]).substr(0, 48));
    EXPECT_EQ(text_of(lower[3]), text_of(before[3]).substr(0, 47) + "!");
    // Both must be 0 again once the editor has closed, after F10 here and after the way through F7
    // further down.
    EXPECT_EQ(b.kit->field_mode, 0);
    EXPECT_EQ(b.kit->editor_ran, 0);

    // The page area is the navigator's again, with the bar on the entry.
    const auto& back = b.pc->snapshot_named("back").cells;
    EXPECT_EQ(pc::text_at(back, 28, 13, 39), "Edit Lower Part of Intro Screen        ");
    EXPECT_EQ(pc::attr_at(back, 28, 13), highlight);
    // Row 17 is below the navigator's list, so redrawing the list alone would not clear it.
    EXPECT_EQ(cells_of(back, 28, 17, 48), empty_row);
    EXPECT_EQ(pc::text_at(back, 4, 11, 16), "Text Editing    ");
}

// Esc and PgDn end the edit without storing; the lower text is one of a sequence of fields.
class LowerIntroDrops : public ::testing::TestWithParam<pc::Key> {};

// PgDn ends the edit here, although in the introductory block it does nothing. Typing first makes
// sure that there is a change to lose.
TEST_P(LowerIntroDrops, NothingIsStored) {
    Builder b;
    const auto before = b.kit->doc.lower_intro_text;
    const auto blink = b.kit->doc.blink_area;
    b.enter_entry(text_editing, lower_entry);
    b.pc->type("Gone").press(GetParam()).snapshot("back");
    EXPECT_EQ(b.run(), std::nullopt);
    EXPECT_EQ(b.kit->doc.lower_intro_text, before);
    EXPECT_EQ(b.kit->doc.blink_area.blink_left, blink.blink_left);
    EXPECT_EQ(b.kit->field_mode, 0);
    EXPECT_EQ(pc::text_at(b.pc->snapshot_named("back").cells, 28, 8, 39),
              "Edit The Introductory Screen           ");
}

INSTANTIATE_TEST_SUITE_P(Keys, LowerIntroDrops, ::testing::Values(key::esc, key::pgdn),
                         [](const auto& test) { return test.param == key::esc ? "Esc" : "PgDn"; });

// F7 drops the typed text and opens the blink-area editor over the stored lines.
TEST(LowerIntroEditor, F7OpensTheBlinkAreaEditor) {
    Builder b;
    const auto before = b.kit->doc.lower_intro_text;
    b.enter_entry(text_editing, lower_entry);
    b.pc->type("Typed").press(key::down).press(key::f7).snapshot("blink");
    // In the blink-area editor: one row down, stored with F10.
    b.pc->press(key::down).press(key::f10).snapshot("back");
    EXPECT_EQ(b.run(), std::nullopt);

    const auto& s = b.pc->snapshot_named("blink").cells;
    EXPECT_EQ(pc::attr_at(s, 28, 9), text);  // the cursor row at F7 lost its bar
    // text_at() gives UTF-8, so the rule is written as U+2500 where cells_of() would give the byte
    // 0xC4. The width counts cells, not bytes: 2 of rule and 19 of text make 21.
    EXPECT_EQ(pc::text_at(s, 28, 13, 21), "\u2500\u2500 EDITING BLINK AREA");
    // In the blink-area editor the lower text stands at row 16, where the first screen has it. The
    // stored line must show there, not "Typed".
    EXPECT_EQ(pc::text_at(s, 28, 16, 48),
              std::string(menucore::field_text(before[0]).substr(0, 48)));
    EXPECT_EQ(b.kit->doc.lower_intro_text, before);
    // The default design blinks in row 17, as the first screen shows, so one Down gives 18.
    EXPECT_EQ(b.kit->doc.blink_area.blink_top, 18);
    EXPECT_EQ(b.kit->doc.blink_area.blink_bottom, 19);
    EXPECT_EQ(b.kit->field_mode, 0);
    EXPECT_EQ(b.kit->editor_ran, 0);

    const auto& back = b.pc->snapshot_named("back").cells;
    EXPECT_EQ(pc::text_at(back, 28, 8, 39), "Edit The Introductory Screen           ");
    EXPECT_EQ(pc::attr_at(back, 28, 13), highlight);
    // Row 16 held the first stored line during the blink edit and must be empty again.
    EXPECT_EQ(cells_of(back, 28, 16, 48), empty_row);
}

}  // namespace
}  // namespace zinekit::test
