// Start-up, the introduction and help screens, entering the drawing screen and the exit sequence.
#include "painter_fixture.h"

namespace painter_test {
namespace {

// The scripted PC has no mouse here, so the run ends on its own and returns the exit status 1,
// with the message left on the screen and the cursor at the start of the bottom row.
TEST(PainterStartup, WithoutAMouseDriverItSaysSoAndEndsWithStatus1) {
    Painter p(/*mouse=*/false);
    EXPECT_EQ(p.run({"BACKG.MNN"}), 1);
    EXPECT_EQ(p.pc.text(20, 13, 21), "No Mouse Driver Found");
    EXPECT_EQ(p.pc.attr(20, 13), 0x0B);
    EXPECT_EQ(p.pc.attr(0, 0), 0x07);
    EXPECT_EQ(p.pc.character(0, 0), 0);
    EXPECT_EQ(p.pc.cursor().column, 0);
    EXPECT_EQ(p.pc.cursor().row, 24);
    EXPECT_EQ(p.pc.last_words(), "No Mouse Driver Found");
    EXPECT_TRUE(p.pc.commands().empty());
}

TEST(PainterStartup, TheIntroductionShowsInItsDialogWithThePointerAtItsHome) {
    Painter p;
    // Gestures and snapshots are queued before run() plays them. With no key or click queued, the
    // program never leaves the introduction, and run() returns nullopt instead of an exit status.
    p.pc.snapshot("intro");
    EXPECT_EQ(p.run(), std::nullopt);
    const auto& s = p.pc.snapshot_named("intro");
    EXPECT_EQ(pc::text_at(s.cells, 7, 2, 28), "╓───TINTPAD DRAWING UTILITY─");
    // Code page 437 numbers of the double-sided frame: 0xB7, 0xD3 and 0xBD are its corners and
    // 0xBA its vertical side, so the dialog spans columns 7 to 72 and rows 2 to 21.
    EXPECT_EQ(pc::char_at(s.cells, 72, 2), 0xB7);
    EXPECT_EQ(pc::char_at(s.cells, 7, 21), 0xD3);
    EXPECT_EQ(pc::char_at(s.cells, 72, 21), 0xBD);
    EXPECT_EQ(pc::char_at(s.cells, 7, 10), 0xBA);
    EXPECT_EQ(pc::attr_at(s.cells, 7, 10), 0x1F);
    EXPECT_EQ(pc::attr_at(s.cells, 11, 2), 0x1F);
    EXPECT_EQ(pc::text_at(s.cells, 12, 4, 19), "Welcome to TINTPAD!");
    EXPECT_EQ(pc::attr_at(s.cells, 12, 4), 0x71);
    EXPECT_EQ(pc::text_at(s.cells, 10, 7, 13), "  [12 Feb 95]");
    EXPECT_EQ(pc::text_at(s.cells, 10, 18, 44), " HIT MOUSE BUTTON FOR SCREEN or ESC TO EXIT.");
    EXPECT_EQ(pc::attr_at(s.cells, 30, 18), 0x70);
    // The shadow: right of the frame and below it.
    EXPECT_EQ(pc::attr_at(s.cells, 74, 10), 0x08);
    EXPECT_EQ(pc::attr_at(s.cells, 40, 22), 0x08);
    // The shadow is narrow: column 74 has it, column 77 no longer does.
    EXPECT_NE(pc::attr_at(s.cells, 77, 10), 0x08);
    EXPECT_TRUE(s.cursor.hidden());
    // The pointer rests on cell (39, 20), showing the current character, white on black.
    EXPECT_TRUE(p.pc.mouse().visible());
    EXPECT_EQ(p.pc.mouse().column(), 39);
    EXPECT_EQ(p.pc.mouse().row(), 20);
    // `shown` includes the mouse pointer, while `cells` holds what lies beneath it. The pointer
    // keeps character 0x18 of the starting cell 0x0718 but takes hue 0x0F.
    EXPECT_EQ(s.shown[at(39, 20)], 0x0F18);
}

TEST(PainterStartup, EscOnTheIntroductionEndsWithoutTheSaveQuestion) {
    Painter p;
    p.pc.type("\x1b");
    EXPECT_EQ(p.run({"BACKG.MNN"}), 0);
    for (int row = 0; row < 24; ++row) {
        EXPECT_EQ(p.pc.character(0, row), 0x02) << row;
        EXPECT_EQ(p.pc.character(79, row), 0x02) << row;
        // The hue rises by one per row, from 0x07 in row 0 to 0x1E in row 23. Row 24 is left out
        // because it holds the farewell in plain 0x07.
        EXPECT_EQ(p.pc.attr(40, row), 0x07 + row) << row;
    }
    EXPECT_EQ(p.pc.text(0, 24, 25), "Thanks for Using TINTPAD!");
    EXPECT_EQ(p.pc.attr(0, 24), 0x07);
    EXPECT_EQ(p.pc.last_words(), "Thanks for Using TINTPAD!");
    EXPECT_EQ(p.pc.cursor().column, 0);
    EXPECT_EQ(p.pc.cursor().row, 24);
    EXPECT_FALSE(p.pc.cursor().hidden());
    EXPECT_FALSE(p.pc.mouse().visible());
    EXPECT_TRUE(p.pc.commands().empty());
    EXPECT_FALSE(p.dir.exists("BACKG.MNN"));
}

TEST(PainterStartup, AClickEntersTheDrawingScreenWithTheSelectionMenuOpen) {
    Painter p;
    // The snapshot sits between press and release, so it proves that the press alone opens the
    // menu.
    p.pc.idle(0.1).mouse_down(40, 12).snapshot("menu").mouse_up(40, 12);
    EXPECT_EQ(p.run(), std::nullopt);
    const auto& s = p.pc.snapshot_named("menu");
    EXPECT_EQ(pc::text_at(s.cells, 0, 0, 20), "╓───CHAR,Bkg,Fg────╖");
    EXPECT_EQ(pc::attr_at(s.cells, 0, 0), 0x01);
    EXPECT_EQ(pc::attr_at(s.cells, 4, 0), 0x1F);
    EXPECT_EQ(pc::text_at(s.cells, 1, 17, 17), "RH.But.Quits Menu");
    EXPECT_EQ(pc::attr_at(s.cells, 1, 17), 0x1A);
    for (int r = 1; r <= 16; ++r) {
        for (int c = 0; c < 16; ++c) {
            // Character n sits at column 1 + n % 16, row 1 + n / 16, the same mapping
            // Painter::pick() uses. 'A' (0x41) is therefore at column 2, row 5.
            ASSERT_EQ(s.cells[at(c + 1, r)], 0x0700 + (r - 1) * 16 + c) << c << "," << r;
        }
        // Column 17 offers backgrounds in the high half of the hue and column 18 foregrounds in
        // the low half. Row 5 gives 0x4018 and 0x0418; row 1 gives 0x0018 in both.
        EXPECT_EQ(s.cells[at(17, r)], ((r - 1) * 16) << 8 | 0x18) << r;
        EXPECT_EQ(s.cells[at(18, r)], (r - 1) << 8 | 0x18) << r;
    }
    // The picture around the menu: the marked areas, on grey background.
    EXPECT_EQ(s.cells[at(27, 8)], immovable);
    EXPECT_EQ(s.cells[at(76, 19)], immovable);
    EXPECT_EQ(s.cells[at(77, 19)], background);
    EXPECT_EQ(s.cells[at(5, 19)], optional_mark);
    EXPECT_EQ(s.cells[at(22, 20)], optional_mark);
    EXPECT_EQ(s.cells[at(5, 21)], background);
    EXPECT_EQ(s.cells[at(40, 24)] >> 8, 0x07);  // the status row is not part of the picture
    // The pointer was brought into the menu, still showing the arrow.
    EXPECT_EQ(s.shown[at(5, 5)], 0x0F18);
}

TEST(PainterStartup, TheButtonThatLeftTheIntroductionDoesNothingUntilPressedAgain) {
    Painter p;
    p.pc.idle(0.1).mouse_down(40, 12);  // leaves the introduction; the menu opens
    // Still held, the button crosses the grid's "A" without picking it ...
    p.pc.idle(0.3).move_mouse(2, 5).idle(0.3).mouse_up(2, 5);
    // Had the drag picked the "A", this tap would place 0x0741 instead of 0x0718. The menu must be
    // closed first, since a tap at (41, 3) is meant for the picture.
    p.close_menu().tap(41, 3);  // ... so a new press places the arrow it started with.
    EXPECT_EQ(p.run(), std::nullopt);
    EXPECT_EQ(p.cell(41, 3), arrow_cell);
}

TEST(PainterStartup, AnyOtherKeyOnTheIntroductionStartsDrawingAlsoInMonochrome) {
    Painter p(/*mouse=*/true, /*monochrome=*/true);
    p.pc.type("x");
    EXPECT_EQ(p.run(), std::nullopt);
    EXPECT_EQ(p.pc.text(4, 0, 11), "CHAR,Bkg,Fg");
    // A monochrome display gets the same hues.
    EXPECT_EQ(p.pc.attr(4, 0), 0x1F);
    EXPECT_EQ(p.pc.attr(1, 17), 0x1A);
    // Column 30 lies to the right of the menu, which ends at column 19, so the picture shows there
    // even while the menu is open.
    EXPECT_EQ(p.cell(30, 10), immovable);
}

TEST(PainterHelp, F1ShowsTheHelpTextAndAnyKeyReturnsToThePicture) {
    Painter p;
    p.start_drawing().close_menu();
    // The snapshot catches the help while it is up; p.cell() further down reads the screen as the
    // run left it, after "q" has closed the help.
    p.pc.press(pc::key::f1).snapshot("help").type("q");
    EXPECT_EQ(p.run(), std::nullopt);
    const auto& s = p.pc.snapshot_named("help");
    // Help opened from typing mode has its own heading, "General Help:", so the capitals matter
    // here.
    EXPECT_EQ(pc::text_at(s.cells, 12, 4, 13), "GENERAL HELP:");
    EXPECT_EQ(pc::text_at(s.cells, 10, 6, 56),
              "FILL:Both Buttons to choose Fill desired from FILL MENU.");
    EXPECT_EQ(pc::text_at(s.cells, 10, 18, 37), "ESC to quit program and save/discard.");
    EXPECT_EQ(p.cell(40, 4), background);
    EXPECT_EQ(p.cell(27, 8), immovable);
}

TEST(PainterExit, TheExitQuestionSavesOnlyOnY) {
    struct Case {
        const char* answer;
        bool saved;
    };
    // Each answer gets a fresh Painter and with it a fresh scratch directory, so a file saved for
    // "y" cannot satisfy a later case. Enter counts as no.
    for (const Case& c : {Case{"y", true}, Case{"Y", true}, Case{"n", false}, Case{"\r", false}}) {
        Painter p;
        p.start_drawing().close_menu().tap(40, 3);
        // Esc raises the question only once the menu is closed; with the menu open, any key merely
        // closes it.
        p.pc.type("\x1b").snapshot("question").type(c.answer);
        EXPECT_EQ(p.run(), 0) << c.answer;
        const auto& s = p.pc.snapshot_named("question");
        EXPECT_EQ(pc::text_at(s.cells, 10, 9, 28), "Do You Want to Save to File?");
        EXPECT_EQ(pc::text_at(s.cells, 10, 11, 34), "Hit Y for yes,any other key for no");
        EXPECT_EQ(pc::text_at(s.cells, 11, 5, 13), "Save and Exit");
        // run() got no file name, so a saved picture goes to BACKG.MNN by default. The exit status
        // is 0 whether or not it was saved.
        EXPECT_EQ(p.dir.exists("BACKG.MNN"), c.saved) << c.answer;
        EXPECT_EQ(p.pc.text(0, 24, 25), "Thanks for Using TINTPAD!");
    }
}

}  // namespace
}  // namespace painter_test
