// "Review Operation of your menus": trying the designed menu inside the builder.
#include <string>
#include <vector>

#include "builder_fixture.h"
#include "menucore/document_file.h"

namespace zinekit::test {
namespace {

// A menu of three topics: three lines, two lines, and one whose lines were never stored.
void three_topics(menucore::MenuDocument& doc) {
    // The counts are set apart from the texts, and the menu goes by the counts. The third topic
    // gets a title and nothing else.
    doc.topic_count = 3;
    const char* titles[] = {"News", "Games", "Tools"};
    for (int t = 0; t < 3; ++t) menucore::set_field(doc.topics[t].title, titles[t]);
    auto& news = doc.topics[0];
    news.line_count = 3;
    menucore::set_field(news.selections[0], "Alpha story");
    menucore::set_field(news.selections[1], "Beta story");
    menucore::set_field(news.selections[2], "Gamma story");
    menucore::set_field(news.commands[0], "TYPE ALPHA.TXT");
    menucore::set_field(news.commands[1], "  NOT RUN");  // starts with a blank
    menucore::set_field(news.commands[2], "GAMMA");
    auto& games = doc.topics[1];
    games.line_count = 2;
    menucore::set_field(games.selections[0], "Chess");
    menucore::set_field(games.selections[1], "Draughts");
    menucore::set_field(games.commands[1], "DRAUGHTS /FAST");
}

// Opens the menu test from the navigator ("View and Review", second line).
void open_menu_test(Builder& b) { b.enter_entry(3, 1); }

// Rows 8-17 whose first bar cell is highlighted.
std::vector<int> bar_rows(const pc::Screen& s) {
    // Returns a list, so that comparing it with a single row also proves that no second bar was
    // left behind. The ten rows are the ten lines a topic can have.
    std::vector<int> rows;
    for (int r = 8; r <= 17; ++r)
        if (pc::attr_at(s, 28, r) == highlight) rows.push_back(r);
    return rows;
}

// Top rows of the boxes whose title row is highlighted.
std::vector<int> selected_boxes(const pc::Screen& s) {
    std::vector<int> rows;
    // A box takes three rows: topic t has its top at 7 + 3 * t and its title one row lower, so
    // topic 2 has top 13 and title row 14.
    for (int top = 7; top <= 19; top += 3)
        if (pc::attr_at(s, 3, top + 1) == highlight) rows.push_back(top);
    return rows;
}

TEST(MenuTest, WithoutTopicsSaysTheMenuIsNotBuiltUntilAKey) {
    Builder b;
    open_menu_test(b);
    b.pc->snapshot("message").press(key::down).snapshot("after").press(key::down);
    b.pc->snapshot("navigator");
    EXPECT_EQ(b.run(), std::nullopt);

    const auto& message = b.pc->snapshot_named("message").cells;
    EXPECT_EQ(pc::text_at(message, 28, 15, 21), "MENU is not built!   ");
    EXPECT_EQ(pc::attr_at(message, 28, 15), highlight);
    EXPECT_EQ(pc::text_at(message, 28, 9, 30), "Review Operation of your menus");

    // One key wipes the message, and the next key is the navigator's again.
    const auto& after = b.pc->snapshot_named("after").cells;
    EXPECT_EQ(pc::text_at(after, 28, 15, 21), std::string(21, ' '));
    EXPECT_EQ(pc::attr_at(after, 28, 15), text);
    EXPECT_EQ(bar_rows(after), std::vector<int>{9});
    EXPECT_EQ(bar_rows(b.pc->snapshot_named("navigator").cells), std::vector<int>{10});
    EXPECT_TRUE(b.pc->commands().empty());
    // Stays 0 because the test screen did not open; while that screen is up the value is 1.
    EXPECT_EQ(b.kit->editor_ran, 0);
}

TEST(MenuTest, DrawsTheTopicBoxesAndTheFirstTopicsLines) {
    Builder b;
    three_topics(b.kit->doc);
    open_menu_test(b);
    // The idle time carries the status clock from 10:00 to the 10:01 checked below while the test
    // screen waits for a key.
    b.pc->idle(61).snapshot("test");
    EXPECT_EQ(b.run(), std::nullopt);

    const auto& s = b.pc->snapshot_named("test").cells;
    EXPECT_EQ(pc::text_at(s, 4, 8, 6), "News  ");
    EXPECT_EQ(pc::text_at(s, 4, 11, 6), "Games ");
    EXPECT_EQ(pc::text_at(s, 4, 14, 6), "Tools ");
    EXPECT_EQ(selected_boxes(s), std::vector<int>{7});
    EXPECT_EQ(pc::attr_at(s, 3, 8), highlight);
    EXPECT_EQ(pc::attr_at(s, 22, 8), highlight);
    // Below the last topic the box column is shaded, not the navigator's boxes.
    for (int r = 16; r <= 21; ++r) {
        // Rows 16 to 21 held the navigator's last two boxes, with tops at 16 and 19; columns 2 and
        // 23 were their side edges.
        EXPECT_EQ(pc::char_at(s, 2, r), 0xB0) << r;
        EXPECT_EQ(pc::char_at(s, 23, r), 0xB0) << r;
        EXPECT_EQ(pc::attr_at(s, 10, r), outer) << r;
    }
    EXPECT_EQ(pc::text_at(s, 28, 8, 12), "Alpha story ");
    EXPECT_EQ(pc::text_at(s, 28, 10, 12), "Gamma story ");
    for (int r = 11; r <= 18; ++r) EXPECT_EQ(pc::text_at(s, 27, r, 50), std::string(50, ' ')) << r;
    EXPECT_EQ(pc::text_at(s, 28, 19, 17), "── TESTING MENUS ");
    // The caption takes columns 28 to 44, and the rule carries on from 45 to 74; 75 lies beyond
    // its end.
    EXPECT_EQ(pc::char_at(s, 45, 19), 0xC4);
    EXPECT_EQ(pc::char_at(s, 74, 19), 0xC4);
    EXPECT_EQ(pc::char_at(s, 75, 19), 0);
    EXPECT_EQ(bar_rows(s), std::vector<int>{8});
    // The bar covers 48 cells, columns 28 to 75, one more than the rule below reaches.
    EXPECT_EQ(pc::attr_at(s, 75, 8), highlight);
    EXPECT_EQ(pc::attr_at(s, 76, 8), text);
    // The builder's status line stays, and its clock keeps going.
    EXPECT_EQ(pc::text_at(s, 0, 24, 5), "10:01");
    EXPECT_EQ(pc::text_at(s, 17, 24, 44), "PageUp/Down=Other Menu; Arrows/Enter=Select ");
    EXPECT_EQ(pc::text_at(s, 68, 24, 11), "<ESC> QUITS");
    // The script ends inside the test, so these are the values while it is open. Esc sets both
    // back to 0, as EscBringsTheNavigatorBackAtOnce checks.
    EXPECT_EQ(b.kit->field_mode, 1);
    EXPECT_EQ(b.kit->editor_ran, 1);
}

struct KeyCase {
    const char* name;
    std::vector<pc::Key> keys;
    // box_row is the top row of the selected box, as selected_boxes gives it; bar_row is a screen
    // row, 8 being the topic's first line.
    int box_row, bar_row;
};
// Cases print as their names, so test names stay readable and the same from run to run.
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class MenuTestKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(MenuTestKeys, MoveTheBoxAndTheBar) {
    const auto& c = GetParam();
    Builder b;
    three_topics(b.kit->doc);
    open_menu_test(b);
    for (auto k : c.keys) b.pc->press(k);
    b.pc->snapshot("end");
    EXPECT_EQ(b.run(), std::nullopt);

    const auto& s = b.pc->snapshot_named("end").cells;
    EXPECT_EQ(selected_boxes(s), std::vector<int>{c.box_row});
    EXPECT_EQ(bar_rows(s), std::vector<int>{c.bar_row});
    // Reverses top = 7 + 3 * t: a box row of 13 gives topic 2.
    const auto& topic = b.kit->doc.topics[(c.box_row - 7) / 3];
    for (int i = 0; i < 10; ++i) {
        const std::string expected =
            i < topic.line_count ? text_of(topic.selections[i]) : std::string();
        // One character more than the text is compared, so a longer label left from another topic
        // cannot run on directly behind it. A line past line_count has to start with a blank.
        EXPECT_EQ(pc::text_at(s, 28, 8 + i, static_cast<int>(expected.size()) + 1), expected + " ")
            << i;
    }
}

// Paging wraps round the three topics and puts the bar on the first line: PgUp twice goes from
// topic 0 to 2 to 1, which is box row 10 and bar row 8. On the topic without lines, Up, Down and
// End leave the bar on row 8. In OtherKeysDoNothing, PgDn and Down stand among keys without effect
// and must still give rows 10 and 9.
INSTANTIATE_TEST_SUITE_P(
    Moves, MenuTestKeys,
    ::testing::Values(KeyCase{"UpOnFirstLineGoesToLast", {key::up}, 7, 10},
                      KeyCase{"DownOnLastLineGoesToFirst", {key::down, key::down, key::down}, 7, 8},
                      KeyCase{"DownMovesOneLine", {key::down}, 7, 9},
                      KeyCase{"EndThenHome", {key::end, key::home}, 7, 8},
                      KeyCase{"End", {key::end}, 7, 10},
                      KeyCase{"PgDnSelectsNextTopicFirstLine", {key::down, key::pgdn}, 10, 8},
                      KeyCase{"SpaceIsPgDn", {key::end, key::space}, 10, 8},
                      KeyCase{"PgDnOnLastTopicWraps", {key::pgdn, key::pgdn, key::pgdn}, 7, 8},
                      KeyCase{"PgUpOnFirstTopicWraps", {key::down, key::pgup}, 13, 8},
                      KeyCase{"PgUpTwice", {key::pgup, key::pgup}, 10, 8},
                      KeyCase{"NoLinesUp", {key::pgup, key::up}, 13, 8},
                      KeyCase{"NoLinesDown", {key::pgup, key::down}, 13, 8},
                      KeyCase{"NoLinesEnd", {key::pgup, key::end}, 13, 8},
                      KeyCase{"OtherKeysDoNothing",
                              {key::down, key::left, key::right, key::tab, pc::Key{'a'}, key::f1,
                               key::pgdn, key::down, key::f10, key::ins},
                              10,
                              9},
                      KeyCase{"EndOnTwoLineTopic", {key::pgdn, key::end}, 10, 9}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(MenuTest, ASingleTopicKeepsItsPageAndMovesTheBarToTheFirstLine) {
    for (pc::Key k : {key::pgup, key::pgdn, key::space}) {
        Builder b;
        three_topics(b.kit->doc);
        // The other two topics keep their data, so a box or page drawn for them would mean that
        // the count was ignored.
        b.kit->doc.topic_count = 1;
        open_menu_test(b);
        // End takes the bar to row 10 first; without it the move to row 8 could not be seen.
        b.pc->press(key::end).snapshot("before").press(k).snapshot("after");
        EXPECT_EQ(b.run(), std::nullopt);
        const auto& before = b.pc->snapshot_named("before").cells;
        const auto& after = b.pc->snapshot_named("after").cells;
        EXPECT_EQ(bar_rows(before), std::vector<int>{10}) << k;
        EXPECT_EQ(bar_rows(after), std::vector<int>{8}) << k;
        EXPECT_EQ(selected_boxes(after), std::vector<int>{7}) << k;
        EXPECT_EQ(pc::text_at(after, 28, 10, 11), "Gamma story") << k;
        EXPECT_EQ(pc::text_at(after, 4, 11, 5), "░░░░░") << k;  // no second box
    }
}

TEST(MenuTest, EnterOnABlankCommandRunsNothing) {
    Builder b;
    three_topics(b.kit->doc);
    open_menu_test(b);
    // Down selects the command "  NOT RUN". Its leading blank is enough to make it count as blank,
    // whatever follows.
    b.pc->press(key::down).snapshot("before").press(key::enter).snapshot("after");
    EXPECT_EQ(b.run(), std::nullopt);
    EXPECT_TRUE(b.pc->commands().empty());
    EXPECT_EQ(b.pc->snapshot_named("before").cells, b.pc->snapshot_named("after").cells);
}

TEST(MenuTest, EnterRunsTheCommandAndKeepsTheBoxAndTheBar) {
    Builder b;
    three_topics(b.kit->doc);
    bool cursor_shown = false;
    // The callback plays the child program and is called while the command runs. The cursor has to
    // be looked at in there, because it is hidden again once the menu is back.
    b.pc->on_command([&](pc::ScriptedPC& p, std::string_view) {
        cursor_shown = !p.cursor().hidden();
        p.video().fill(pc::make_cell('#', 0x07));  // the child draws all over the screen
        // A nonzero exit code, which must not keep the menu from coming back.
        return 3;
    });
    open_menu_test(b);
    b.pc->press(key::pgdn).press(key::down).press(key::enter).snapshot("after");
    EXPECT_EQ(b.run(), std::nullopt);

    EXPECT_EQ(b.pc->commands(), std::vector<std::string>{"DRAUGHTS /FAST"});
    EXPECT_TRUE(cursor_shown);
    EXPECT_TRUE(b.pc->cursor().hidden());
    const auto& s = b.pc->snapshot_named("after").cells;
    EXPECT_EQ(pc::char_at(s, 0, 0), menucore::frame_styles[5][0]);  // main screen painted again
    EXPECT_EQ(selected_boxes(s), std::vector<int>{10});
    // Row 9 is the line that was run; a return to the first line, as after paging, would give 8.
    EXPECT_EQ(bar_rows(s), std::vector<int>{9});
    EXPECT_EQ(pc::text_at(s, 4, 8, 6), "News  ");
    EXPECT_EQ(pc::text_at(s, 28, 8, 9), "Chess    ");
    EXPECT_EQ(pc::text_at(s, 28, 9, 9), "Draughts ");
    EXPECT_EQ(pc::text_at(s, 28, 10, 9), "         ");
    EXPECT_EQ(pc::text_at(s, 28, 19, 16), "── TESTING MENUS");
    EXPECT_EQ(pc::text_at(s, 4, 17, 10), "░░░░░░░░░░");
    EXPECT_EQ(pc::text_at(s, 0, 24, 5), "10:00");
    // A '#' in some row would mean that part of the child's output survived the repaint.
    for (int r = 0; r < 25; ++r) EXPECT_EQ(pc::row_text(s, r).find('#'), std::string::npos) << r;
}

TEST(MenuTest, ACommandFillingItsWholeFieldRunsItsFirst48Characters) {
    Builder b;
    three_topics(b.kit->doc);
    b.kit->doc.topics[0].commands[0].fill('X');  // no terminating zero byte
    open_menu_test(b);
    b.pc->press(key::enter);
    EXPECT_EQ(b.run(), std::nullopt);
    EXPECT_EQ(b.pc->commands(), std::vector<std::string>{std::string(48, 'X')});
}

TEST(MenuTest, PopUpCommandRunsFirstWithTheCursorShown) {
    Builder b;
    three_topics(b.kit->doc);
    menucore::set_field(b.kit->doc.popup_command, "POPUP.BAT");
    b.kit->doc.popup_enabled = 1;
    bool cursor_shown = false;
    pc::Screen at_popup{};
    b.pc->on_command([&](pc::ScriptedPC& p, std::string_view) {
        cursor_shown = !p.cursor().hidden();
        // Copied before the next statement overwrites the screen, so the check further down can
        // tell what was showing when the pop-up started.
        at_popup = p.screen();
        p.video().fill(pc::make_cell('#', 0x07));
        return 0;
    });
    open_menu_test(b);
    b.pc->snapshot("test").press(key::esc).snapshot("navigator");
    EXPECT_EQ(b.run(), std::nullopt);

    EXPECT_EQ(b.pc->commands(), std::vector<std::string>{"POPUP.BAT"});
    EXPECT_TRUE(cursor_shown);
    // The pop-up runs before the test screen is drawn.
    EXPECT_EQ(pc::text_at(at_popup, 28, 9, 30), "Review Operation of your menus");
    const auto& s = b.pc->snapshot_named("test").cells;
    EXPECT_TRUE(b.pc->snapshot_named("test").cursor.hidden());
    EXPECT_EQ(pc::char_at(s, 0, 0), menucore::frame_styles[5][0]);
    EXPECT_EQ(pc::text_at(s, 28, 8, 11), "Alpha story");
    EXPECT_EQ(bar_rows(s), std::vector<int>{8});
    for (int r = 0; r < 25; ++r) EXPECT_EQ(pc::row_text(s, r).find('#'), std::string::npos) << r;
    // Leaving the test does not run the pop-up again.
    EXPECT_EQ(b.pc->commands().size(), 1u);
}

TEST(MenuTest, ATenLineTopicWithThreeUsedLinesShowsThreeAndIsSavedSo) {
    Builder b;
    three_topics(b.kit->doc);
    auto& news = b.kit->doc.topics[0];
    news.line_count = 10;
    for (int i = 3; i < 10; ++i) menucore::set_field(news.selections[i], "      ");
    news.selections[9][20] = 0x0D;  // a carriage return counts as blank
    open_menu_test(b);
    // Up on the first line wraps to the last used one, row 10; had the count stayed at ten, the
    // bar would be on row 17.
    b.pc->snapshot("test").press(key::up).snapshot("up").press(key::esc);
    // After Esc the navigator is back on "View and Review"; PgDn goes on to "Save / Exit", Down to
    // its second line, and Enter saves.
    b.pc->press(key::pgdn).press(key::down).press(key::enter);  // Save without Leaving
    EXPECT_EQ(b.run(), std::nullopt);

    const auto& s = b.pc->snapshot_named("test").cells;
    EXPECT_EQ(pc::text_at(s, 28, 10, 11), "Gamma story");
    for (int r = 11; r <= 18; ++r) EXPECT_EQ(pc::text_at(s, 27, r, 50), std::string(50, ' ')) << r;
    EXPECT_EQ(bar_rows(b.pc->snapshot_named("up").cells), std::vector<int>{10});
    // Trying the menu lowers the count in the document itself from 10 to 3, which is why the saved
    // file holds 3 as well.
    EXPECT_EQ(b.kit->doc.topics[0].line_count, 3);

    const auto file = b.dir.read("CFG.MNN");
    ASSERT_TRUE(file);
    // A fresh document to decode into, so the counts checked below come from the file and not from
    // the builder's memory.
    auto saved = menucore::default_document();
    menucore::decode_document(*file, saved, menucore::Reader::builder);
    EXPECT_EQ(saved.topics[0].line_count, 3);
    EXPECT_EQ(saved.topics[1].line_count, 2);
}

TEST(MenuTest, EscBringsTheNavigatorBackAtOnce) {
    Builder b;
    three_topics(b.kit->doc);
    open_menu_test(b);
    // PgDn leaves the test on its second topic before Esc. The navigator must still come back to
    // its own box with top 16 and its own line on row 9, not to the topic's position.
    b.pc->press(key::pgdn).press(key::esc).snapshot("navigator").press(key::down);
    b.pc->snapshot("moved");
    EXPECT_EQ(b.run(), std::nullopt);

    const auto& s = b.pc->snapshot_named("navigator").cells;
    EXPECT_EQ(pc::text_at(s, 4, 8, 16), "How To (Help)   ");
    EXPECT_EQ(pc::text_at(s, 4, 20, 16), "Save / Exit     ");
    EXPECT_EQ(selected_boxes(s), std::vector<int>{16});
    EXPECT_EQ(pc::text_at(s, 28, 8, 38), "Reload original settings from old CFG ");
    EXPECT_EQ(pc::text_at(s, 28, 14, 29), "Restore Non Custom Background");
    EXPECT_EQ(bar_rows(s), std::vector<int>{9});
    // Row 19 held the test's caption and rule, which have to go with it.
    EXPECT_EQ(pc::text_at(s, 27, 19, 50), std::string(50, ' '));
    EXPECT_EQ(b.kit->field_mode, 0);
    EXPECT_EQ(b.kit->editor_ran, 0);
    EXPECT_EQ(b.kit->quit_requested, 0);
    // A single Down moves the bar from 9 to 10, so no key is swallowed on the way out, unlike with
    // the "not built" message.
    EXPECT_EQ(bar_rows(b.pc->snapshot_named("moved").cells), std::vector<int>{10});
    EXPECT_TRUE(b.pc->commands().empty());
}

}  // namespace
}  // namespace zinekit::test
