// zinevue's introductory screen with its pop-up command, the help page and the running of a line.
#include <filesystem>

#include "zinevue_test_support.h"

namespace zinevue_test {
namespace {

// The snapshot is queued ahead of the input that leaves this screen and is taken when run() plays
// the script. run() gives an empty optional where the script ends without quitting; the tests that
// go through the farewell screen expect 0.
TEST(Intro, ShowsFrameTitleTextsAndBlinkArea) {
    Magazine m;
    m.pc().snapshot("intro");
    m.enter_menu();
    EXPECT_EQ(m.run(), std::nullopt);
    const auto& s = m.pc().snapshot_named("intro").cells;
    EXPECT_EQ(pc::text_at(s, 0, 0, 3), "┌──");
    EXPECT_EQ(pc::attr_at(s, 0, 0), outer);
    EXPECT_EQ(pc::text_at(s, 1, 1, 3), "░░░");
    // "ZINE": h = 6, a box from column 32 to 47, letters from column 34 on rows 2-4.
    EXPECT_EQ(pc::text_at(s, 32, 1, 2), "┌─");
    EXPECT_EQ(pc::attr_at(s, 32, 1), frame);
    EXPECT_EQ(pc::text_at(s, 47, 5, 1), "┘");
    EXPECT_EQ(pc::text_at(s, 34, 2, 3), "┌─┬") << "Z in the line font";
    EXPECT_EQ(pc::attr_at(s, 34, 2), text);
    EXPECT_EQ(pc::text_at(s, 24, 6, 19), "  Mar 1996  Edition");
    EXPECT_EQ(pc::attr_at(s, 24, 6), highlight);
    EXPECT_EQ(pc::text_at(s, 26, 7, 2), "┌─");
    EXPECT_EQ(trimmed(pc::text_at(s, 4, 8, 18)), "News");
    EXPECT_EQ(pc::text_at(s, 28, 8, 48), "This is the Introductory Screen. The reader sees");
    EXPECT_EQ(pc::char_at(s, 28, 15), 0);
    EXPECT_EQ(pc::text_at(s, 29, 15, 48), repeat("─", 48));
    EXPECT_EQ(pc::char_at(s, 77, 15), pc::char_at(s, 77, 14)) << "the rule stops at column 76";
    // The blink area: five cells of row 17.
    EXPECT_EQ(pc::attr_at(s, 38, 17), text);
    // The neighbours at 38 and 44 must keep the plain text colour, so the area is pinned to
    // columns 39 to 43 from both sides.
    for (int c = 39; c < 44; ++c) EXPECT_EQ(pc::attr_at(s, c, 17), 0xF0);
    EXPECT_EQ(pc::attr_at(s, 44, 17), text);
    EXPECT_EQ(pc::text_at(s, 26, 21, 16), "   <hit any key>");
    EXPECT_EQ(pc::attr_at(s, 29, 21), highlight);
    EXPECT_EQ(pc::text_at(s, 30, 24, 11), "<ESC> QUITS");
    EXPECT_EQ(pc::attr_at(s, 30, 24), instruct);
}

// The command is stored in both rounds and only popup_enabled differs, so the flag alone decides
// whether it runs. Esc bypasses the command even when it is enabled, and a click counts as an
// answer just like a key.
TEST(Intro, EscQuitsAndAnyOtherKeyOrAClickLeadsToTheMenu) {
    for (bool popup : {false, true}) {
        SCOPED_TRACE(popup ? "with a pop-up command" : "without");
        MenuDocument doc = sample_document();
        doc.popup_enabled = popup ? 1 : 0;
        menucore::set_field(doc.popup_command, "POPUP.BAT");
        {
            Magazine m(doc);
            m.pc().press(key::esc).snapshot("farewell").type("k");
            EXPECT_EQ(m.run(), 0);
            EXPECT_EQ(pc::text_at(m.pc().snapshot_named("farewell").cells, 29, 9, 19),
                      " Thanks For Reading");
            EXPECT_TRUE(m.pc().commands().empty());
        }
        {
            Magazine m(doc);
            m.pc().click(40, 12);
            // The bar starts on row 8, so row 9 shows that this key reached the menu and that the
            // click was used up by the introductory screen.
            m.pc().press(key::down);
            EXPECT_EQ(m.run(), std::nullopt);
            EXPECT_EQ(highlighted_rows(m.pc().screen()), std::vector<int>{9});
            EXPECT_EQ(m.pc().commands(),
                      popup ? std::vector<std::string>{"POPUP.BAT"} : std::vector<std::string>{});
        }
    }
}

TEST(Intro, APopUpCommandRunsOnAnyKeyWithTheCursorShown) {
    MenuDocument doc = sample_document();
    doc.popup_enabled = 1;
    menucore::set_field(doc.popup_command, "POPUP.BAT /quiet");
    Magazine m(doc);
    // Both flags start at the opposite of what is expected, so a handler that is never called
    // fails the test too.
    bool cursor_shown = false, pointer_shown = true;
    m.pc().on_command([&](pc::ScriptedPC& p, std::string_view) {
        cursor_shown = !p.cursor().hidden();
        pointer_shown = p.mouse().visible();
        p.video().fill(pc::make_cell('#', 0x07));  // the child draws on the screen
        return 0;
    });
    m.pc().snapshot("intro").press(key::down).snapshot("menu");
    EXPECT_EQ(m.run(), std::nullopt);
    EXPECT_EQ(m.pc().commands(), std::vector<std::string>{"POPUP.BAT /quiet"});
    EXPECT_TRUE(cursor_shown);
    EXPECT_FALSE(pointer_shown);
    EXPECT_TRUE(m.pc().cursor().hidden());
    // The arrow's scan code does not reach the menu, and the child's drawing is gone.
    const auto& menu = m.pc().snapshot_named("menu").cells;
    // Row 8 is the first line. Had the arrow been passed on after the command, the bar would stand
    // on row 9.
    EXPECT_EQ(highlighted_rows(menu), std::vector<int>{8});
    EXPECT_EQ(trimmed(pc::text_at(menu, 28, 8, 49)), "Apple harvest");
    EXPECT_EQ(pc::text_at(menu, 0, 0, 3), "┌──");
}

// The second round stores 49 characters, 48 p and a q, and must pass the same 48 p as the first.
// The test sees just the outcome, not whether storing or running makes the cut.
TEST(Intro, APopUpCommandIsPassedAtMostFortyEightCharacters) {
    const std::string longest(48, 'p');
    for (const std::string& command : {longest, longest + "q"}) {
        MenuDocument doc = sample_document();
        doc.popup_enabled = 1;
        menucore::set_field(doc.popup_command, command);
        Magazine m(doc);
        m.enter_menu();
        EXPECT_EQ(m.run(), std::nullopt);
        EXPECT_EQ(m.pc().commands(), std::vector<std::string>{longest});
    }
}

// From 10:00 the seven idle minutes take in the sixth minute change, so the screensaver is running
// when the first x arrives. That key only ends it; the half second lets the screen come back
// before the second x answers it.
TEST(Intro, AScreensaverRunDoesNotAnswerTheIntroductoryScreen) {
    MenuDocument doc = sample_document();
    doc.popup_enabled = 1;
    menucore::set_field(doc.popup_command, "POPUP.BAT");
    Magazine m(doc);
    m.pc().snapshot("intro").idle(7 * 60).type("x").idle(0.5).snapshot("after the saver").type("x");
    EXPECT_EQ(m.run(), std::nullopt);
    const auto& intro = m.pc().snapshot_named("intro").cells;
    const auto& after = m.pc().snapshot_named("after the saver").cells;
    EXPECT_EQ(pc::text_at(after, 26, 21, 16), "   <hit any key>");
    EXPECT_EQ(pc::text_at(after, 0, 5, 80), pc::text_at(intro, 0, 5, 80));
    EXPECT_EQ(pc::text_at(after, 0, 24, 5), "10:07") << "the clock is current at once";
    EXPECT_EQ(m.pc().commands(), std::vector<std::string>{"POPUP.BAT"}) << "run by the second x";
}

// After the help page: the menu as it was, and the clock showing the time of now.
void expect_menu_back_with_clock(pc::Screen back, const pc::Screen& menu, const char* clock) {
    EXPECT_EQ(pc::text_at(back, 0, 24, 5), clock);
    // The clock is checked on its own and then overwritten with the menu's cells, because the menu
    // snapshot may have been taken before the clock was first drawn. back is passed by value, so
    // the stored snapshot stays as it was. On an 80-column screen these are cells 1920 to 1924.
    for (int column = 0; column < 5; ++column)
        back[static_cast<std::size_t>(24 * pc::screen_columns + column)] =
            menu[static_cast<std::size_t>(24 * pc::screen_columns + column)];
    EXPECT_EQ(back, menu);
}

TEST(Help, F1ShowsThePageAndTheClosingKeyIsNotActedOn) {
    Magazine m;
    m.enter_menu().snapshot("menu").press(key::f1).snapshot("help").press(key::down).snapshot(
        "back");
    EXPECT_EQ(m.run(), std::nullopt);
    const auto& help = m.pc().snapshot_named("help").cells;
    EXPECT_EQ(pc::text_at(help, 28, 8, 7), "── HELP");
    EXPECT_EQ(pc::attr_at(help, 28, 8), highlight);
    EXPECT_EQ(pc::char_at(help, 35, 8), 0);
    EXPECT_EQ(pc::text_at(help, 36, 8, 40), repeat("─", 40));
    EXPECT_EQ(pc::text_at(help, 28, 9, 45), " - Page Up/Down, Tab or Spacebar shows the   ");
    EXPECT_EQ(pc::text_at(help, 28, 17, 45), "from this menu itself, upon confirmation.    ");
    EXPECT_EQ(pc::attr_at(help, 28, 17), text);
    EXPECT_EQ(pc::text_at(help, 28, 18, 49), std::string(49, ' '));
    // text_at gives a space for a cell holding character 0, so the check above accepts either;
    // this one tells the two apart.
    EXPECT_EQ(pc::char_at(help, 28, 18), 0);
    expect_menu_back_with_clock(m.pc().snapshot_named("back").cells,
                                m.pc().snapshot_named("menu").cells, "10:00");
}

// The start is 10:00:30. After 40 idle seconds the clock has been drawn once; with none it is
// still blank. In the first case the page closes at about 10:03:40, and ten seconds later it is
// still 10:03, so the last two snapshots must agree.
TEST(Help, WhenThePageClosesTheClockShowsTheMinuteOfNow) {
    const struct {
        const char* what;
        double before_help;  // idle seconds in the menu before F1
        const char* before;  // the clock then
    } cases[] = {
        {"the clock already shown", 40, "10:01"},
        {"the clock not yet shown", 0, "     "},
    };
    for (const auto& c : cases) {
        Magazine m(sample_document(), {.start = {10, 0, 30, 0}});
        m.enter_menu().idle(c.before_help).snapshot("before").press(key::f1).idle(150);
        m.pc().snapshot("help").press(key::enter).snapshot("after").idle(10).snapshot("later");
        EXPECT_EQ(m.run(), std::nullopt);
        EXPECT_EQ(pc::text_at(m.pc().snapshot_named("before").cells, 0, 24, 5), c.before) << c.what;
        // The expected time is taken from the help page itself, since the clock goes on while the
        // page is open. With no idle time before F1 the 150 seconds end right at 10:03:00, where a
        // fixed text would hang on the exact moment of the snapshot.
        const std::string help_clock = pc::text_at(m.pc().snapshot_named("help").cells, 0, 24, 5);
        EXPECT_EQ(pc::text_at(m.pc().snapshot_named("after").cells, 0, 24, 5), help_clock)
            << c.what;
        EXPECT_EQ(pc::text_at(m.pc().snapshot_named("later").cells, 0, 24, 5), help_clock)
            << c.what;
        EXPECT_NE(help_clock, c.before) << c.what;
    }
}

// The screensaver keeps the help page while it runs; closing the page then still gives the menu.
TEST(Help, AScreensaverOverTheHelpPageStillGivesTheMenuBack) {
    Magazine m;
    // The wait reaches the sixth minute change at 10:06 with the help page open, so two layers are
    // put back in turn: a returns the help page and b the menu.
    m.enter_menu()
        .snapshot("menu")
        .press(key::f1)
        .snapshot("help")
        .idle(6 * 60 + 5)
        .type("a")  // ends the screensaver and is not acted on
        .idle(0.5)
        .snapshot("help again")
        .type("b")  // closes the page
        .snapshot("back");
    EXPECT_EQ(m.run(), std::nullopt);
    const auto& help = m.pc().snapshot_named("help").cells;
    const auto& again = m.pc().snapshot_named("help again").cells;
    for (int r = 0; r < 24; ++r) EXPECT_EQ(pc::row_text(again, r), pc::row_text(help, r));
    const auto& menu = m.pc().snapshot_named("menu").cells;
    const auto& back = m.pc().snapshot_named("back").cells;
    for (int r = 0; r < 24; ++r) EXPECT_EQ(pc::row_text(back, r), pc::row_text(menu, r)) << r;
    EXPECT_EQ(highlighted_rows(back), std::vector<int>{8});
}

TEST(Help, TheHelpSpotShowsThePageAndAClickClosesIt) {
    Magazine m;
    // Row 10 at column 40 is a page line in the menu, where hovering would light it. The last
    // click and move stay below the page lines, so the bar's own line is lit when the menu is
    // compared.
    m.enter_menu()
        .snapshot("menu")
        .click(38, 23)
        .snapshot("help")
        .move_mouse(40, 10)
        .snapshot("hovering over help")
        .click(60, 20)
        .move_mouse(60, 21)
        .snapshot("back");
    EXPECT_EQ(m.run(), std::nullopt);
    EXPECT_EQ(pc::text_at(m.pc().snapshot_named("help").cells, 28, 8, 7), "── HELP");
    // cells leaves out the mouse pointer, so the two can be equal although the pointer has moved.
    EXPECT_EQ(m.pc().snapshot_named("hovering over help").cells,
              m.pc().snapshot_named("help").cells)
        << "the highlight does not follow the pointer over the help page";
    expect_menu_back_with_clock(m.pc().snapshot_named("back").cells,
                                m.pc().snapshot_named("menu").cells, "10:00");
}

TEST(RunSelection, RunsAPresentProgramOnAClearedScreenAndComesBack) {
    Magazine m;
    struct Seen {
        std::string line;
        bool cursor_shown, pointer_shown;
    };
    std::vector<Seen> seen;
    m.pc().on_command([&](pc::ScriptedPC& p, std::string_view line) {
        seen.push_back({std::string(line), !p.cursor().hidden(), p.mouse().visible()});
        p.video().fill(pc::make_cell('#', 0x4F));
        return 0;
    });
    m.enter_menu().press(key::down).move_mouse(60, 21).snapshot("before").type("\r").snapshot(
        "after");
    EXPECT_EQ(m.run(), std::nullopt);
    // The program line is 14 characters long, so 33 blanks fill it up to the 47 that are passed.
    const std::string command = "VIEW NEWS2.TXT" + std::string(47 - 14, ' ');
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].line, "cls");
    EXPECT_EQ(seen[1].line, command) << "47 characters, trailing blanks included";
    for (const auto& s : seen) {
        EXPECT_TRUE(s.cursor_shown);
        EXPECT_FALSE(s.pointer_shown);
    }
    EXPECT_EQ(m.pc().snapshot_named("after").cells, m.pc().snapshot_named("before").cells);
    EXPECT_TRUE(m.pc().cursor().hidden());
    EXPECT_TRUE(m.pc().mouse().visible());
    // The pointer was at (60, 21) before the run; afterwards it is put at (39, 6) instead of where
    // the reader left it.
    EXPECT_EQ(m.pc().mouse().column(), 39);
    EXPECT_EQ(m.pc().mouse().row(), 6);
}

