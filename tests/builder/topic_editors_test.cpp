// The topic editors, reached through "Edit Topic Titles" and "Edit Subscreens & Command Line
// Calls" on the navigator's "Text Editing" page: the box-count question, the titles, the
// selection lines with their line count, and the command behind a line.
#include <vector>

#include "builder_fixture.h"
#include "zinevue.h"

namespace zinekit::test {
namespace {

// Indexes count from 0. Navigator entries start at row 8, so entry 3 is looked for at row 8 + 3 =
// 11 and entry 4 at row 12. Page 1 is the second box of the box column.
constexpr int text_editing = 1, titles_entry = 3, lines_entry = 4;
// Control codes follow the alphabet, so Ctrl+Y is 25. The tests press it before typing into a
// filled field; without it the new text would only overwrite the start of the old.
constexpr pc::Key ctrl_y = 25;

// A zero cell comes out as '_', so an expected string can tell an empty cell from a typed space. A
// real underscore on the screen would look the same.
std::string cells_of(const pc::Screen& s, int column, int row, int width) {
    std::string out;
    for (int c = column; c < column + width; ++c) {
        const auto ch = pc::char_at(s, c, row);
        out += ch == 0 ? '_' : static_cast<char>(ch);
    }
    return out;
}

// Used for a line that was stored as spaces, which is not the same as an empty field.
std::string blanks(std::size_t n) { return std::string(n, ' '); }

// A heading from column 28: the text, its terminating empty cell, "─" up to column 74.
std::string heading(std::string_view text) {
    // Text, empty cell and bar always add up to 47 cells, columns 28 to 74: a text of 23
    // characters gets 1 + 23 more. The text must not exceed 46 characters, because the unsigned
    // subtraction would wrap to a huge length.
    return std::string(text) + "_" + std::string(46 - text.size(), '\xC4');
}

// One stored topic: its selection lines, with line_count as the editor would have set it.
void store_topic(Builder& b, int k, std::vector<std::string> lines,
                 std::vector<std::string> commands = {}) {
    // Writes straight into the document, so it has to be called before run() plays the keys.
    auto& t = b.kit->doc.topics[static_cast<std::size_t>(k)];
    for (std::size_t i = 0; i < lines.size(); ++i) menucore::set_field(t.selections[i], lines[i]);
    for (std::size_t i = 0; i < commands.size(); ++i)
        menucore::set_field(t.commands[i], commands[i]);
    // A nonzero count is what makes the topic a stored one for these tests; the commands do not
    // add to it. Blank lines passed in are counted too, even at the end.
    t.line_count = static_cast<Word>(lines.size());
}

// ---- The number of topic boxes -------------------------------------------------------------

struct CountCase {
    const char* name;
    int count_before;
    std::vector<pc::Key> answer;
    // Compared for the Esc rows as well, since leaving the question can still change the number.
    int count_after;
    bool editor_goes_on;  // false: the question was left with Esc and the editor returned
};

// GoogleTest finds this by argument lookup and prints the case name on a failure instead of the
// bytes of the struct.
void PrintTo(const CountCase& c, std::ostream* os) { *os << c.name; }

// Only binds the table to TEST_P. The table's cases are registered as "Table/BoxCount", so the
// plain TEST further down can use the same suite name without using this class.
class BoxCount : public ::testing::TestWithParam<CountCase> {};

TEST_P(BoxCount, AnswerSetsTheNumberOfTopics) {
    const auto& c = GetParam();
    Builder b;
    b.kit->doc.topic_count = static_cast<Word>(c.count_before);
    // Keys and snapshots from here on form a script that is played when run() is called, so the
    // document is prepared above and the screens are examined below.
    b.enter_entry(text_editing, titles_entry);
    b.pc->snapshot("question");
    for (auto k : c.answer) b.pc->press(k);
    // The snapshot comes before this Esc, so the key cannot disturb the screen being checked.
    // Where the question was answered, it ends the title editing.
    b.pc->snapshot("after").press(key::esc);
    // No exit code means the keys ran out while the program was still waiting for input. Leaving
    // through "Save and Exit" gives 0 instead, as the last test shows.
    EXPECT_EQ(b.run(), std::nullopt);

    const auto& q = b.pc->snapshot_named("question").cells;
    // One digit is enough, since the counts in the table stay between 0 and 5.
    EXPECT_EQ(pc::char_at(q, 28, 9), '0' + c.count_before);
    EXPECT_EQ(pc::text_at(q, 30, 9, 40), "topic titles/boxes are presently defined");
    // Both texts fill the 40 columns read here. The three spaces after "y/n" bring that question
    // from 37 characters up to 40.
    EXPECT_EQ(pc::text_at(q, 28, 10, 40), c.count_before == 0
                                              ? "Number of Boxes? Type number from 1 to 5"
                                              : "Do you wish to change # of boxes? y/n   ");
    EXPECT_EQ(b.kit->doc.topic_count, c.count_after);

    const auto& after = b.pc->snapshot_named("after").cells;
    if (c.editor_goes_on) {
        EXPECT_EQ(cells_of(after, 28, 15, 47), heading("\xC4\xC4 EDITING TOPIC TITLES"));
        // The topic boxes stand in the box column, the first title under the cursor; an
        // extended key at the question puts nothing into it.
        EXPECT_EQ(pc::text_at(after, 4, 8, 17), "First Topic      ");
        // The bar begins one cell to the left of the title, so column 3 shows the highlight while
        // the text and the cursor start at column 4.
        EXPECT_EQ(pc::attr_at(after, 3, 8), highlight);
        EXPECT_EQ(b.pc->snapshot_named("after").cursor.column, 4);
        EXPECT_EQ(b.pc->snapshot_named("after").cursor.row, 8);
    } else {
        EXPECT_EQ(pc::text_at(after, 4, 8, 16), "How To (Help)   ");
        // Row 11 is also where the question echoes its keys, so this shows that the navigator's
        // entry has been drawn over the echo.
        EXPECT_EQ(pc::text_at(after, 28, 11, 39), "Edit Topic Titles                      ");
        EXPECT_EQ(pc::attr_at(after, 28, 11), highlight);
    }
}

using namespace pc::key;

// A digit above 5 is cut to 5, while 0, letters and arrows leave the question open. After "y" the
// old number is gone: 'Y' then Esc ends at 0, but Esc at the y/n question itself ends at 3. Other
// keys there, such as "n" or an arrow, keep the number and go on to the titles.
INSTANTIATE_TEST_SUITE_P(
    Table, BoxCount,
    ::testing::Values(CountCase{"digit", 0, {'3'}, 3, true},
                      CountCase{"above_five_gives_five", 0, {'7'}, 5, true},
                      CountCase{"zero_and_letters_ask_again", 0, {'0', 'x', down, '2'}, 2, true},
                      CountCase{"esc_leaves_no_topics", 0, {esc}, 0, false},
                      CountCase{"yes_asks_again", 3, {'y', '4'}, 4, true},
                      CountCase{"capital_yes_then_esc_leaves_none", 3, {'Y', esc}, 0, false},
                      CountCase{"no_keeps_the_number", 3, {'n'}, 3, true},
                      CountCase{"arrow_keeps_the_number", 3, {right}, 3, true},
                      CountCase{"esc_keeps_the_number", 3, {esc}, 3, false}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(BoxCount, EachKeyIsEchoedUnderTheQuestion) {
    Builder b;
    b.enter_entry(text_editing, titles_entry);
    // 'x' is no valid answer, so the question is still open when the snapshot is taken. The '1'
    // then answers it and Esc leaves the titles.
    b.pc->type("x").snapshot("echo").type("1").press(key::esc);
    EXPECT_EQ(b.run(), std::nullopt);
    EXPECT_EQ(pc::char_at(b.pc->snapshot_named("echo").cells, 28, 11), 'x');
}

// ---- Topic titles ---------------------------------------------------------------------------

TEST(TopicTitles, ConfirmedOneAfterAnotherUntilTheLast) {
    Builder b;
    b.enter_entry(text_editing, titles_entry);
    // Enter confirms the first title and F10 the second, so both keys are covered. With two boxes
    // there is no third title to go to, and the second confirmation ends the editor.
    b.pc->type("2").press(ctrl_y).type("Alpha\r").snapshot("second");
    b.pc->press(ctrl_y).type("Beta").press(key::f10).snapshot("back");
    EXPECT_EQ(b.run(), std::nullopt);

    const auto& t = b.kit->doc.topics;
    EXPECT_EQ(text_of(t[0].title), "Alpha");
    EXPECT_EQ(text_of(t[1].title), "Beta");
    // Lowering the number of boxes leaves the titles beyond it as they were.
    EXPECT_EQ(text_of(t[2].title), "Third Topic     ");

    const auto& s = b.pc->snapshot_named("second").cells;
    // The empty cell right after the text shows that nothing of the longer "First Topic" remains.
    EXPECT_EQ(cells_of(s, 4, 8, 6), "Alpha_");
    EXPECT_EQ(pc::attr_at(s, 3, 8), text);  // the stored title lost its bar
    // Topic boxes are three rows apart: title k stands at row 8 + 3k, so the second is at row 11
    // and the third would be at row 14. The frame begins one row higher, at 7 + 3k.
    EXPECT_EQ(pc::attr_at(s, 3, 11), highlight);
    EXPECT_EQ(b.pc->snapshot_named("second").cursor.row, 11);
    EXPECT_EQ(pc::char_at(s, 2, 13), 0xB0);  // only two topic boxes

    // After the last title the navigator's boxes come back, the bar on the entry.
    const auto& back = b.pc->snapshot_named("back").cells;
    EXPECT_EQ(pc::text_at(back, 4, 8, 16), "How To (Help)   ");
    EXPECT_EQ(pc::text_at(back, 28, 8, 39), "Edit The Introductory Screen           ");
    EXPECT_EQ(pc::attr_at(back, 28, 11), highlight);
    // This bar is in the navigator's own box column: "Text Editing" is page 1, at row 8 + 3 = 11.
    // It is not the second topic left highlighted.
    EXPECT_EQ(pc::attr_at(back, 3, 11), highlight);
    // The editor has to hand field_mode back as 0 when it returns to the navigator.
    EXPECT_EQ(b.kit->field_mode, 0);
}

TEST(TopicTitles, PagingDropsTheTitleBeingEditedAndWrapsBothWays) {
    Builder b;
    b.enter_entry(text_editing, titles_entry);
    // Of three topics, PgDn goes from 0 to 1, the two PgUp to 0 and then 2, and the next PgDn back
    // to 0. The final Enter stores "Wrap" there and moves on to topic 1, where Esc ends the
    // editor.
    b.pc->type("3").press(ctrl_y).type("Gone").press(key::pgdn).snapshot("paged");
    b.pc->press(key::pgup).press(key::pgup).snapshot("wrapped");  // topic 0, then the last
    b.pc->press(key::pgdn).press(ctrl_y).type("Wrap\r");          // the first again
    b.pc->press(key::esc);
    EXPECT_EQ(b.run(), std::nullopt);

    const auto& paged = b.pc->snapshot_named("paged").cells;
    EXPECT_EQ(cells_of(paged, 4, 8, 5), "Gone_");  // still shown, not stored
    EXPECT_EQ(pc::attr_at(paged, 3, 8), text);
    EXPECT_EQ(pc::attr_at(paged, 3, 11), highlight);
    // The last of three titles, at row 8 + 3 * 2 = 14.
    EXPECT_EQ(b.pc->snapshot_named("wrapped").cursor.row, 14);

    const auto& t = b.kit->doc.topics;
    EXPECT_EQ(text_of(t[0].title), "Wrap");
    EXPECT_EQ(text_of(t[1].title), "Second Topic    ");  // Esc dropped the one being edited
    EXPECT_EQ(text_of(t[2].title), "Third Topic     ");
}

TEST(TopicTitles, EscKeepsEarlierTitlesAndDropsTheCurrentOne) {
    Builder b;
    b.enter_entry(text_editing, titles_entry);
    b.pc->type("5").press(ctrl_y).type("Kept\r").press(ctrl_y).type("Lost").press(key::esc);
    EXPECT_EQ(b.run(), std::nullopt);
    EXPECT_EQ(text_of(b.kit->doc.topics[0].title), "Kept");
    EXPECT_EQ(text_of(b.kit->doc.topics[1].title), "Second Topic    ");
    // The number was settled at the question, so Esc in a title does not take it back.
    EXPECT_EQ(b.kit->doc.topic_count, 5);
}

// ---- Selection lines ------------------------------------------------------------------------

struct LinesCase {
    const char* name;
    std::vector<pc::Key> keys;  // typed into a new topic's block, then F10
    int line_count;
};

void PrintTo(const LinesCase& c, std::ostream* os) { *os << c.name; }

// Ties the table of typed keys to the test below; it holds no state of its own.
class StoredLines : public ::testing::TestWithParam<LinesCase> {};

TEST_P(StoredLines, F10StoresTenLinesAndCountsThoseInUse) {
    const auto& c = GetParam();
    Builder b;
    b.enter_entry(text_editing, lines_entry);
    // A new document has no topics, so this editor asks for the number of boxes too. The '1'
    // answers that and the keys after it go into the lines.
    b.pc->type("1");
    for (auto k : c.keys) b.pc->press(k);
    // F10 stores the lines but stays in the editor for another pass, so Esc is needed to get back
    // to the navigator.
    b.pc->press(key::f10).press(key::esc);
    EXPECT_EQ(b.run(), std::nullopt);
    const auto& t = b.kit->doc.topics[0];
    EXPECT_EQ(t.line_count, c.line_count);
    // A line has 48 text cells, 0 to 47, and cell 48 must stay zero as its end. The row that types
    // 'z' into the last cell of line ten would show an overrun.
    for (const auto& line : t.selections) EXPECT_EQ(line[48], 0);
}

// The count is the position of the last line in use, not the number of filled lines: 'a' on the
// first and 'b' on the fourth give 4. An entirely blank block gives 1, not 0, so a stored topic
// differs from one that was never stored.
INSTANTIATE_TEST_SUITE_P(
    Table, StoredLines,
    ::testing::Values(LinesCase{"all_blank_counts_one", {}, 1},
                      LinesCase{"blanks_typed_count_as_empty", {' ', ' ', down, ' '}, 1},
                      LinesCase{"lines_one_and_four", {'a', down, down, down, 'b'}, 4},
                      LinesCase{"last_cell_of_tenth_line", {ctrl_end, 'z'}, 10}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(SelectionLines, StoredLinesKeepBlankLinesBetweenAndTheNextPassStartsWhereF10Was) {
    Builder b;
    b.enter_entry(text_editing, lines_entry);
    b.pc->type("1").snapshot("new").type("Read").press(key::down, 3).press(key::home).type("Play");
    b.pc->press(key::f10).snapshot("stored").press(key::esc).snapshot("back");
    EXPECT_EQ(b.run(), std::nullopt);

    const auto& t = b.kit->doc.topics[0];
    EXPECT_EQ(t.line_count, 4);
    EXPECT_EQ(text_of(t.selections[0]), "Read");
    // The untouched line between the two is stored as 48 spaces, while "Read" ends right after its
    // last letter.
    EXPECT_EQ(text_of(t.selections[1]), blanks(48));
    EXPECT_EQ(text_of(t.selections[3]), "Play");

    const auto& fresh = b.pc->snapshot_named("new").cells;
    // The ten lines fill rows 8 to 17, so the heading sits at row 18 and the command below it at
    // row 19. This wording belongs to a topic with no stored lines.
    EXPECT_EQ(cells_of(fresh, 28, 18, 47),
              heading("\xC4 No titles yet;Type/Esc/PgUpDn/Arr;F10=save"));
    EXPECT_EQ(pc::text_at(fresh, 4, 8, 16), "First Topic     ");
    EXPECT_EQ(pc::attr_at(fresh, 3, 8), highlight);
    EXPECT_EQ(pc::attr_at(fresh, 2, 7), 0x2F);   // the selected topic's frame
    EXPECT_EQ(pc::char_at(fresh, 2, 10), 0xB0);  // one topic box only

    const auto& stored = b.pc->snapshot_named("stored");
    // After F10 the topic has a line count, so the heading changes and now offers F7.
    EXPECT_EQ(cells_of(stored.cells, 28, 18, 47),
              heading("\xC4\xC4 Edit Currently Defined Titles/F7=DosCalls"));
    EXPECT_EQ(cells_of(stored.cells, 28, 8, 5), "Read_");
    EXPECT_EQ(cells_of(stored.cells, 28, 11, 5), "Play_");
    // The row is kept, 8 + 3 = 11, but the column goes back to the start of the line instead of
    // staying after "Play".
    EXPECT_EQ(stored.cursor.row, 11);
    EXPECT_EQ(stored.cursor.column, 28);

    // Esc ends the editor with the navigator back and its bar on the entry.
    const auto& back = b.pc->snapshot_named("back").cells;
    EXPECT_EQ(pc::text_at(back, 4, 8, 16), "How To (Help)   ");
    EXPECT_EQ(pc::text_at(back, 28, 12, 39), "Edit Subscreens & Command Line Calls   ");
    EXPECT_EQ(pc::attr_at(back, 28, 12), highlight);
    EXPECT_EQ(cells_of(back, 28, 18, 47), std::string(47, '_'));
    // Both fields must be 0 again after the editor returns, so that the navigator does not inherit
    // its state.
    EXPECT_EQ(b.kit->field_mode, 0);
    EXPECT_EQ(b.kit->command_preview_row, 0);
}

TEST(SelectionLines, EscInTheFirstPassDropsTheTypedLines) {
    Builder b;
    b.enter_entry(text_editing, lines_entry);
    // The '2' answers the question for the number of boxes; only "zzz" reaches the first line.
    b.pc->type("2zzz").press(key::esc);
    EXPECT_EQ(b.run(), std::nullopt);
    // Still 0, where F10 would have made it at least 1: Esc in the first pass leaves the topic as
    // never stored.
    EXPECT_EQ(b.kit->doc.topics[0].line_count, 0);
    EXPECT_EQ(text_of(b.kit->doc.topics[0].selections[0]), "");
    EXPECT_EQ(b.kit->doc.topic_count, 2);
}

TEST(SelectionLines, PagingGoesRoundTheTopicsAndDropsUnstoredLines) {
    Builder b;
    // Only topic 0 is stored. Topic 1 has no lines, so paging to it goes from a filled block to an
    // empty one.
    store_topic(b, 0, {"Zero"});
    b.kit->doc.topic_count = 2;
    b.enter_entry(text_editing, lines_entry);
    b.pc->type("n").type("Dropped").press(key::pgup).snapshot("last");        // from 0 to the last
    b.pc->type("Second").press(key::f10).press(key::pgdn).snapshot("first");  // wraps to 0
    b.pc->press(key::esc);
    EXPECT_EQ(b.run(), std::nullopt);

    const auto& last = b.pc->snapshot_named("last");
    EXPECT_EQ(pc::attr_at(last.cells, 3, 11), highlight);
    EXPECT_EQ(pc::attr_at(last.cells, 3, 8), text);
    // Topic 1 has nothing stored, so its first line must be empty, with neither "Dropped" nor
    // "Zero" left over from topic 0.
    EXPECT_EQ(cells_of(last.cells, 28, 8, 8), "________");
    const auto& first = b.pc->snapshot_named("first");
    EXPECT_EQ(pc::attr_at(first.cells, 3, 8), highlight);
    EXPECT_EQ(cells_of(first.cells, 28, 8, 5), "Zero_");
    EXPECT_EQ(first.cursor.row, 8);

    EXPECT_EQ(text_of(b.kit->doc.topics[0].selections[0]), "Zero");
    EXPECT_EQ(text_of(b.kit->doc.topics[1].selections[0]), "Second");
    EXPECT_EQ(b.kit->doc.topics[1].line_count, 1);
}

TEST(SelectionLines, OneTopicPagesToItself) {
    Builder b;
    store_topic(b, 0, {"Keep"});
    b.kit->doc.topic_count = 1;
    b.enter_entry(text_editing, lines_entry);
    // Next after the only topic is the same topic, so PgDn acts as a reload. Without it the typed
    // 'X' would stand over the first letter and the line would read "Xeep".
    b.pc->type("n").type("X").press(key::pgdn).snapshot("again").press(key::esc);
    EXPECT_EQ(b.run(), std::nullopt);
    const auto& again = b.pc->snapshot_named("again");
    EXPECT_EQ(cells_of(again.cells, 28, 8, 5), "Keep_");  // the stored lines, drawn again
    EXPECT_EQ(pc::attr_at(again.cells, 3, 8), highlight);
    EXPECT_EQ(again.cursor.row, 8);
    EXPECT_FALSE(again.cursor.hidden());
    EXPECT_EQ(text_of(b.kit->doc.topics[0].selections[0]), "Keep");
}

// ---- The command behind a line ---------------------------------------------------------------

TEST(Commands, RowNineteenShowsTheCommandOfTheLineUnderTheCursor) {
    Builder b;
    store_topic(b, 0, {"Read me", "Play"}, {"", "GAME.EXE"});
    b.kit->doc.topic_count = 1;
    b.enter_entry(text_editing, lines_entry);
    // Moving the cursor down is enough to change the preview; nothing is stored or opened between
    // the two snapshots.
    b.pc->type("n").snapshot("line0").press(key::down).snapshot("line1").press(key::esc);
    EXPECT_EQ(b.run(), std::nullopt);

    const auto& line0 = b.pc->snapshot_named("line0").cells;
    EXPECT_EQ(cells_of(line0, 28, 19, 47), std::string(47, '_'));
    EXPECT_EQ(pc::attr_at(line0, 28, 19), highlight);
    const auto& line1 = b.pc->snapshot_named("line1").cells;
    EXPECT_EQ(cells_of(line1, 28, 19, 10), "GAME.EXE__");
    EXPECT_EQ(pc::attr_at(line1, 30, 19), highlight);
}

TEST(Commands, F7EditsTheCommandOfTheLineAndDropsTheLineEdits) {
    Builder b;
    store_topic(b, 0, {"Read me", "Play"}, {"", "GAME.EXE"});
    b.kit->doc.topic_count = 1;
    b.enter_entry(text_editing, lines_entry);
    b.pc->type("n").press(key::down).type("Typed").press(key::f7).snapshot("command");
    b.pc->press(ctrl_y).type("RUN.BAT\r").snapshot("preview");
    b.pc->press(key::up).press(key::f7).type("x").press(key::esc).snapshot("escaped");
    b.pc->press(key::esc);
    EXPECT_EQ(b.run(), std::nullopt);

    const auto& cmd = b.pc->snapshot_named("command");
    // The literal is split because a hex escape takes in all hex digits that follow: written in
    // one piece, the E and D of "EDITING" would become part of \xC4.
    EXPECT_EQ(cells_of(cmd.cells, 28, 18, 47), heading("\xC4\xC4"
                                                       "EDITING ASSOCIATED DOS CALLS"));
    EXPECT_EQ(cells_of(cmd.cells, 28, 19, 9), "GAME.EXE_");
    EXPECT_EQ(pc::attr_at(cmd.cells, 28, 19), highlight);
    EXPECT_EQ(pc::attr_at(cmd.cells, 28, 9), highlight);
    EXPECT_EQ(cmd.cursor.column, 28);
    EXPECT_EQ(cmd.cursor.row, 19);

    // Stored; the next pass starts on the same line, whose preview shows the new command.
    const auto& preview = b.pc->snapshot_named("preview");
    EXPECT_EQ(cells_of(preview.cells, 28, 19, 8), "RUN.BAT_");
    EXPECT_EQ(cells_of(preview.cells, 28, 9, 5), "Play_");
    EXPECT_EQ(preview.cursor.row, 9);
    EXPECT_EQ(cells_of(preview.cells, 28, 18, 47),
              heading("\xC4\xC4 Edit Currently Defined Titles/F7=DosCalls"));

    // Esc in the command field keeps the old command and goes back to the lines.
    const auto& escaped = b.pc->snapshot_named("escaped");
    EXPECT_EQ(escaped.cursor.row, 8);
    EXPECT_EQ(cells_of(escaped.cells, 28, 19, 2), "__");

    const auto& t = b.kit->doc.topics[0];
    EXPECT_EQ(text_of(t.commands[1]), "RUN.BAT");
    EXPECT_EQ(text_of(t.commands[0]), "");
    // Had F7 stored the lines first, this would hold the typed text.
    EXPECT_EQ(text_of(t.selections[1]), "Play");
    EXPECT_EQ(t.line_count, 2);
}

TEST(Commands, PagingFromTheCommandFieldSwitchesTopics) {
    Builder b;
    store_topic(b, 0, {"Zero"}, {"ZERO.EXE"});
    store_topic(b, 1, {"One"});
    b.kit->doc.topic_count = 2;
    b.enter_entry(text_editing, lines_entry);
    // PgDn in the command field drops the typing and opens the next topic in its lines, not in its
    // command field.
    b.pc->type("n").press(key::f7).type("LOST").press(key::pgdn).snapshot("next");
    b.pc->press(key::esc);
    EXPECT_EQ(b.run(), std::nullopt);
    const auto& next = b.pc->snapshot_named("next");
    EXPECT_EQ(pc::attr_at(next.cells, 3, 11), highlight);
    EXPECT_EQ(cells_of(next.cells, 28, 8, 4), "One_");
    EXPECT_EQ(text_of(b.kit->doc.topics[0].commands[0]), "ZERO.EXE");
}

// A topic never stored has no commands to edit: F7 changes nothing and the typing stays.
TEST(Commands, F7OnANeverStoredTopicDoesNothing) {
    Builder b;
    b.enter_entry(text_editing, lines_entry);
    b.pc->type("1abc").press(key::f7).snapshot("after").press(key::f10).press(key::esc);
    EXPECT_EQ(b.run(), std::nullopt);
    const auto& after = b.pc->snapshot_named("after");
    EXPECT_EQ(cells_of(after.cells, 28, 18, 47),
              heading("\xC4 No titles yet;Type/Esc/PgUpDn/Arr;F10=save"));
    EXPECT_EQ(cells_of(after.cells, 28, 8, 4), "abc_");
    // The cursor is still in the lines at row 8, not in a command field at row 19.
    EXPECT_EQ(after.cursor.row, 8);
    EXPECT_EQ(text_of(b.kit->doc.topics[0].selections[0]), "abc");
    EXPECT_EQ(text_of(b.kit->doc.topics[0].commands[0]), "");
    EXPECT_EQ(b.kit->doc.topics[0].line_count, 1);
}

// Carriage returns from an old file count as blank, like spaces and empty bytes.
TEST(CountUsedLines, CarriageReturnsAndCellsPastTheWidthCountAsBlank) {
    Builder b;
    std::array<Line, 10> lines{};
    menucore::set_field(lines[1], "x");
    menucore::set_field(lines[5], " \r \r");
    lines[7][48] = 'y';  // outside the 48 columns looked at
    EXPECT_EQ(b.kit->count_used_lines(0, 48, 0, 10, lines), 2);
    // With nothing in use at all the result is still 1.
    EXPECT_EQ(b.kit->count_used_lines(0, 48, 0, 10, std::array<Line, 10>{}), 1);
}

// ---- A whole design ------------------------------------------------------------------------

// The introductory texts, topics, lines and commands made in these editors, saved, and opened
// in the reader's program.
TEST(Design, MadeInTheEditorsShowsInTheReader) {
    Builder b;
    b.past_first_screen();
    auto& p = *b.pc;
    // No Ctrl+Y here, so "Welcome" overwrites the start of the introductory text and the rest of
    // it stays.
    p.press(key::pgdn).press(key::enter).type("Welcome").press(key::f10);  // intro text
    p.press(key::down, 3).press(key::enter).type("2");                     // topic titles
    p.press(ctrl_y).type("News\r").press(ctrl_y).type("Games\r");
    // Topics exist by now, so the question is the y/n one, and "n" keeps the two boxes.
    p.press(key::down).press(key::enter).type("n");  // selection lines and commands
    // F10 has to come before F7: a topic without stored lines has no command to edit.
    p.type("Today").press(key::f10).press(key::f7).type("TODAY.BAT\r");
    p.press(key::pgdn).type("Chess").press(key::f10).press(key::f7).type("CHESS\r");
    p.press(key::esc);
    p.press(key::down).press(key::enter).press(ctrl_y).type("Lower").press(key::f10);
    p.press(key::pgdn, 3).press(key::enter);  // "Save and Exit"
    // The program ends by itself through "Save and Exit", so here there is an exit code.
    EXPECT_EQ(b.run(), 0);

    const auto saved = b.dir.read("CFG.MNN");
    // Must stop the test on failure, because the saved file is dereferenced just below.
    ASSERT_TRUE(saved.has_value());
    pc::ScratchDirectory magazine;
    magazine.write("CFG.MEU", *saved);
    magazine.write("CHESS.EXE", "");
    pc::ScriptedPC reader({.directory = magazine.path()});
    zinevue::Zinevue vue(reader);
    // Space leaves the introduction, PgDn goes from "News" to "Games", and Enter picks its first
    // line, which runs the command stored behind it.
    reader.snapshot("intro").press(key::space).snapshot("menu").press(key::pgdn);
    reader.snapshot("games").press(key::enter).snapshot("after");
    EXPECT_EQ(pc::run_scripted([&] { return vue.run(0, nullptr); }), std::nullopt);

    const auto& intro = reader.snapshot_named("intro").cells;
    EXPECT_EQ(pc::text_at(intro, 28, 8, 12), "Welcome the ");
    EXPECT_EQ(pc::text_at(intro, 28, 9, 10), "this befor");
    EXPECT_EQ(pc::text_at(intro, 28, 16, 6), "Lower ");
    const auto& menu = reader.snapshot_named("menu").cells;
    EXPECT_EQ(pc::text_at(menu, 4, 8, 5), "News ");
    EXPECT_EQ(pc::text_at(menu, 4, 11, 6), "Games ");
    EXPECT_EQ(pc::char_at(menu, 2, 13), 0xB0);
    EXPECT_EQ(pc::text_at(menu, 28, 8, 6), "Today ");
    const auto& games = reader.snapshot_named("games").cells;
    EXPECT_EQ(pc::text_at(games, 28, 8, 6), "Chess ");
    EXPECT_EQ(pc::attr_at(games, 4, 11), highlight);
    // Calling back() on an empty list would be undefined, so the test stops here if no command was
    // run.
    ASSERT_FALSE(reader.commands().empty());
    // Compares the command and the space after it; what follows on the command line is left open.
    EXPECT_EQ(reader.commands().back().substr(0, 6), "CHESS ");
}

}  // namespace
}  // namespace zinekit::test
