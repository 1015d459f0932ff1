// The fill menu's entries and the block actions, on a picture with the arrow placed at (40, 3).
#include <cstring>

#include "painter_fixture.h"

namespace painter_test {
namespace {

// Short names keep the tables of expected cells below in columns: C is a cell that was filled, B
// one left or made background, O an optional mark left alone.
constexpr pc::Cell C = arrow_cell;
constexpr pc::Cell B = background;
constexpr pc::Cell O = optional_mark;

// Probe cells around the last placement at (40, 3), whose index is 280.
struct Probes {
    // The probes lie on different sides of the placement both by index and by column, so fills
    // that go by reading order can be told from fills that go by column. (70, 3) is after the
    // placement in reading order though on the same row.
    pc::Cell above_left;   // (10, 1), index 90
    pc::Cell above_right;  // (60, 1), index 140
    pc::Cell below_left;   // (5, 22)
    pc::Cell same_row;     // (70, 3), index 310
    pc::Cell same_column;  // (40, 22)
    pc::Cell optional;     // (5, 10)
    pc::Cell drawn;        // (40, 3) itself
};

TEST(PainterFillMenu, EachAreaFillChangesItsOwnCellsAndNeverTheImmovableOnes) {
    struct Case {
        int row;
        const char* entry;
        Probes expected;
    };
    // "To Top" and "to Bot." go by index: with the placement at 280, cell 310 on the same row
    // belongs to the bottom part. "To Left" and "to Rt." go by column, and column 40 itself counts
    // as right, so (40, 22) changes only there. "Fill Screen" and "Clear Screen" also take the
    // optional marks, which the other fills leave. Row 6 asks for a character first and has its
    // own tests.
    const Case cases[] = {
        {1, "Replace Backgnd", {C, C, C, C, C, O, C}},
        {2, "Repl.Bkg.to Top", {C, C, B, B, B, O, C}},
        {3, "Repl.Bkg.to Bot.", {B, B, C, C, C, O, C}},
        {4, "Repl.Bkg.to Left", {C, B, C, B, B, O, C}},
        {5, "Repl.Bkg.to Rt.", {B, C, B, C, C, O, C}},
        {7, "Fill Screen", {C, C, C, C, C, C, C}},
        {8, "Clear Screen", {B, B, B, B, B, B, B}},
        {9, "Fill Line", {B, B, B, C, B, O, C}},
        {10, "Fill Column", {B, B, B, B, C, O, C}},
    };
    for (const Case& c : cases) {
        Painter p;
        p.start_drawing().close_menu().tap(40, 3);
        p.both_buttons().pc.snapshot("menu");
        p.tap(30, c.row);
        EXPECT_EQ(p.run(), std::nullopt) << c.entry;
        EXPECT_EQ(pc::text_at(p.pc.snapshot_named("menu").cells, 23, c.row,
                              static_cast<int>(std::strlen(c.entry))),
                  c.entry);
        // The values are given by position, so their order must follow the fields of Probes.
        const Probes got{p.cell(10, 1),  p.cell(60, 1), p.cell(5, 22), p.cell(70, 3),
                         p.cell(40, 22), p.cell(5, 10), p.cell(40, 3)};
        EXPECT_EQ(got.above_left, c.expected.above_left) << c.entry;
        EXPECT_EQ(got.above_right, c.expected.above_right) << c.entry;
        EXPECT_EQ(got.below_left, c.expected.below_left) << c.entry;
        EXPECT_EQ(got.same_row, c.expected.same_row) << c.entry;
        EXPECT_EQ(got.same_column, c.expected.same_column) << c.entry;
        EXPECT_EQ(got.optional, c.expected.optional) << c.entry;
        EXPECT_EQ(got.drawn, c.expected.drawn) << c.entry;
        // Both cells are checked after every entry, because even the fills that overwrite optional
        // marks must leave the immovable ones.
        EXPECT_EQ(p.cell(40, 10), immovable) << c.entry;
        EXPECT_EQ(p.cell(2, 7), immovable) << c.entry;
    }
}

TEST(PainterFillMenu, ReplacingFromTheFirstCellChangesNothingToTheTopAndEverythingToTheBottom) {
    Painter p;
    // The placement has index 0, so no cell comes before it. The snapshot keeps the picture
    // between the two fills; otherwise the second would hide whatever the first had changed.
    p.start_drawing().close_menu().tap(0, 0).fill_entry(2).pc.snapshot("top");
    p.fill_entry(3);
    EXPECT_EQ(p.run(), std::nullopt);
    const auto& top = p.pc.snapshot_named("top");
    EXPECT_EQ(top.cells[at(1, 0)], B);
    EXPECT_EQ(top.cells[at(79, 23)], B);
    // Everything after index 0 is filled up to the last cell, (79, 23), except the marks.
    EXPECT_EQ(p.cell(1, 0), C);
    EXPECT_EQ(p.cell(79, 23), C);
    EXPECT_EQ(p.cell(5, 10), O);
}

TEST(PainterFillMenu, ReplaceCharGlobalReplacesEveryEqualCellWithTheCurrentOne) {
    Painter p;
    p.start_drawing().close_menu().tap(40, 3).tap(70, 21);
    // The current cell becomes 'A' in hue 0x07, 0x0741, while the two arrows already drawn stay
    // until the replacement.
    p.open_menu().pick('A').close_menu();
    p.fill_entry(6).pc.snapshot("prompt");
    // At the prompt a press names the cell to look for instead of drawing. The arrow at (40, 3) is
    // picked, so the one at (70, 21) changes too.
    p.tap(40, 3);
    EXPECT_EQ(p.run(), std::nullopt);
    EXPECT_EQ(pc::text_at(p.pc.snapshot_named("prompt").cells, 0, 0, 17), " Char.to Replace?");
    EXPECT_EQ(p.cell(40, 3), 0x0741);
    EXPECT_EQ(p.cell(70, 21), 0x0741);
    EXPECT_EQ(p.cell(41, 3), B);
}

TEST(PainterFillMenu, ReplaceCharGlobalOnAnImmovableCellChangesNothing) {
    Painter p;
    // The press picks an immovable cell as the one to replace. Cells equal to it are the protected
    // marks themselves, so the fill has nothing it may change.
    p.start_drawing().close_menu().fill_entry(6).tap(40, 10);
    EXPECT_EQ(p.run(), std::nullopt);
    EXPECT_EQ(p.cell(40, 10), immovable);
    EXPECT_EQ(p.cell(0, 0), B);
}

TEST(PainterFillMenu, EscAtTheReplacePromptCancelsAndThenEndsTheDrawingScreen) {
    Painter p;
    p.start_drawing().close_menu().tap(40, 3).fill_entry(6);
    // A single Esc does both: it leaves the prompt and brings up the exit question, which "n" then
    // answers.
    p.pc.type("\x1b").snapshot("question").type("n");
    EXPECT_EQ(p.run(), 0);
    const auto& s = p.pc.snapshot_named("question");
    EXPECT_EQ(pc::text_at(s.cells, 10, 9, 28), "Do You Want to Save to File?");
}

TEST(PainterFillMenu, AKeyOrTheRightButtonClosesTheMenuWithoutAFill) {
    for (bool key : {true, false}) {
        Painter p;
        p.start_drawing().close_menu().tap(40, 3).both_buttons();
        if (key)
            p.pc.type("x");
        else
            p.tap(60, 20, 2);
        p.pc.snapshot("closed");
        p.tap(30, 1);  // a press where "Replace Backgnd" was now places the arrow
        EXPECT_EQ(p.run(), std::nullopt);
        // Had the closing input chosen "Replace Backgnd", this cell would hold the arrow already
        // before the next press.
        EXPECT_EQ(p.pc.snapshot_named("closed").cells[at(30, 1)], B) << key;
        EXPECT_EQ(p.cell(30, 1), C) << key;
        // Only the pressed cell changed; a fill would have reached (0, 0) as well.
        EXPECT_EQ(p.cell(0, 0), B) << key;
    }
}

// ---- Block actions ------------------------------------------------------------------------

TEST(PainterBlock, TheMarkedBlockIsShownDarkUnderTheBlockMenu) {
    Painter p;
    p.start_drawing().close_menu().fill_entry(11).pc.snapshot("first prompt");
    p.tap(45, 2).pc.snapshot("second prompt");
    p.tap(50, 4).pc.snapshot("block menu");
    EXPECT_EQ(p.run(), std::nullopt);
    const auto& first = p.pc.snapshot_named("first prompt");
    EXPECT_EQ(pc::text_at(first.cells, 0, 0, 20), "Mark Upper LH Corner");
    EXPECT_EQ(pc::attr_at(first.cells, 0, 0), 0x1F);
    const auto& second = p.pc.snapshot_named("second prompt");
    // The second prompt appears at the bottom right, and the first is cleared from the top row, so
    // the picture is visible there again.
    EXPECT_EQ(pc::text_at(second.cells, 50, 24, 20), "Mark Lower RH Corner");
    EXPECT_EQ(second.cells[at(0, 0)], B);
    const auto& menu = p.pc.snapshot_named("block menu");
    EXPECT_EQ(pc::text_at(menu.cells, 25, 0, 12), "Block Action");
    const char* entries[] = {"Copy Block", "Clear Block", "Fill Block", "Fill Hue", "Replace Char"};
    for (int row = 1; row <= 5; ++row)
        EXPECT_EQ(pc::text_at(menu.cells, 23, row, 17).substr(0, std::strlen(entries[row - 1])),
                  entries[row - 1]);
    // Both corners belong to the block: (45, 2) and (50, 4) are dark, while the column to the
    // right and the row below are not.
    EXPECT_EQ(menu.cells[at(45, 2)], 0x0800);
    EXPECT_EQ(menu.cells[at(50, 4)], 0x0800);
    EXPECT_EQ(menu.cells[at(51, 4)], B);
    EXPECT_EQ(menu.cells[at(45, 5)], B);
    // Column 45 is within the block's columns but row 8 is not within its rows, so the mark keeps
    // its look.
    EXPECT_EQ(menu.cells[at(45, 8)], immovable);
    EXPECT_EQ(pc::text_at(menu.cells, 50, 24, 20), std::string(20, ' '));
}

TEST(PainterBlock, ClearFillAndFillHueChangeTheBlockButNotItsImmovableCells) {
    // "Fill Hue" keeps each character and changes only the attribute to the current 0x07. The
    // optional mark's 0xB0 becomes 0x07B0 and the background's character 0 becomes 0x0700, whereas
    // "Clear Block" and "Fill Block" replace the whole cell.
    struct Case {
        int entry;
        pc::Cell optional_after, background_after;
    };
    // The block (0, 9)-(30, 12) holds optional marks at (2..22, 10..11), background and the
    // immovable page from column 27.
    for (const Case& c : {Case{2, B, B}, Case{3, C, C}, Case{4, 0x07B0, 0x0700}}) {
        Painter p;
        p.start_drawing().close_menu().block_entry(0, 9, 30, 12, c.entry);
        EXPECT_EQ(p.run(), std::nullopt) << c.entry;
        EXPECT_EQ(p.cell(5, 10), c.optional_after) << c.entry;
        EXPECT_EQ(p.cell(0, 12), c.background_after) << c.entry;
        // Column 28 is inside the block but on the immovable page, so it must come through all
        // three actions unchanged.
        EXPECT_EQ(p.cell(28, 10), immovable) << c.entry;
        EXPECT_EQ(p.cell(5, 13), O) << c.entry;  // outside the block
        EXPECT_EQ(p.cell(1, 13), B) << c.entry;
    }
}

TEST(PainterBlock, ReplaceCharChangesOnlyTheEqualCellsInsideTheBlock) {
    Painter p;
    p.start_drawing().close_menu().tap(40, 3).tap(45, 3).tap(60, 3);
    p.open_menu().pick('A').close_menu();
    // The block covers columns 38 to 50, so it takes in the arrows at 40 and 45 and leaves out the
    // equal one at 60.
    p.block_entry(38, 2, 50, 4, 5).pc.snapshot("prompt");
    p.tap(40, 3);
    EXPECT_EQ(p.run(), std::nullopt);
    EXPECT_EQ(pc::text_at(p.pc.snapshot_named("prompt").cells, 0, 0, 17), "Char. to Replace?");
    EXPECT_EQ(p.cell(40, 3), 0x0741);
    EXPECT_EQ(p.cell(45, 3), 0x0741);
    EXPECT_EQ(p.cell(60, 3), C);  // outside the block
    EXPECT_EQ(p.cell(41, 3), B);
}

TEST(PainterBlock, ACopyThatOverlapsItsBlockGetsTheBlockAsItWas) {
    Painter p;
    // The copy starts one cell to the right of its source. Copying straight from the screen, left
    // to right, would repeat the first letter and give "aaaa"; taking the block first gives
    // "aabc".
    p.start_drawing().type_at(40, 2, "abc").block_entry(40, 2, 42, 2, 1).tap(41, 2);
    EXPECT_EQ(p.run(), std::nullopt);
    EXPECT_EQ(p.pc.text(40, 2, 4), "aabc");
}

TEST(PainterBlock, ACopyAtTheEdgeKeepsOnlyThePartThatFitsAndSkipsImmovableCells) {
    Painter p;
    // type_at starts from the open selection menu. start_drawing leaves it open for the first
    // call, and open_menu brings it back for the second.
    p.start_drawing().type_at(40, 2, "abc").open_menu().type_at(40, 3, "def");
    p.block_entry(40, 2, 42, 3, 1).pc.snapshot("placing");
    // From (78, 23) only two columns and one row are left, so 'c' and the whole second row are
    // dropped.
    p.tap(78, 23);
    p.block_entry(40, 2, 42, 3, 1).tap(26, 7);  // lands partly on the immovable page
    EXPECT_EQ(p.run(), std::nullopt);
    EXPECT_EQ(pc::text_at(p.pc.snapshot_named("placing").cells, 0, 0, 21), "Place Upper LH Corner");
    EXPECT_EQ(p.pc.text(78, 23, 2), "ab");
    EXPECT_EQ(p.cell(0, 23), B);  // nothing wrapped round
    EXPECT_EQ(p.cell(0, 0), B);
    EXPECT_EQ(p.pc.text(26, 7, 3), "abc");
    // The second row starts one column before the page, so 'd' is placed while 'e' and 'f' fall on
    // immovable cells.
    EXPECT_EQ(p.cell(26, 8), 0x0764);  // 'd'
    EXPECT_EQ(p.cell(27, 8), immovable);
}

TEST(PainterBlock, ABlockCornerAboveOrLeftOfTheOtherDoesNothingAfterShowing) {
    Painter p;
    p.start_drawing().close_menu().tap(40, 3);
    // The second corner is both left of and above the first. The block is dropped without swapping
    // the corners, so no menu title appears.
    p.mark_block(45, 5, 41, 2).pc.snapshot("after");
    p.tap(30, 1);  // where "Copy Block" would be: a placement, since no menu came
    EXPECT_EQ(p.run(), std::nullopt);
    const auto& s = p.pc.snapshot_named("after");
    EXPECT_EQ(pc::text_at(s.cells, 25, 0, 12), std::string(12, ' '));
    EXPECT_EQ(p.cell(30, 1), C);
    EXPECT_EQ(p.cell(40, 3), C);
}

TEST(PainterBlock, KeysAtBothCornerPromptsReuseThePreviousBlock) {
    Painter p;
    p.start_drawing().close_menu().block_entry(10, 1, 12, 1, 3);  // fills (10..12, 1)
    // A new current cell makes the second fill visible, since filling the same block with the
    // arrow again would change nothing.
    p.open_menu().pick('Z').close_menu();
    p.fill_entry(11);
    // One key answers each corner prompt in place of a press, so both corners of (10, 1) to (12,
    // 1) are taken over.
    p.pc.type("k").type("k");
    p.tap(30, 3);  // "Fill Block" again, on the same block
    EXPECT_EQ(p.run(), std::nullopt);
    EXPECT_EQ(p.pc.text(10, 1, 3), "ZZZ");
    EXPECT_EQ(p.cell(13, 1), B);
    EXPECT_EQ(p.cell(9, 1), B);
}

}  // namespace
}  // namespace painter_test