// A line end stored inside a command field ends the command there, as on DOS: the rest never runs
// as a second command.
TEST(RunSelection, ACommandEndsAtItsFirstLineEnd) {
    MenuDocument doc = sample_document();
    set_line(doc.topics[0].commands[0], "VIEW A.TXT\ntouch AFTER_LF");
    set_line(doc.topics[0].commands[1], "VIEW B.TXT\rtouch AFTER_CR");
    Magazine m(doc);
    // VIEW is a real shell script that appends its first argument to a file, so the file shows how
    // often it ran, in which order and with which text.
    m.dir.write("VIEW", "#!/bin/sh\necho \"$1\" >> viewed\n");
    std::filesystem::permissions(m.dir.path() / "VIEW", std::filesystem::perms::owner_all);
    // The line goes to a real interpreter, because a recorded string would not show whether text
    // after the line end runs.
    m.pc().on_command(
        [](pc::ScriptedPC& p, std::string_view line) { return p.run_real_interpreter(line); });
    m.enter_menu().type("\r").press(key::down).type("\r");
    EXPECT_EQ(m.run(), std::nullopt);
    const auto viewed = m.dir.read("viewed");
    ASSERT_TRUE(viewed);
    EXPECT_EQ(std::string(viewed->begin(), viewed->end()), "A.TXT\nB.TXT\n");
    EXPECT_FALSE(m.dir.exists("AFTER_LF"));
    EXPECT_FALSE(m.dir.exists("AFTER_CR"));
}

