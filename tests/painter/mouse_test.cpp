// The mouse as the user meets it: placing, dragging, holding still, pacing, both buttons, the
// pointer shapes and the status row.
#include "painter_fixture.h"

namespace painter_test {
namespace {

TEST(PainterMouse, DraggingPlacesTheCurrentCellOnEveryCellEntered) {
    Painter p;
    p.start_drawing().close_menu();
    p.pc.idle(0.1).mouse_down(30, 2);
    for (int c = 31; c <= 34; ++c) p.pc.idle(0.1).move_mouse(c, 2);
    p.pc.idle(0.1).move_mouse(34, 3).idle(0.1).mouse_up(34, 3);
    EXPECT_EQ(p.run(), std::nullopt);
    for (int c = 30; c <= 34; ++c) EXPECT_EQ(p.cell(c, 2), arrow_cell) << c;
    EXPECT_EQ(p.cell(34, 3), arrow_cell);
    EXPECT_EQ(p.cell(29, 2), background);
    EXPECT_EQ(p.cell(35, 2), background);
    EXPECT_EQ(p.cell(33, 3), background);
}

TEST(PainterMouse, ADragPlacesAtMostOneCellPerChangeOfTheClockAndNeverStalls) {
    Painter p;
    p.start_drawing().close_menu();
    // Three cells crossed before the clock moves on: only the first and the one where the
    // pointer is when the clock changes get the cell.
    p.pc.idle(0.1).mouse_down(30, 2).move_mouse(31, 2).move_mouse(32, 2).idle(0.1).mouse_up(32, 2);
    EXPECT_EQ(p.run(), std::nullopt);
    EXPECT_EQ(p.cell(30, 2), arrow_cell);
    EXPECT_EQ(p.cell(31, 2), background);
    EXPECT_EQ(p.cell(32, 2), arrow_cell);
}

TEST(PainterMouse, AHeldBackPressIsPlacedAtTheNextTick) {
    Painter p;
    p.start_drawing().close_menu();
    p.pc.idle(0.1).mouse_down(30, 2).move_mouse(31, 2).move_mouse(32, 2).idle(0.5).mouse_up(32, 2);
    EXPECT_EQ(p.run(), std::nullopt);
    auto placed = [](int column) {
        return [column](const pc::Screen& s) { return s[at(column, 2)] == arrow_cell; };
    };
    std::optional<std::int64_t> first, second;
    for (const auto& f : p.pc.frames()) {
        if (!first && placed(30)(f.cells)) first = f.ms;
        if (!second && placed(32)(f.cells)) second = f.ms;
    }
    ASSERT_TRUE(first && second);
    EXPECT_EQ(*second, pc::ms_of_tick(pc::tick_at(*first) + 1ULL));
}

TEST(PainterMouse, WaitingWithNoButtonHeldNeverWakes) {
    Painter p;
    p.start_drawing().close_menu();
    p.pc.idle(0.1).idle(120);
    EXPECT_EQ(p.run(), std::nullopt);
    // Every sleep of the painter ends on input or at the end of an idle step, never on the clock.
    EXPECT_LE(p.pc.sleeps(), 12u);
}

TEST(PainterMouse, HoldingTheButtonStillPlacesNothingMore) {
    Painter p;
    p.start_drawing().close_menu();
    // Placed, then taken back with Delete while the button stays down on the same cell.
    p.pc.idle(0.1).mouse_down(30, 2).idle(0.2).press(pc::key::del).idle(2.0).mouse_up(30, 2);
    EXPECT_EQ(p.run(), std::nullopt);
    EXPECT_EQ(p.cell(30, 2), background);
}

TEST(PainterMouse, BothButtonsOpenTheFillMenuOnceAndItStaysWhileTheyAreHeld) {
    Painter p;
    p.start_drawing().close_menu();
    p.pc.idle(0.1).mouse_down(60, 22, 3).idle(1.0).snapshot("held").mouse_up(60, 22, 3);
    p.tap(30, 7);  // "Fill Screen"
    EXPECT_EQ(p.run(), std::nullopt);
    const auto& s = p.pc.snapshot_named("held");
    EXPECT_EQ(pc::text_at(s.cells, 25, 0, 9), "Fill Menu");
    for (int row = 1; row <= 12; ++row) EXPECT_EQ(pc::attr_at(s.cells, 23, row), 0x70) << row;
    EXPECT_EQ(pc::text_at(s.cells, 23, 7, 11), "Fill Screen");
    EXPECT_EQ(pc::text_at(s.cells, 23, 13, 10), "END-RHbut.");
    EXPECT_EQ(pc::attr_at(s.cells, 23, 13), 0x1A);
    EXPECT_EQ(s.cells[at(60, 22)], background);  // the press placed nothing
    EXPECT_EQ(p.cell(60, 22), arrow_cell);
    EXPECT_EQ(p.cell(0, 0), arrow_cell);
    EXPECT_EQ(p.cell(40, 10), immovable);
}

TEST(PainterMouse, ButtonsPressedMomentsApartOrTheMiddleButtonOpenTheFillMenuAlone) {
    const struct {
        const char* what;
        std::vector<std::uint16_t> downs;  // pressed one after the other, no time between
    } cases[] = {
        {"left, then right", {1, 2}},
        {"right, then left", {2, 1}},
        {"the middle button", {4}},
    };
    for (const auto& c : cases) {
        Painter p;
        p.start_drawing().close_menu();
        p.pc.idle(0.1);
        for (std::uint16_t button : c.downs) p.pc.mouse_down(60, 22, button);
        p.pc.idle(1.0).snapshot("held");
        for (std::uint16_t button : c.downs) p.pc.mouse_up(60, 22, button);
        EXPECT_EQ(p.run(), std::nullopt) << c.what;
        const auto& s = p.pc.snapshot_named("held");
        EXPECT_EQ(pc::text_at(s.cells, 25, 0, 9), "Fill Menu") << c.what;
        EXPECT_EQ(s.cells[at(60, 22)], background) << c.what << ": no cell placed first";
        EXPECT_NE(pc::text_at(s.cells, 1, 17, 17), "RH.But.Quits Menu")
            << c.what << ": no selection menu first";
    }
}

TEST(PainterMouse, AOneButtonPressWaitsOneClockReadingAndAQuickClickStillCounts) {
    Painter p;
    p.start_drawing().close_menu();
    p.pc.idle(0.1).mouse_down(30, 2).snapshot("pressed").idle(0.1).snapshot("a tick later");
    p.pc.mouse_up(30, 2);
    p.pc.idle(0.1).mouse_down(31, 2).mouse_up(31, 2);  // down and up within one reading
    EXPECT_EQ(p.run(), std::nullopt);
    EXPECT_EQ(p.pc.snapshot_named("pressed").cells[at(30, 2)], background);
    EXPECT_EQ(p.pc.snapshot_named("a tick later").cells[at(30, 2)], arrow_cell);
    EXPECT_EQ(p.cell(31, 2), arrow_cell);
}

TEST(PainterMouse, PressesOffTheScreenOfALargerTerminalAreIgnoredNotMovedToTheEdge) {
    Painter p;
    p.start_drawing().close_menu();
    p.tap(85, 10);     // right of the picture
    p.tap(-3, 5);      // left of it
    p.tap(40, 27, 2);  // below: no selection menu
    p.pc.snapshot("after");
    // Pressed outside and dragged in: nothing until the button is released and pressed again.
    p.pc.idle(0.1).mouse_down(82, 21).idle(0.1).move_mouse(70, 21).idle(0.1).move_mouse(69, 21);
    p.pc.idle(0.1).mouse_up(69, 21);
    p.tap(68, 21);
    EXPECT_EQ(p.run(), std::nullopt);
    EXPECT_EQ(p.cell(79, 10), background);
    EXPECT_EQ(p.cell(0, 5), background);
    EXPECT_NE(pc::text_at(p.pc.snapshot_named("after").cells, 1, 17, 17), "RH.But.Quits Menu");
    EXPECT_EQ(p.cell(79, 21), background);
    EXPECT_EQ(p.cell(70, 21), background);
    EXPECT_EQ(p.cell(69, 21), background);
    EXPECT_EQ(p.cell(68, 21), arrow_cell);
}

TEST(PainterMouse, ThePointerShowsTheCurrentCharacterOnceTheMenuCloses) {
    struct Case {
        std::uint8_t pick;
        std::uint16_t pointer_mask;
    };
    for (const Case& c :
         {Case{'A', 0x0F41}, Case{0x00, 0x0F5F}, Case{0x20, 0x0F5F}, Case{0xDB, 0x0FDB}}) {
        Painter p;
        p.start_drawing().pick(c.pick).pc.snapshot("menu");
        p.close_menu(60, 22).pc.snapshot("closed");
        EXPECT_EQ(p.run(), std::nullopt);
        // In the menu the pointer keeps its shape; after it, it shows the pick white on black.
        EXPECT_EQ(p.pc.snapshot_named("menu").shown[at(1 + c.pick % 16, 1 + c.pick / 16)], 0x0F18)
            << int(c.pick);
        EXPECT_EQ(p.pc.snapshot_named("closed").shown[at(60, 22)], c.pointer_mask) << int(c.pick);
    }
}

TEST(PainterMouse, AMenuOpenedAndClosedWithoutAPickLeavesTheInverseBlock) {
    Painter p;
    p.start_drawing().close_menu().open_menu().close_menu(60, 22).pc.snapshot("closed");
    EXPECT_EQ(p.run(), std::nullopt);
    EXPECT_EQ(p.pc.mouse().screen_mask(), 0x7FFF);
    EXPECT_EQ(p.pc.mouse().pointer_mask(), 0x7700);
    EXPECT_EQ(p.pc.snapshot_named("closed").shown[at(60, 22)], 0x0700);
}

TEST(PainterMouse, PressesOnTheStatusRowAreIgnoredByEveryTool) {
    Painter p;
    p.start_drawing().close_menu();
    p.tap(40, 24);                                // no placement, no wrap into the picture
    p.tap(40, 24, 2).pc.snapshot("after right");  // no selection menu
    // A drag down off the picture and back places again only inside it.
    p.pc.idle(0.1).mouse_down(10, 23).idle(0.1).move_mouse(10, 24).idle(0.1).move_mouse(11, 23);
    p.pc.idle(0.1).mouse_up(11, 23);
    EXPECT_EQ(p.run(), std::nullopt);
    EXPECT_EQ(pc::text_at(p.pc.snapshot_named("after right").cells, 4, 0, 11),
              std::string(11, ' '));
    EXPECT_EQ(p.cell(40, 23), background);
    EXPECT_EQ(p.cell(10, 23), arrow_cell);
    EXPECT_EQ(p.cell(11, 23), arrow_cell);
    EXPECT_EQ(p.cell(40, 24) >> 8, 0x07);
}

}  // namespace
}  // namespace painter_test
