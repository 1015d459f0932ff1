// The one-line editors of the "Text Editing" page, driven from the navigator.
#include <cstring>

#include "builder_fixture.h"

namespace zinekit::test {
namespace {

using namespace pc::key;
constexpr pc::Key ctrl_y = 25;
// Lines count from 0 on the navigator page, and an entry stands on screen row 8 + line: title_line
// is row 9, popup_line row 15.
constexpr int title_line = 1, edition_line = 2, screensaver_line = 6, popup_line = 7;

TEST(EditTitle, ConfirmedStoresTheTextAndRedrawsTheBlock) {
    Builder b;
    b.enter_entry(1, title_line).snapshot("editing");
    b.pc->press(ctrl_y).type("ABCDE").press(enter).snapshot("done");
    // No key in the script leaves the builder, so run() yields no exit value.
    EXPECT_EQ(b.run(), std::nullopt);

    const auto& editing = b.pc->snapshot_named("editing");
    EXPECT_EQ(pc::text_at(editing.cells, 28, 8, 18), "   Menu  Builder  ");
    EXPECT_EQ(pc::attr_at(editing.cells, 28, 8), highlight);
    // The highlight covers columns 28 to 46, the 19 cells of the title field; 47 is the first one
    // outside.
    EXPECT_EQ(pc::attr_at(editing.cells, 46, 8), highlight);
    EXPECT_EQ(pc::attr_at(editing.cells, 47, 8), text);
    EXPECT_EQ(pc::text_at(editing.cells, 28, 15, 26), "── EDITING MAGAZINE TITLE ");
    EXPECT_EQ(pc::char_at(editing.cells, 74, 15), 0xC4);
    EXPECT_EQ(pc::text_at(editing.cells, 28, 16, 49),
              "Edit: Type,Bckspc,Ins,Tab,Arrows,Home,End,Enter  ");
    EXPECT_EQ(pc::text_at(editing.cells, 28, 19, 49),
              "returns to menu. ESC discards & returns to menu. ");
    EXPECT_EQ(editing.cursor.column, 28);
    EXPECT_EQ(editing.cursor.row, 8);

    EXPECT_EQ(text_of(b.kit->doc.title), "ABCDE");
    EXPECT_EQ(b.kit->doc.title_length, 5);
    const auto& done = b.pc->snapshot_named("done").cells;
    // Five letters: h = 7, a box from column 31 to 48, the old wider box gone.
    EXPECT_EQ(pc::char_at(done, 31, 1), menucore::frame_styles[5][0]);
    EXPECT_EQ(pc::char_at(done, 48, 1), menucore::frame_styles[5][2]);
    // Column 12 lay on the top edge of the box for the old 18-character title, whose corner was at
    // column 11. Shade there shows that the old box was wiped and not just drawn over.
    EXPECT_EQ(pc::char_at(done, 12, 1), 0xB0);
    EXPECT_EQ(pc::attr_at(done, 12, 1), outer);
    // Back in the navigator with its page and the bar on the entry.
    EXPECT_EQ(pc::text_at(done, 28, 9, 19), "Edit Magazine Title");
    EXPECT_EQ(pc::attr_at(done, 28, 9), highlight);
    EXPECT_EQ(pc::attr_at(done, 28, 8), text);
    EXPECT_EQ(pc::attr_at(done, 3, 11), highlight);
    // nav_row counts from 1, so 10 is screen row 9.
    EXPECT_EQ(b.kit->nav_row, 10);
    EXPECT_EQ(b.kit->quit_requested, 0);
}

TEST(EditTitle, EscKeepsTheTitleAndPagingDoesNothing) {
    Builder b;
    // The page keys come first, so the letters and Esc (\x1b) still have to reach the title editor
    // after them.
    b.enter_entry(1, title_line).keys({pgdn, pgup}).type("XYZ\x1b");
    EXPECT_EQ(b.run(), std::nullopt);
    EXPECT_EQ(text_of(b.kit->doc.title), "   Menu  Builder  ");
    EXPECT_EQ(b.kit->doc.title_length, 18);
    EXPECT_EQ(b.kit->nav_row, 10);
    EXPECT_EQ(b.kit->nav_line, 9);
    EXPECT_EQ(b.pc->attr(28, 9), highlight);
    EXPECT_EQ(b.pc->character(11, 1), menucore::frame_styles[5][0]);  // repainted all the same
}

TEST(EditTitle, ReadBackKeepsLeadingBlanksAndStopsAtAGap) {
    struct Case {
        std::vector<pc::Key> keys;
        const char* title;
    };
    // Reading back turns empty cells before the first character into blanks and stops at the first
    // empty cell after it. So 'A', a skipped cell and 'B' give "A", while two skipped cells before
    // "AB" give "  AB". In the last case PgDn leaves the edit going and 'Z' replaces the first of
    // three leading blanks.
    const Case cases[] = {
        {{ctrl_y, right, right, 'A', 'B', enter}, "  AB"},
        {{ctrl_y, 'A', right, 'B', enter}, "A"},
        {{ctrl_y, enter}, "                   "},  // an emptied field reads as blanks
        {{pgdn, 'Z', f10}, "Z  Menu  Builder  "},
    };
    for (const auto& c : cases) {
        Builder b;
        b.enter_entry(1, title_line);
        for (auto k : c.keys) b.pc->press(k);
        EXPECT_EQ(b.run(), std::nullopt);
        EXPECT_EQ(text_of(b.kit->doc.title), c.title);
        EXPECT_EQ(b.kit->doc.title_length, std::string_view(c.title).size());
    }
}

TEST(EditEdition, ConfirmedKeepsTheFieldsWidthAndShowsItUnderTheTitle) {
    Builder b;
    // These are 31 characters, more than the editor keeps. The page shows 32 cells, yet the edit
    // covers 27: End stops on the 27th, column 54, and '!' replaces the '7' there.
    menucore::set_field(b.kit->doc.edition_line, "123456789012345678901234567890X");
    b.enter_entry(1, edition_line).snapshot("editing").press(end).type("!").press(enter);
    EXPECT_EQ(b.run(), std::nullopt);

    const auto& editing = b.pc->snapshot_named("editing").cells;
    EXPECT_EQ(pc::text_at(editing, 28, 8, 32), "123456789012345678901234567890X ");
    EXPECT_EQ(pc::attr_at(editing, 59, 8), highlight);
    EXPECT_EQ(pc::text_at(editing, 28, 15, 25), "── EDITING MONTH AND YEAR");
    // 27 characters are kept; the rest of the longer line is gone for good.
    EXPECT_EQ(text_of(b.kit->doc.edition_line), "12345678901234567890123456!");
    // Checked up to the end of the array, because a zero right behind the new text would hide
    // remains of the longer line from text_of.
    for (std::size_t i = 27; i < b.kit->doc.edition_line.size(); ++i)
        EXPECT_EQ(b.kit->doc.edition_line[i], 0) << i;
    EXPECT_EQ(b.pc->text(26, 6, 26), "12345678901234567890123456");
    EXPECT_EQ(b.pc->character(52, 6), 0xB0);  // the 27th character is not shown there
}

TEST(EditEdition, EscKeepsTheLine) {
    Builder b;
    b.enter_entry(1, edition_line).type("Jan\x1b");
    EXPECT_EQ(b.run(), std::nullopt);
    EXPECT_EQ(text_of(b.kit->doc.edition_line), "  Feb 12 1995  Edition");
    EXPECT_EQ(b.pc->text(26, 6, 22), "  Feb 12 1995  Edition");
}

struct CommandCase {
    const char* name;
    int line;
    std::vector<pc::Key> keys;
    const char* stored;
    // The test starts with the flag at 1, so a 0 here means that confirming cleared it.
    int enabled;
};
// Cases print as their names, so test names stay readable and the same from run to run.
void PrintTo(const CommandCase& c, std::ostream* os) { *os << c.name; }

class CommandFields : public ::testing::TestWithParam<CommandCase> {};

TEST_P(CommandFields, ConfirmSetsCommandAndPresence) {
    const auto& c = GetParam();
    Builder b;
    auto& doc = b.kit->doc;
    const bool saver = c.line == screensaver_line;
    // The two arrays differ in size, so both sides have to become spans for the conditional to
    // have one type.
    menucore::set_field(saver ? std::span<menucore::Byte>(doc.screensaver_command)
                              : std::span<menucore::Byte>(doc.popup_command),
                        "old");
    (saver ? doc.screensaver_enabled : doc.popup_enabled) = 1;
    const auto hues_before = doc.custom_background;
    b.enter_entry(1, c.line).snapshot("editing");
    for (auto k : c.keys) b.pc->press(k);
    b.pc->snapshot("done");
    EXPECT_EQ(b.run(), std::nullopt);

    // The screensaver command may fill its 32 bytes without a zero at the end, so strnlen is
    // bounded by the array's size.
    const std::string stored =
        saver ? std::string(reinterpret_cast<const char*>(doc.screensaver_command.data()),
                            strnlen(reinterpret_cast<const char*>(doc.screensaver_command.data()),
                                    doc.screensaver_command.size()))
              : text_of(doc.popup_command);
    EXPECT_EQ(stored, c.stored);
    EXPECT_EQ(saver ? doc.screensaver_enabled : doc.popup_enabled, c.enabled);
    EXPECT_EQ(doc.custom_background, hues_before);
    // A confirmed edit_line leaves -3 here, so the 0 means that the value was reset on the way
    // back to the navigator.
    EXPECT_EQ(b.kit->edit_outcome, 0);
    EXPECT_EQ(b.kit->editor_ran, 0);

    const auto& editing = b.pc->snapshot_named("editing").cells;
    const int field_row = saver ? 19 : 8;
    EXPECT_EQ(pc::text_at(editing, 28, field_row, 3), "old");
    // The last cell of the field: column 59 for the 32 cells of the screensaver, 74 for the 47
    // cells of the pop-up.
    EXPECT_EQ(pc::attr_at(editing, 28 + (saver ? 31 : 46), field_row), highlight);
    EXPECT_EQ(pc::text_at(editing, 28, 15, 18),
              saver ? "── ENTER EXT SCREE" : "── EDITING POP UP ");
    const auto& done = b.pc->snapshot_named("done").cells;
    EXPECT_EQ(pc::attr_at(done, 28, 8 + c.line), highlight);  // back on the entry
    EXPECT_EQ(pc::text_at(done, 28, 8, 28), "Edit The Introductory Screen");
    EXPECT_EQ(pc::text_at(done, 28, 19, 48), std::string(48, ' '));
}

// The widths are those of the two fields, since an emptied field is stored as blanks. Both strings
// have to be defined before the table, which takes pointers from them: objects in one source file
// are set up in order of definition.
const std::string blanks47(47, ' ');
const std::string blanks32(32, ' ');

// Confirming an emptied field turns the command off, a single character in the first column is
// enough to keep it on, and Esc keeps both text and flag. "nld" is "old" with 'n' typed over the
// 'o', PgDn having left the edit open.
INSTANTIATE_TEST_SUITE_P(
    Table, CommandFields,
    ::testing::Values(
        CommandCase{"popup_typed", popup_line, {ctrl_y, 'v', 'i', 'e', 'w', enter}, "view", 1},
        CommandCase{"popup_single_first_column", popup_line, {ctrl_y, 'x', enter}, "x", 1},
        CommandCase{"popup_emptied", popup_line, {ctrl_y, f10}, blanks47.c_str(), 0},
        CommandCase{"popup_discarded", popup_line, {ctrl_y, 'n', esc}, "old", 1},
        CommandCase{"popup_paged", popup_line, {pgdn, 'n', enter}, "nld", 1},
        CommandCase{"saver_emptied", screensaver_line, {ctrl_y, enter}, blanks32.c_str(), 0},
        CommandCase{"saver_discarded", screensaver_line, {'n', esc}, "old", 1},
        CommandCase{
            "saver_typed", screensaver_line, {ctrl_y, 'b', 'l', 'a', 'n', 'k', enter}, "blank", 1}),
    [](const auto& tc) { return std::string(tc.param.name); });

TEST(EditScreensaver, AFullFieldStoresItsThirtyTwoBytesAndNothingMore) {
    Builder b;
    auto& doc = b.kit->doc;
    doc.screensaver_enabled = 0;
    b.enter_entry(1, screensaver_line).press(ctrl_y);
    for (int i = 0; i < 32; ++i) b.pc->press(static_cast<pc::Key>('A' + i % 26));
    b.pc->press(enter);
    // Copied before run(), so that a store running on past the 32 bytes would show if it reached
    // the pop-up command.
    const auto popup_before = doc.popup_command;
    EXPECT_EQ(b.run(), std::nullopt);
    std::string expected;
    for (int i = 0; i < 32; ++i) expected += static_cast<char>('A' + i % 26);
    // Built from the whole array, not up to a zero byte, because 32 typed characters leave no room
    // for one.
    EXPECT_EQ(std::string(doc.screensaver_command.begin(), doc.screensaver_command.end()),
              expected);
    EXPECT_EQ(doc.screensaver_enabled, 1);
    EXPECT_EQ(doc.popup_command, popup_before);
}

TEST(InsertMode, StaysOnFromOneEditorToTheNext) {
    Builder b;
    b.enter_entry(1, title_line).press(ins).press(esc);
    // Esc leaves the bar on the title entry, so one Down reaches the edition entry and Enter opens
    // it.
    b.pc->press(down).press(enter).snapshot("edition").press(esc);
    EXPECT_EQ(b.run(), std::nullopt);
    EXPECT_EQ(b.kit->insert_mode, 1);
    const auto& cursor = b.pc->snapshot_named("edition").cursor;
    EXPECT_FALSE(cursor.hidden());
    EXPECT_TRUE(cursor.underline());
}

}  // namespace
}  // namespace zinekit::test