// The three lines cover a blank in second place, a blank in first place, and a single character
// whose second place is a blank of the padding.
TEST(RunSelection, LinesWithABlankFirstOrSecondCharacterDoNothing) {
    MenuDocument doc = sample_document();
    set_line(doc.topics[0].commands[0], "A B");
    set_line(doc.topics[0].commands[1], " VIEW");
    Magazine m(doc);
    m.enter_menu()
        .snapshot("before")
        .type("\r")
        .press(key::down)
        .type("\r")
        .press(key::pgdn)
        .press(key::down)
        .type("\r");  // "X": one character and blanks
    EXPECT_EQ(m.run(), std::nullopt);
    EXPECT_TRUE(m.pc().commands().empty());
    EXPECT_EQ(m.pc().text(28, 19, 14), std::string(14, ' '));
}

// VIEW and its blank take 5 of the 47 characters, so 42 of the 44 letters are passed and the last
// two are cut off.
TEST(RunSelection, ALongCommandIsPassedWithItsFirstFortySevenCharacters) {
    MenuDocument doc = sample_document();
    const std::string command = "VIEW " + std::string(44, 'a');  // 49 characters
    set_line(doc.topics[0].commands[0], command);
    Magazine m(doc);
    m.enter_menu().type("\r");
    EXPECT_EQ(m.run(), std::nullopt);
    EXPECT_EQ(m.pc().commands(), (std::vector<std::string>{"cls", command.substr(0, 47)}));
}

