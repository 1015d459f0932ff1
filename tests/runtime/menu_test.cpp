// zinevue's start-up, menu screen, keys, search, quit question and closing screen.
#include <cstring>

#include "zinevue_test_support.h"

namespace zinevue_test {
namespace {

// The scratch directory is left empty, so start-up finds no document and run() has to return 1 by
// itself, without a key in the script. Both display kinds are tried because the message's colour
// differs between them.
TEST(StartUp, MissingDocumentEndsWithMessageAndStatusOne) {
    for (bool mono : {false, true}) {
        pc::ScratchDirectory dir;
        pc::ScriptedPC pc({.directory = dir.path(), .monochrome = mono});
        zinevue::Zinevue program(pc);
        EXPECT_EQ(pc::run_scripted([&] { return program.run(0, nullptr); }), 1);
        EXPECT_EQ(pc.text(20, 10, 17), "CFG.MEU Not Found");
        // The document was never read: the built-in instruct hue.
        EXPECT_EQ(pc.attr(20, 10), mono ? 0x07 : 0x03);
        // Ending early must still hand the screen back in order, with the text cursor showing and
        // the mouse pointer off.
        EXPECT_FALSE(pc.cursor().hidden());
        EXPECT_FALSE(pc.mouse().visible());
    }
}

// A directory named CFG.MEU passes the test for existence but cannot be read as a document, which
// leads to a different message from the missing file's, with the same status 1.
TEST(StartUp, UnreadableDocumentEndsWithItsOwnMessage) {
    pc::ScratchDirectory dir;
    std::filesystem::create_directory(dir.path() / "CFG.MEU");  // found, but not a file
    pc::ScriptedPC pc({.directory = dir.path()});
    zinevue::Zinevue program(pc);
    EXPECT_EQ(pc::run_scripted([&] { return program.run(0, nullptr); }), 1);
    EXPECT_EQ(pc.text(20, 10, 23), "Can't Find CFG.*** file");
}

TEST(MenuScreen, ShowsBoxesFirstPageBarAndStatusLine) {
    Magazine m;
    m.enter_menu();
    // The result is std::nullopt when the scripted input runs out while the program is still
    // going, and an exit status when the program ends by itself. The screen then stays as the last
    // input left it, so it can be examined below.
    EXPECT_EQ(m.run(), std::nullopt);
    auto& pc = m.pc();
    EXPECT_EQ(trimmed(pc.text(4, 8, 18)), "News");
    EXPECT_EQ(trimmed(pc.text(4, 11, 18)), "Stories");
    EXPECT_EQ(trimmed(pc.text(4, 14, 18)), "Empty");
    // Boxes are three rows apart with their titles on rows 8, 11 and 14, so row 17 is where a
    // fourth title would stand. With three topics it must still show the frame's shading.
    EXPECT_EQ(pc.text(2, 17, 22), repeat("░", 22)) << "only three boxes";
    EXPECT_EQ(trimmed(pc.text(28, 8, 49)), "Apple harvest");
    EXPECT_EQ(trimmed(pc.text(28, 12, 49)), "1996 in review");
    const auto s = pc.screen();
    EXPECT_EQ(highlighted_rows(s), std::vector<int>{8});
    // The bar starts at column 28 and covers 28 to 75, so column 76, the last of the 49 page
    // columns read above, keeps the plain text hue.
    EXPECT_EQ(pc.attr(76, 8), text) << "the bar is 48 cells";
    EXPECT_EQ(selected_box_row(s), 7);
    EXPECT_EQ(pc.text(17, 24, 23), "PgUp/Dn=Menus; F1=Help;");
    EXPECT_EQ(pc.text(40, 24, 21), " Arrows/Enter=Select ");
    EXPECT_EQ(pc.text(68, 24, 11), "<ESC> QUITS");
    EXPECT_EQ(pc.attr(68, 24), 0x04);
    EXPECT_EQ(pc.attr(17, 24), instruct);
    // The prompt rows of the introductory screen are frame again.
    EXPECT_EQ(pc.text(26, 21, 36), repeat("░", 36));
    // Text alone would not show that the prompt is gone: the hue of these cells must be back to
    // the outer frame's as well.
    EXPECT_EQ(pc.attr(40, 21), outer);
    EXPECT_EQ(pc.text(21, 22, 1), "─");
}

// One run of the menu: the keys are pressed in order from its first state (box row 7, bar row 8),
// and the two rows are those expected at the end.
struct KeyCase {
    const char* name;
    std::vector<pc::Key> keys;
    // Top row of the selected box, one above its title: 7 for the first box, 10 for the second, 13
    // for the third.
    int box_row;
    // Screen row of the bar, with the topic's first line on row 8. The first topic has five lines,
    // so its bar moves between rows 8 and 12.
    int bar_row;
};

TEST(MenuKeys, MoveTheBarAndTheBoxes) {
    const std::vector<KeyCase> cases = {
        {"down", {key::down}, 7, 9},
        {"down from the last line wraps", {key::end, key::down}, 7, 8},
        {"up from the first line wraps", {key::up}, 7, 12},
        {"up", {key::down, key::down, key::up}, 7, 9},
        {"home", {key::down, key::down, key::home}, 7, 8},
        {"end", {key::end}, 7, 12},
        {"pgdn", {key::down, key::pgdn}, 10, 8},
        {"pgdn from the last box wraps", {key::pgdn, key::pgdn, key::pgdn}, 7, 8},
        {"pgup from the first box wraps", {key::pgup}, 13, 8},
        {"pgup", {key::pgdn, key::pgup}, 7, 8},
        {"space", {key::down, key::space}, 10, 8},
        {"tab", {key::tab, key::tab}, 13, 8},
        {"tab on the last box wraps", {key::tab, key::tab, key::tab}, 7, 8},
        {"empty topic keeps the bar on row 8", {key::pgup, key::up, key::down, key::end}, 13, 8},
        {"other keys do nothing", {key::left, key::right, key::f5, pc::Key{'0'}}, 7, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh program for each case, so no box or bar position carries over from the case
        // before.
        Magazine m;
        m.enter_menu();
        for (pc::Key k : c.keys) m.pc().press(k);
        EXPECT_EQ(m.run(), std::nullopt);
        const auto s = m.pc().screen();
        EXPECT_EQ(selected_box_row(s), c.box_row);
        // The whole list is compared, so a bar left behind on its old row fails the case just as a
        // bar on the wrong row does.
        EXPECT_EQ(highlighted_rows(s), std::vector<int>{c.bar_row});
    }
}

TEST(MenuKeys, ChangingBoxesShowsThatTopicsPage) {
    Magazine m;
    // The snapshot is taken between the two PgDn keys and so holds the second topic, while the
    // screen after run() holds the third, which has no lines.
    m.enter_menu().press(key::pgdn).snapshot("stories").press(key::pgdn);
    EXPECT_EQ(m.run(), std::nullopt);
    const auto& stories = m.pc().snapshot_named("stories").cells;
    EXPECT_EQ(trimmed(pc::text_at(stories, 28, 8, 49)), "The long winter");
    EXPECT_EQ(trimmed(pc::text_at(stories, 28, 9, 49)), "Spring");
    // Row 10 held "apricots again" in the first topic. The second has only two lines, so a blank
    // here shows that the old page was cleared and not just written over.
    EXPECT_EQ(trimmed(pc::text_at(stories, 28, 10, 49)), "");
    // The box left behind is drawn unselected again.
    EXPECT_EQ(pc::attr_at(stories, 3, 8), text);
    EXPECT_EQ(pc::attr_at(stories, 5, 8), text);
    EXPECT_EQ(trimmed(m.pc().text(28, 8, 49)), "");  // the empty topic has a blank page
}

// With the text and the highlight in one hue, the box left behind is drawn as a selected one
// would be; the page must still be the selected topic's.
TEST(MenuKeys, TheSelectedTopicsPageStaysWhenTextAndHighlightShareAHue) {
    MenuDocument doc = sample_document();
    // This makes colour useless for telling the selected box from the others, so the checks below
    // read the page's text instead.
    doc.hues.highlight_hue = doc.hues.text_hue;
    Magazine m(doc);
    // The click lands on row 8, the title row of the first box, and must bring back the first
    // topic's page after PgDn left it.
    m.enter_menu().press(key::pgdn).snapshot("stories").click(10, 8);
    EXPECT_EQ(m.run(), std::nullopt);
    const auto& stories = m.pc().snapshot_named("stories").cells;
    EXPECT_EQ(trimmed(pc::text_at(stories, 28, 8, 49)), "The long winter");
    EXPECT_EQ(trimmed(pc::text_at(stories, 28, 10, 49)), "");
    EXPECT_EQ(trimmed(m.pc().text(28, 8, 49)), "Apple harvest");
    EXPECT_EQ(trimmed(m.pc().text(28, 12, 49)), "1996 in review");
}

TEST(MenuKeys, ASingleBoxKeepsItsPageOnEveryBoxKey) {
    MenuDocument doc = sample_document();
    // Only the count changes; the other topics' data stays in the document, so a key that went
    // past the count would show a different page.
    doc.topic_count = 1;
    Magazine m(doc);
    m.enter_menu()
        .press(key::down)
        .press(key::pgdn)
        .snapshot("pgdn")
        .press(key::down)
        .press(key::space)
        .snapshot("space")
        .press(key::pgup);
    EXPECT_EQ(m.run(), std::nullopt);
    const auto& pgdn = m.pc().snapshot_named("pgdn").cells;
    EXPECT_EQ(selected_box_row(pgdn), 7);
    // With one box PgDn wraps round to the same box, but it still counts as a box change: the bar
    // goes from row 9, where Down put it, back to row 8.
    EXPECT_EQ(highlighted_rows(pgdn), std::vector<int>{8});
    EXPECT_EQ(trimmed(pc::text_at(pgdn, 28, 8, 49)), "Apple harvest");
    // Space and Tab need two boxes: the bar stays where Down put it.
    EXPECT_EQ(highlighted_rows(m.pc().snapshot_named("space").cells), std::vector<int>{9});
    // The last PgUp does the same as PgDn did, returning the bar from row 9 to row 8.
    EXPECT_EQ(highlighted_rows(m.pc().screen()), std::vector<int>{8});
    EXPECT_EQ(m.pc().text(17, 24, 23), "PgUp/Dn=Menus; F1=Help;");
}

// The characters in keys are typed one at a time from the bar's first position, row 8, and bar_row
// is where the last one must leave it.
struct SearchCase {
    const char* name;
    std::string keys;
    int bar_row;
};

// The search begins on the line after the bar, ignores case and wraps at the end. For "aa" the
// first "a" goes from row 8 to "apricots again" on row 10; the second finds nothing on rows 11 and
// 12, wraps, and stops at "Apple harvest" on row 8.
TEST(FirstCharacterSearch, MovesTheBarToTheNextMatchingLine) {
    // Lines: 8 "Apple harvest", 9 "Bees in town", 10 "apricots again", 11 "Cider fair",
    // 12 "1996 in review".
    const std::vector<SearchCase> cases = {
        {"upper case finds the line", "C", 11},
        {"lower case finds an upper-case line", "b", 9},
        {"a search starts after the bar", "a", 10},
        {"and wraps to the first line", "aa", 8},
        {"digits are search keys", "1", 12},
        {"zero is not", "B0", 9},
        {"no match leaves the bar", "Bq", 9},
        {"the only matching line keeps the bar", "cc", 11},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Magazine m;
        m.enter_menu().type(c.keys);
        EXPECT_EQ(m.run(), std::nullopt);
        EXPECT_EQ(highlighted_rows(m.pc().screen()), std::vector<int>{c.bar_row});
    }
}

TEST(FirstCharacterSearch, LooksOnlyAtTheTopicsOwnLines) {
    MenuDocument doc = sample_document();
    // Index 7 would be row 15, beyond the five lines the topic counts. Setting the text leaves
    // line_count alone, so the search must not reach it and the bar stays on row 8.
    set_line(doc.topics[0].selections[7], "Zebra beyond the last line");
    Magazine m(doc);
    m.enter_menu().type("z");
    EXPECT_EQ(m.run(), std::nullopt);
    EXPECT_EQ(highlighted_rows(m.pc().screen()), std::vector<int>{8});
}

TEST(QuitQuestion, AsksAndTakesOnlyItsAnswers) {
    for (int boxes : {3, 1}) {
        SCOPED_TRACE(boxes);
        MenuDocument doc = sample_document();
        doc.topic_count = static_cast<menucore::Word>(boxes);
        // Lines on rows 15-17 too, where the question clears the page.
        for (std::size_t i = 5; i < 10; ++i)
            set_line(doc.topics[0].selections[i], "Line " + std::to_string(i + 1));
        doc.topics[0].line_count = 10;
        Magazine m(doc);
        // The first Down puts the bar on row 9. The second comes while the question is open and
        // must be swallowed; if it reached the menu, the bar would be on row 10 after "n".
        m.enter_menu()
            .press(key::down)
            .press(key::esc)
            .snapshot("asked")
            .type("x")
            .press(key::down)
            .snapshot("still asked")
            .type("n")
            .snapshot("answered no");
        EXPECT_EQ(m.run(), std::nullopt);
        const auto& asked = m.pc().snapshot_named("asked").cells;
        EXPECT_EQ(pc::text_at(asked, 38, 18, 16), "Really Quit? y/n");
        EXPECT_EQ(trimmed(pc::text_at(asked, 28, 12, 49)), "1996 in review")
            << "only rows 15-19 are cleared";
        EXPECT_EQ(trimmed(pc::text_at(asked, 28, 16, 49)), "");
        // All cells are compared, so neither "x" nor Down may change anything on the screen while
        // the question waits.
        EXPECT_EQ(m.pc().snapshot_named("still asked").cells, asked);
        const auto& no = m.pc().snapshot_named("answered no").cells;
        EXPECT_EQ(pc::text_at(no, 38, 18, 16), std::string(16, ' '));
        EXPECT_EQ(trimmed(pc::text_at(no, 28, 12, 49)), "1996 in review");
        EXPECT_EQ(trimmed(pc::text_at(no, 28, 16, 49)), "Line 9");
        EXPECT_EQ(trimmed(pc::text_at(no, 28, 17, 49)), "Line 10");
        EXPECT_EQ(highlighted_rows(no), std::vector<int>{9});
    }
}

TEST(QuitQuestion, YesOrEscShowsTheClosingScreenAndEnds) {
    for (std::string answer : {"y", "Y", "\x1b"}) {
        SCOPED_TRACE(answer);
        Magazine m;
        // The snapshot has to come before "k", since that key dismisses the closing screen and the
        // program then blanks the display.
        m.enter_menu().press(key::esc).type(answer).snapshot("farewell").type("k");
        EXPECT_EQ(m.run(), 0);
        const auto& s = m.pc().snapshot_named("farewell").cells;
        EXPECT_EQ(pc::text_at(s, 29, 9, 19), " Thanks For Reading");
        EXPECT_EQ(pc::text_at(s, 31, 11, 15), "  Mar 1996  Edi") << "15 characters show";
        // n = 4: the title from column 36, "!" after one blank cell.
        EXPECT_EQ(pc::text_at(s, 36, 12, 6), "ZINE !");
        EXPECT_EQ(pc::text_at(s, 32, 24, 13), "<Hit Any Key>");
        EXPECT_EQ(pc::text_at(s, 0, 7, 3), "┌──");
        EXPECT_EQ(pc::text_at(s, 1, 8, 3), "░░░");
        // Attribute 0x00 is black on black, so whatever character this cell holds cannot be seen.
        EXPECT_EQ(pc::attr_at(s, 30, 10), 0x00);
        EXPECT_EQ(pc::attr_at(s, 0, 7), instruct);
        // After the last key all 25 rows of 80 cells are blank, and the cursor is visible again.
        EXPECT_EQ(m.pc().screen_text(), repeat(std::string(80, ' ') + "\n", 25));
        EXPECT_FALSE(m.pc().cursor().hidden());
    }
}

// The expected columns fit 38 - n / 2 for the title and 39 + n / 2 for the mark, in whole numbers.
// For "ODD", n = 3 gives 37 and 40, so the mark follows the title directly; an even length leaves
// one blank between them.
TEST(ClosingScreen, PlacesTheExclamationMarkByTheTitleLength) {
    struct Case {
        std::string title;
        int title_column, mark_column;
    };
    for (const Case& c : {Case{"", 38, 39}, Case{"ODD", 37, 40}}) {
        MenuDocument doc = sample_document();
        menucore::set_field(doc.title, c.title);
        // The length is a word of its own in the document, apart from the title's text, so it must
        // be set along with it.
        doc.title_length = static_cast<menucore::Word>(c.title.size());
        Magazine m(doc);
        // Esc on the introductory screen leads straight to the closing screen, with no quit
        // question to answer.
        m.pc().press(key::esc).snapshot("farewell").type("k");
        EXPECT_EQ(m.run(), 0);
        const auto& s = m.pc().snapshot_named("farewell").cells;
        EXPECT_EQ(pc::text_at(s, c.title_column, 12, static_cast<int>(c.title.size())), c.title);
        EXPECT_EQ(pc::char_at(s, c.mark_column, 12), '!');
    }
}

TEST(CustomBackground, LiesBehindTheMenuInsteadOfFrames) {
    Magazine m;
    std::vector<std::uint8_t> image;
    // Cells are character and attribute pairs, row after row. A row is 80 cells and 80 % 26 is 2,
    // so the letters shift by two from one row to the next and an image drawn a row off would be
    // noticed.
    for (int i = 0; i < menucore::image_cells; ++i) {
        image.push_back(static_cast<std::uint8_t>('a' + i % 26));
        image.push_back(0x1E);
    }
    m.dir.write("BACKG.MEU", image);
    m.pc().snapshot("intro");
    m.enter_menu().snapshot("menu").press(key::esc).type("y").snapshot("farewell").type("k");
    EXPECT_EQ(m.run(), 0);
    const auto& intro = m.pc().snapshot_named("intro").cells;
    // No outer frame, no title block, no edition line, no page frame: the image shows there.
    EXPECT_EQ(pc::text_at(intro, 0, 0, 3), "abc");
    EXPECT_EQ(pc::attr_at(intro, 0, 0), 0x1E);
    // The letter follows from the cell's position: 3 * 80 + 40 = 280 and 280 % 26 = 20, which is
    // "u".
    EXPECT_EQ(pc::char_at(intro, 40, 3), 'a' + (3 * 80 + 40) % 26);
    EXPECT_EQ(pc::char_at(intro, 30, 6), 'a' + (6 * 80 + 30) % 26);
    EXPECT_EQ(pc::char_at(intro, 26, 7), 'a' + (7 * 80 + 26) % 26);
    // The boxes are plain rectangles with their titles; the intro texts are on the page.
    EXPECT_EQ(pc::text_at(intro, 2, 7, 21), std::string(21, ' '));
    EXPECT_EQ(pc::attr_at(intro, 2, 7), frame);
    EXPECT_EQ(trimmed(pc::text_at(intro, 4, 11, 18)), "Stories");
    EXPECT_EQ(pc::text_at(intro, 28, 8, 10), "This is th");

    const auto& menu = m.pc().snapshot_named("menu").cells;
    // Cell (1, 1) is number 81 and 81 % 26 = 3, so "d" shows that the image is still there once
    // the menu has replaced the introduction.
    EXPECT_EQ(pc::char_at(menu, 1, 1), 'a' + 81 % 26);
    EXPECT_EQ(trimmed(pc::text_at(menu, 28, 8, 49)), "Apple harvest");
    EXPECT_EQ(highlighted_rows(menu), std::vector<int>{8});

    const auto& farewell = m.pc().snapshot_named("farewell").cells;
    // The closing screen draws its own frame even with a background file; the image would have an
    // "o" at column 0 of row 7 (560 % 26 = 14).
    EXPECT_EQ(pc::text_at(farewell, 0, 7, 2), "┌─");
    EXPECT_EQ(pc::text_at(farewell, 1, 8, 2), "░░");
}

// A file whose words are far outside their ranges must still give a sane menu.
TEST(OutOfRangeDocument, IsDrawnInsideItsLimits) {
    MenuDocument doc = sample_document();
    for (auto& topic : doc.topics) {
        topic.line_count = 3;
        for (int i = 0; i < 10; ++i)
            set_line(topic.selections[static_cast<std::size_t>(i)], "line " + std::to_string(i));
    }
    MenuDocument copy = doc;
    std::vector<std::uint8_t> bytes = menucore::encode_document(copy);
    // The offsets below hold only if each byte is stored as one. A 0x0A byte is stored as CR LF
    // and would push all later fields along, so the test stops here if the size differs.
    ASSERT_EQ(bytes.size(), menucore::document_field_bytes) << "no line ends in this document";
    // Words are stored low byte first: 900 is 0x0384 and is written as 0x84, 0x03.
    auto put_word = [&](std::size_t offset, std::uint16_t value) {
        bytes[offset] = static_cast<std::uint8_t>(value & 0xFF);
        bytes[offset + 1] = static_cast<std::uint8_t>(value >> 8);
    };
    put_word(381, 900);                                                  // frame_style
    for (std::size_t t = 0; t < 5; ++t) put_word(5964 + 2 * t, 0x7FFF);  // line counts
    put_word(5974, 0xFFFF);                                              // topic_count
    put_word(5976, 300);                                                 // title_length
    put_word(5980, 60000);                                               // blink_left
    put_word(5982, 65000);                                               // blink_right
    put_word(5984, 400);                                                 // blink_top
    Magazine m(doc);
    // The Magazine has already written the good document, so the damaged bytes must replace it
    // after construction and before run().
    m.dir.write("CFG.MEU", bytes);
    m.pc().snapshot("intro");
    // PgUp wraps to the last box and Up to its last line, where an unlimited count would lead
    // furthest out. The "l" then makes the search go over the lines as well, before the usual way
    // out.
    m.enter_menu()
        .press(key::pgup)
        .press(key::up)
        .snapshot("last line of the last box")
        .type("l")
        .press(key::esc)
        .type("y")
        .type("k");
    EXPECT_EQ(m.run(), 0);
    const auto& last = m.pc().snapshot_named("last line of the last box").cells;
    const int box = selected_box_row(last);
    // Five boxes three rows apart have their tops on rows 7 to 19, so the huge topic count must
    // have been held to the five topics a document has.
    EXPECT_GE(box, 7);
    EXPECT_LE(box, 19);
    const auto bar = highlighted_rows(last);
    // The size is asserted because bar[0] is read next, which an empty list would not allow.
    ASSERT_EQ(bar.size(), 1u);
    EXPECT_GE(bar[0], 8);
    EXPECT_LE(bar[0], 17);
}

TEST(NoMouse, TheKeyboardAloneDrivesTheMenu) {
    Magazine m(sample_document(), {.mouse = false});
    // With a mouse these clicks would fall on the second box and on the page's row 11. Here they
    // must be ignored, so Down alone counts: the first box stays selected and the bar is on row 9.
    m.enter_menu().click(5, 11).press(key::down).click(30, 11);
    EXPECT_EQ(m.run(), std::nullopt);
    EXPECT_EQ(selected_box_row(m.pc().screen()), 7);
    EXPECT_EQ(highlighted_rows(m.pc().screen()), std::vector<int>{9});
    EXPECT_TRUE(m.pc().commands().empty());
}

}  // namespace
}  // namespace zinevue_test
