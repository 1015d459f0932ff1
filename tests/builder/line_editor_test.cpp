// The line editor on a field of ten cells at column 28 of row 8 (columns 28-37).
#include <vector>

#include "builder_fixture.h"

namespace zinekit::test {
namespace {

// last is first + width - 1 and has to change with them. At 80 columns a row, the field is cells
// 668 (8 * 80 + 28) to 677.
constexpr int first = 28, width = 10, last = 37, row = 8;

// A builder whose screen holds the field as a caller draws it: the text in the highlight hue,
// '_' standing for an empty cell.
void draw_field(Builder& b, std::string_view content) {
    for (int i = 0; i < width; ++i) {
        const char ch =
            i < static_cast<int>(content.size()) ? content[static_cast<std::size_t>(i)] : '_';
        // An empty cell holds character 0, not a blank, so "AB" gives 'A', 'B' and eight zeros,
        // and a real underscore cannot be put in a field. The unsigned cast keeps characters such
        // as 0x82 from turning negative where char is signed.
        b.pc->video()[static_cast<std::size_t>(row * 80 + first + i)] =
            pc::make_cell(ch == '_' ? 0 : static_cast<std::uint8_t>(ch), highlight);
    }
}

// Calls edit_line directly, without the navigator. The 0 comes from the end of the lambda, so it
// proves that edit_line returned; callers assert it before they look at what the edit left behind.
std::optional<int> edit(Builder& b) {
    b.kit->doc.hues.highlight_hue = highlight;
    return pc::run_scripted([&] {
        b.kit->edit_line(first, width, row);
        return 0;
    });
}

// One row of the table: the field and modes before the edit, the keys, and the state afterwards.
// The last three members default to 0, so a case can stop at the last one that differs.
struct LineCase {
    const char* name;
    const char* field;
    std::int16_t insert_mode;
    // Decides what a page key does: with 0 PgDn lets the edit go on, with 1 PgDn ends it, and with
    // 4 PgUp ends it.
    std::int16_t field_mode;
    std::vector<pc::Key> keys;
    const char* cells;
    // An absolute screen column from 28 to 37, not an offset into the field.
    int cursor;
    // -3 after Enter or F10, 0 after Esc or a page key that ends the edit.
    std::int16_t outcome = 0;
    // 1 after PgDn, -1 after PgUp. Later keys do not reset it: in pgdn_alone_goes_on it is still 1
    // after 'Z' and Enter.
    std::int16_t page_step = 0;
    // Enter turns a field_mode of 1 into 2. A 1 stays 1 after Esc or PgDn, and a 4 stays 4 after
    // F10 or PgUp.
    std::int16_t field_mode_after = 0;
};
// Cases print as their names, so test names stay readable and the same from run to run.
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

class EditLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(EditLine, KeysGiveCellsAndCursor) {
    const auto& c = GetParam();
    Builder b;
    draw_field(b, c.field);
    b.kit->insert_mode = c.insert_mode;
    b.kit->field_mode = c.field_mode;
    // Set to 1 beforehand, so that the 0 expected below must come from the edit clearing it.
    b.kit->quit_requested = 1;
    for (auto k : c.keys) b.pc->press(k);
    const auto before = b.pc->screen();
    ASSERT_EQ(edit(b), 0) << "the edit did not end";

