// The drawing tools through the mouse and keys: picks, placing, Delete, typing and undo.
#include "painter_fixture.h"

namespace painter_test {
namespace {

TEST(PainterSelection, TheGridPicksTheCharacterAndTheHueColumnsPickBackgroundAndForeground) {
    Painter p;
    p.start_drawing().pick('A');
    p.tap(17, 5).pc.snapshot("background 4");  // background 4 (red), foreground kept
    p.tap(18, 15).pc.snapshot("foreground 14");
    p.close_menu().tap(40, 3);
    EXPECT_EQ(p.run(), std::nullopt);
    const auto& bg = p.pc.snapshot_named("background 4");
    EXPECT_EQ(bg.cells[at(2, 5)], 0x4741);   // the grid is redrawn in the new hue at once
    EXPECT_EQ(bg.cells[at(17, 1)], 0x0041);  // the hue columns show the picked character
    EXPECT_EQ(bg.cells[at(18, 16)], 0x0F41);
    const auto& fg = p.pc.snapshot_named("foreground 14");
    EXPECT_EQ(fg.cells[at(1, 1)], 0x4E00);
    EXPECT_EQ(p.cell(40, 3), 0x4E41);
}

TEST(PainterSelection, ABackgroundOf8To15SetsTheTopBitAndCharacter0PlacesAnEmptyCell) {
    Painter p;
    p.start_drawing().pick(0).tap(17, 13).close_menu().tap(40, 3);
    EXPECT_EQ(p.run(), std::nullopt);
    EXPECT_EQ(p.cell(40, 3), 0xC700);
}

TEST(PainterSelection, AnyKeyClosesTheMenuAndDoesNothingElse) {
    Painter p;
    p.start_drawing();
    p.pc.type("\x1b").snapshot("closed").press(pc::key::f10).snapshot("file menu");
    EXPECT_EQ(p.run(), std::nullopt);
    EXPECT_EQ(p.pc.snapshot_named("closed").cells[at(4, 0)], background);
    EXPECT_EQ(pc::text_at(p.pc.snapshot_named("file menu").cells, 55, 3, 13), "Save and Exit");
}

TEST(PainterPlacing, ImmovableCellsNeverChangeButAClickOnOneStillRenewsTheUndoCopy) {
    Painter p;
    p.start_drawing().close_menu().tap(40, 3).tap(30, 10);
    p.pc.snapshot("placed");
    p.fill_entry(12);  // Undo: back to just before the click on the immovable cell
    EXPECT_EQ(p.run(), std::nullopt);
    EXPECT_EQ(p.pc.snapshot_named("placed").cells[at(30, 10)], immovable);
    EXPECT_EQ(p.cell(30, 10), immovable);
    EXPECT_EQ(p.cell(40, 3), arrow_cell);
}

TEST(PainterPlacing, PlacingTheSameCellAgainKeepsTheUndoCopy) {
    Painter p;
    p.start_drawing().close_menu().tap(40, 3).tap(41, 3).tap(41, 3);
    p.fill_entry(12).fill_entry(12);  // a second Undo gives the same picture
    EXPECT_EQ(p.run(), std::nullopt);
    EXPECT_EQ(p.cell(40, 3), arrow_cell);
    EXPECT_EQ(p.cell(41, 3), background);
}

TEST(PainterDelete, DeleteTakesBackWhatTheLatestPressReplaced) {
    Painter p;
    p.start_drawing().pick('A').close_menu().tap(40, 3).tap(41, 3);
    p.open_menu().pick('B').close_menu().tap(40, 3);  // 'B' over 'A' at (40, 3)
    p.pc.press(pc::key::del).snapshot("deleted once").press(pc::key::del);
    // Clicking (41, 3) again with a cell that is already there changes nothing; Delete then
    // takes back that cell's own placement.
    p.open_menu().pick('A').close_menu().tap(41, 3);
    p.pc.press(pc::key::del);
    EXPECT_EQ(p.run(), std::nullopt);
    EXPECT_EQ(p.pc.snapshot_named("deleted once").cells[at(40, 3)], 0x0741);
    EXPECT_EQ(p.cell(40, 3), 0x0741);  // a second Delete gives the same
    EXPECT_EQ(p.cell(41, 3), background);
}

TEST(PainterTyping, TypedCharactersTakeTheCurrentHueAndSkipImmovableCells) {
    Painter p;
    p.start_drawing().tap(18, 13).type_at(25, 8, "abcd");  // foreground 12 on black
    EXPECT_EQ(p.run(), std::nullopt);
    EXPECT_EQ(p.cell(25, 8), 0x0C61);
    EXPECT_EQ(p.cell(26, 8), 0x0C62);
    EXPECT_EQ(p.cell(27, 8), immovable);
    EXPECT_EQ(p.cell(28, 8), immovable);
    EXPECT_TRUE(p.pc.cursor().hidden());
}

TEST(PainterTyping, BackspaceRestoresTheLastCoveredCellAndRepeatsItLeftwards) {
    Painter p;
    // 'a' covers background at (1, 10), 'b' covers the optional mark at (2, 10).
    p.start_drawing().close_menu(1, 10);
    p.pc.press(pc::key::ins).type("ab").keys({pc::key::backspace, pc::key::backspace});
    p.pc.snapshot("typed").type("\x1b");
    EXPECT_EQ(p.run(), std::nullopt);
    const auto& s = p.pc.snapshot_named("typed");
    EXPECT_EQ(s.cells[at(2, 10)], optional_mark);
    EXPECT_EQ(s.cells[at(1, 10)], optional_mark);
    EXPECT_EQ(s.cursor.column, 1);
    EXPECT_EQ(s.cursor.row, 10);
    EXPECT_FALSE(s.cursor.hidden());
}

TEST(PainterTyping, TheCursorWrapsAtTheRowEndButStaysOnTheLastRow) {
    Painter p;
    p.start_drawing().close_menu(79, 5);
    p.pc.press(pc::key::ins).type("pq").snapshot("wrapped").type("\x1b");
    p.open_menu().close_menu(78, 23);
    p.pc.press(pc::key::ins).type("xyz").snapshot("last row");
    p.pc.press(pc::key::right).snapshot("right").press(pc::key::left).snapshot("left");
    p.pc.keys({pc::key::home, pc::key::up}).snapshot("home up");
    p.pc.keys({pc::key::end, pc::key::down, pc::key::down}).snapshot("end down");
    p.pc.type("\x1b");
    EXPECT_EQ(p.run(), std::nullopt);
    struct Expect {
        const char* snapshot;
        int column, row;
    };
    for (const Expect& e :
         {Expect{"wrapped", 1, 6}, Expect{"last row", 79, 23}, Expect{"right", 0, 23},
          Expect{"left", 79, 22}, Expect{"home up", 0, 21}, Expect{"end down", 79, 23}}) {
        const auto& s = p.pc.snapshot_named(e.snapshot);
        EXPECT_EQ(s.cursor.column, e.column) << e.snapshot;
        EXPECT_EQ(s.cursor.row, e.row) << e.snapshot;
    }
    EXPECT_EQ(p.cell(79, 5), 0x0770);
    EXPECT_EQ(p.cell(0, 6), 0x0771);
    EXPECT_EQ(p.cell(78, 23), 0x0778);
    EXPECT_EQ(p.cell(79, 23), 0x077A);  // 'z' overwrote 'y' at the last cell
}

TEST(PainterTyping, F1ShowsTheHelpAndTypingGoesOnWhereItWas) {
    Painter p;
    p.start_drawing().close_menu(40, 3);
    p.pc.press(pc::key::ins).type("a").press(pc::key::f1).snapshot("help");
    p.pc.type("q").snapshot("back").type("b\x1b");
    EXPECT_EQ(p.run(), std::nullopt);
    const auto& help = p.pc.snapshot_named("help");
    EXPECT_EQ(pc::text_at(help.cells, 12, 4, 13), "General Help:");
    EXPECT_EQ(pc::text_at(help.cells, 10, 13, 56),
              "TYPE:Insert key=type onscreen,Arr moves,ESC=stop typing.");
    // The key that ends the help is not typed; the picture comes back with the cursor.
    const auto& back = p.pc.snapshot_named("back");
    EXPECT_EQ(back.cells[at(40, 3)], 0x0761);
    EXPECT_EQ(back.cells[at(41, 3)], background);
    EXPECT_EQ(back.cells[at(30, 10)], immovable);
    EXPECT_EQ(back.cursor.column, 41);
    EXPECT_FALSE(back.cursor.hidden());
    EXPECT_EQ(p.cell(41, 3), 0x0762);
}

TEST(PainterTyping, TheRightButtonEndsTypingAndThePointerReturnsNearTheStart) {
    Painter p;
    p.start_drawing().close_menu(40, 3);
    p.pc.press(pc::key::ins).type("k");
    p.tap(60, 20).tap(60, 20, 2).pc.snapshot("after");  // a left press is ignored
    p.tap(50, 2);                                       // drawing again
    EXPECT_EQ(p.run(), std::nullopt);
    const auto& s = p.pc.snapshot_named("after");
    EXPECT_EQ(s.cells[at(40, 3)], 0x076B);
    EXPECT_EQ(s.cells[at(60, 20)], background);
    EXPECT_TRUE(s.cursor.hidden());
    EXPECT_EQ(p.cell(50, 2), arrow_cell);
}

TEST(PainterUndo, UndoRestoresThePictureFromBeforeTheLatestPlacementFillOrBlockAction) {
    struct Case {
        const char* name;
        void (*act)(Painter&);
        // cells that the act changed, then their value after Undo
        std::vector<std::pair<std::pair<int, int>, pc::Cell>> after_undo;
    };
    const Case cases[] = {
        {"placement",
         [](Painter& p) { p.tap(41, 3); },
         {{{40, 3}, arrow_cell}, {{41, 3}, background}}},
        {"fill screen",
         [](Painter& p) { p.fill_entry(7); },
         {{{40, 3}, arrow_cell}, {{0, 0}, background}, {{5, 10}, optional_mark}}},
        {"block clear",
         [](Painter& p) { p.block_entry(38, 2, 42, 4, 2); },
         {{{40, 3}, arrow_cell}, {{38, 2}, background}}},
        // Typing and Delete do not renew the copy: Undo also takes back what came before them.
        {"typing",
         [](Painter& p) { p.open_menu().type_at(45, 3, "q"); },
         {{{40, 3}, background}, {{45, 3}, background}}},
    };
    for (const Case& c : cases) {
        Painter p;
        p.start_drawing().close_menu().tap(40, 3);
        c.act(p);
        p.fill_entry(12);
        EXPECT_EQ(p.run(), std::nullopt) << c.name;
        for (const auto& [cell, value] : c.after_undo)
            EXPECT_EQ(p.cell(cell.first, cell.second), value) << c.name;
    }
}

TEST(PainterUndo, AfterABlockActionAndAFurtherPlacementUndoTakesBackOnlyThePlacement) {
    Painter p;
    p.start_drawing().close_menu().block_entry(0, 0, 3, 0, 3).tap(40, 3).fill_entry(12);
    EXPECT_EQ(p.run(), std::nullopt);
    EXPECT_EQ(p.cell(0, 0), arrow_cell);
    EXPECT_EQ(p.cell(3, 0), arrow_cell);
    EXPECT_EQ(p.cell(40, 3), background);
}

}  // namespace
}  // namespace painter_test