// Row 18 repeats the command and row 19 holds the message. The 1.5 seconds stay under the 55
// ticks, about 3 seconds, after which it would go by itself, so it is the arrow that removes it. A
// missing program is noticed before any cls is issued.
TEST(RunSelection, AMissingProgramShowsFileNotFoundUntilTheNextKey) {
    Magazine m;
    m.enter_menu()
        .press(key::pgdn)
        .type("\r")
        .idle(1.5)
        .snapshot("message")
        .press(key::down)
        .snapshot("after the key");
    EXPECT_EQ(m.run(), std::nullopt);
    EXPECT_TRUE(m.pc().commands().empty());
    const auto& shown = m.pc().snapshot_named("message").cells;
    EXPECT_EQ(pc::text_at(shown, 28, 18, 21), "NOSUCHPROG STORY1.TXT");
    EXPECT_EQ(pc::attr_at(shown, 28, 18), outer);
    EXPECT_EQ(pc::text_at(shown, 28, 19, 15), "File Not Found ");
    EXPECT_EQ(pc::attr_at(shown, 28, 19), outer);
    const auto& after = m.pc().snapshot_named("after the key").cells;
    EXPECT_EQ(pc::text_at(after, 28, 18, 21), std::string(21, ' '));
    EXPECT_EQ(pc::text_at(after, 28, 19, 14), std::string(14, ' '));
    EXPECT_EQ(highlighted_rows(after), std::vector<int>{9}) << "the key acts in the menu";
}