    EXPECT_EQ(b.cells(first, row, width), c.cells);
    EXPECT_EQ(b.pc->cursor().column, c.cursor);
    EXPECT_EQ(b.pc->cursor().row, row);
    EXPECT_TRUE(b.pc->cursor().hidden());
    // 27 is the code of Esc, expected here whichever key ended the edit, Enter, F10 and the page
    // keys included.
    EXPECT_EQ(b.kit->last_key, 27);
    EXPECT_EQ(b.kit->quit_requested, 0);
    EXPECT_EQ(b.kit->edit_outcome, c.outcome);
    EXPECT_EQ(b.kit->page_step, c.page_step);
    EXPECT_EQ(b.kit->field_mode, c.field_mode_after);
    EXPECT_EQ(b.kit->insert_mode, c.insert_mode);
    for (int i = 0; i < pc::screen_cells; ++i) {  // nothing outside the field is touched
        // i / 80 is the row and i % 80 the column: 677 is row 8, column 37, and is skipped, while
        // 678 is compared.
        if (i / 80 == row && i % 80 >= first && i % 80 <= last) continue;
        ASSERT_EQ(b.pc->screen()[static_cast<std::size_t>(i)], before[static_cast<std::size_t>(i)])
            << i;
    }
}

using namespace pc::key;
constexpr pc::Key ctrl_y = 25;

// Tab adds five columns unless the cursor is in the last six: 28 goes to 33, but 32 stays. End
// goes behind the last non-blank cell and leaves the first column out of the search, so "A" and an
// empty field both send it to 37. In insert mode a typed character shifts the rest right and drops
// the last cell, except on column 37, where it replaces. The "\x7F" literal is split because a 'B'
// right behind it would be read as one more hex digit.
INSTANTIATE_TEST_SUITE_P(
    Table, EditLine,
    ::testing::Values(
        LineCase{
            "overwrite_types", "", 0, 0, {'A', 'B', 'C', 'D', 'E', enter}, "ABCDE_____", 33, -3},
        LineCase{"overwrite_replaces", "abcdef", 0, 0, {'X', 'Y', esc}, "XYcdef____", 30},
        LineCase{"insert_pushes_out_last", "0123456789", 1, 0, {'X', enter}, "X012345678", 29, -3},
        LineCase{"insert_in_middle", "ABC", 1, 0, {right, 'X', enter}, "AXBC______", 30, -3},
        LineCase{"last_column_replaced_in_place",
                 "0123456789",
                 1,
                 0,
                 {end, 'X', 'Y', enter},
                 "012345678Y",
                 37,
                 -3},
        LineCase{"high_characters_typed", "", 0, 0, {0x82, 0xFF, esc}, "\x82\xFF________", 30},
        LineCase{"control_characters_ignored",
                 "AB",
                 0,
                 0,
                 {ctrl('a'), ctrl('e'), 0x7F, esc},
                 "\x7F"
                 "B________",
                 29},
        LineCase{"backspace_at_first_empties_it", "ABC", 0, 0, {backspace, esc}, "_BC_______", 28},
        LineCase{"backspace_overwrite", "ABC", 0, 0, {end, left, backspace, esc}, "A_C_______", 29},
        LineCase{"backspace_insert_pulls_left",
                 "ABC",
                 1,
                 0,
                 {right, right, backspace, esc},
                 "AC________",
                 29},
        LineCase{"backspace_insert_at_first", "ABC", 1, 0, {backspace, esc}, "BC________", 28},
        LineCase{"del_pulls_left", "ABC", 0, 0, {right, del, esc}, "AC________", 29},
        LineCase{"del_on_last", "0123456789", 0, 0, {end, del, esc}, "012345678_", 37},
        LineCase{"end_on_empty_goes_to_last", "", 0, 0, {end, esc}, "__________", 37},
        LineCase{"end_ignores_first_column", "A", 0, 0, {end, esc}, "A_________", 37},
        LineCase{"end_after_text", "AB", 0, 0, {end, esc}, "AB________", 30},
        LineCase{"end_skips_blanks_and_returns", "AB \r", 0, 0, {end, esc}, "AB \r______", 30},
        LineCase{"home", "ABC", 0, 0, {end, home, esc}, "ABC_______", 28},
        LineCase{"left_stops_at_first", "", 0, 0, {left, esc}, "__________", 28},
        LineCase{"right_stops_at_last", "", 0, 0, {end, right, esc}, "__________", 37},
        LineCase{"tab_moves_five", "", 0, 0, {tab, esc}, "__________", 33},
        LineCase{"tab_stays_in_last_six",
                 "",
                 0,
                 0,
                 {right, right, right, right, tab, esc},
                 "__________",
                 32},
        LineCase{"tab_twice", "", 0, 0, {tab, tab, esc}, "__________", 33},
        LineCase{"ctrl_y_empties", "ABC", 0, 0, {right, ctrl_y, esc}, "__________", 28},
        LineCase{"ctrl_right_next_word", "ab cd ef", 0, 0, {ctrl_right, esc}, "ab cd ef__", 31},
        LineCase{
            "ctrl_right_twice", "ab cd ef", 0, 0, {ctrl_right, ctrl_right, esc}, "ab cd ef__", 34},
        LineCase{"ctrl_right_past_last_word",
                 "ab cd ef",
                 0,
                 0,
                 {ctrl_right, ctrl_right, ctrl_right, esc},
                 "ab cd ef__",
                 37},
        LineCase{
            "ctrl_left_previous_word", "ab cd ef", 0, 0, {end, ctrl_left, esc}, "ab cd ef__", 34},
        LineCase{"ctrl_left_twice",
                 "ab cd ef",
                 0,
                 0,
                 {end, ctrl_left, ctrl_left, esc},
                 "ab cd ef__",
                 31},
        LineCase{"ctrl_left_to_first",
                 "ab cd ef",
                 0,
                 0,
                 {end, ctrl_left, ctrl_left, ctrl_left, esc},
                 "ab cd ef__",
                 28},
        LineCase{
            "ctrl_left_near_first_stays", "ab", 0, 0, {right, ctrl_left, esc}, "ab________", 29},
        LineCase{"enter_confirms_reports", "", 0, 1, {'Q', enter}, "Q_________", 29, -3, 0, 2},
        LineCase{"f10_confirms", "", 0, 4, {'Q', f10}, "Q_________", 29, -3, 0, 4},
        LineCase{"pgdn_alone_goes_on", "", 0, 0, {pgdn, 'Z', enter}, "Z_________", 29, -3, 1},
        LineCase{"pgdn_ends_a_sequence", "", 0, 1, {'Z', pgdn}, "Z_________", 29, 0, 1, 1},
        LineCase{"pgup_ends_a_sequence", "", 0, 4, {pgup}, "__________", 28, 0, -1, 4},
        LineCase{"esc_discards", "ABC", 0, 1, {'X', esc}, "XBC_______", 29, 0, 0, 1}),
    [](const auto& tc) { return std::string(tc.param.name); });

TEST(EditLineHues, CellsLeftBehindAndEmptiedCellsTakeTheirHues) {
    Builder b;
    draw_field(b, "ABC");
    // Keeps the characters and swaps the hue, since draw_field has painted the field in the very
    // highlight the test looks for.
    for (int c = first; c <= last; ++c)
        b.pc->video()[row * 80 + c] = pc::make_cell(b.pc->character(c, row), text);
    b.kit->insert_mode = 1;
    // Two Rights take the cursor from 28 to 30; Backspace then pulls "C" over "B" and leaves the
    // cursor on 29.
    b.pc->keys({right, right}).snapshot("moved").press(backspace).snapshot("backspace");
    // From 29, eight Rights reach 37 and one Left steps back to 36, so the last cell has been
    // visited and left before the snapshot. Del then works from 36.
    b.pc->press(right, 8).press(left).snapshot("left_last").keys({del}).snapshot("del").press(esc);
    ASSERT_EQ(edit(b), 0);

    // The cursor moves from 28 to 30: the cells it left take the highlight, the one under it not.
    const auto& moved = b.pc->snapshot_named("moved").cells;
    EXPECT_EQ(pc::attr_at(moved, 28, row), highlight);
    EXPECT_EQ(pc::attr_at(moved, 29, row), highlight);
    EXPECT_EQ(pc::attr_at(moved, 30, row), text);
    // Backspace in insert mode leaves the last cell empty in the outer hue...
    const auto& bs = b.pc->snapshot_named("backspace").cells;
    EXPECT_EQ(pc::char_at(bs, last, row), 0);
    EXPECT_EQ(pc::attr_at(bs, last, row), outer);
    // ...until the cursor has been on it and left it.
    EXPECT_EQ(pc::attr_at(b.pc->snapshot_named("left_last").cells, last, row), highlight);
    // Del leaves it in the highlight.
    const auto& del_shot = b.pc->snapshot_named("del").cells;
    EXPECT_EQ(pc::char_at(del_shot, last, row), 0);
    EXPECT_EQ(pc::attr_at(del_shot, last, row), highlight);
}

// Ins is pressed three times: on, off and on again. The snapshots show the first three states, and
// the last press leaves insert mode on for the final check.
TEST(EditLineCursor, ShapeFollowsInsertModeAndInsToggles) {
    Builder b;
    draw_field(b, "");
    b.pc->snapshot("overwrite").press(ins).snapshot("insert").press(ins).snapshot("back");
    b.pc->press(ins).press(esc);
    ASSERT_EQ(edit(b), 0);
    // Shapes are read from snapshots because the cursor is hidden again once the edit has ended.
    const auto& over = b.pc->snapshot_named("overwrite").cursor;
    EXPECT_FALSE(over.hidden());
    EXPECT_EQ(over.start_line, 0);
    EXPECT_EQ(over.end_line, 8);
    EXPECT_EQ(over.column, first);
    const auto& ins_shot = b.pc->snapshot_named("insert").cursor;
    EXPECT_EQ(ins_shot.start_line, 7);
    EXPECT_EQ(ins_shot.end_line, 8);
    EXPECT_TRUE(ins_shot.underline());
    EXPECT_EQ(b.pc->snapshot_named("back").cursor.start_line, 0);
    EXPECT_EQ(b.kit->insert_mode, 1);  // kept after the edit
}

TEST(EditLineCursor, MonochromeShapes) {
    Builder b(true);
    // edit() goes straight to edit_line, so the test has the display detected itself before a
    // cursor is shaped.
    b.kit->screen.detect_display();
    draw_field(b, "");
    b.pc->snapshot("overwrite").press(ins).snapshot("insert").press(esc);
    ASSERT_EQ(edit(b), 0);
    EXPECT_EQ(b.pc->snapshot_named("overwrite").cursor.end_line, 13);
    EXPECT_EQ(b.pc->snapshot_named("insert").cursor.start_line, 11);
    EXPECT_EQ(b.pc->snapshot_named("insert").cursor.end_line, 13);
}

}  // namespace
}  // namespace zinekit::test