TEST(RunSelection, FileNotFoundGoesAwayByItselfAfterAFewSeconds) {
    Magazine m;
    m.enter_menu().press(key::pgdn).type("\r").idle(4).snapshot("later");
    EXPECT_EQ(m.run(), std::nullopt);
    const auto& later = m.pc().snapshot_named("later").cells;
    EXPECT_EQ(pc::text_at(later, 28, 19, 14), std::string(14, ' '));
    EXPECT_EQ(highlighted_rows(later), std::vector<int>{8});
}

TEST(RunSelection, AClickOnAMissingProgramsLineKeepsTheMessageUntilTheNextClick) {
    Magazine m;
    // The click at row 8 of the page both chooses and starts the line, and must not end the
    // message it causes. Page Down had selected the second box, so row 7 after the next click
    // shows that this click still reached the menu.
    m.enter_menu().press(key::pgdn).click(40, 8).idle(1).snapshot("message").click(10, 8).snapshot(
        "next click");
    EXPECT_EQ(m.run(), std::nullopt);
    EXPECT_EQ(pc::text_at(m.pc().snapshot_named("message").cells, 28, 19, 14), "File Not Found");
    const auto& next = m.pc().snapshot_named("next click").cells;
    EXPECT_EQ(pc::text_at(next, 28, 19, 14), std::string(14, ' '));
    EXPECT_EQ(selected_box_row(next), 7) << "the click that ended the message selects its box";
}

}  // namespace
}  // namespace zinevue_test
