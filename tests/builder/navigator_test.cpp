// Start-up, the first screen and the navigator's keys.
#include <vector>

#include "builder_fixture.h"

namespace zinekit::test {
namespace {

// Keys and snapshots are queued first and played back in that order by run(), so the shot holds
// the screen as it stood just before Esc. run() gives the exit code once the builder ends, here 0,
// and nullopt when the script runs out with the builder still open.
TEST(FirstScreen, ShowsTheDesignAsAReaderSeesItAndEscEnds) {
    Builder b;
    b.pc->snapshot("first").press(key::esc);
    EXPECT_EQ(b.run(), 0);

    const auto& shot = b.pc->snapshot_named("first").cells;
    auto at = [&](int c, int r, int w) { return pc::text_at(shot, c, r, w); };
    EXPECT_EQ(at(30, 24, 11), "<ESC> QUITS");
    EXPECT_EQ(pc::attr_at(shot, 30, 24), instruct);
    EXPECT_EQ(at(26, 21, 16), "   <hit any key>");
    // Three leading blanks put the first visible character at column 26 + 3 = 29. Adding 0x80 sets
    // the top bit of the text attribute, the blink bit.
    EXPECT_EQ(pc::attr_at(shot, 29, 21), highlight + 0x80);
    EXPECT_EQ(at(26, 6, 22), "  Feb 12 1995  Edition");
    EXPECT_EQ(at(28, 8, 48), "This is the Introductory Screen. The reader sees");
    EXPECT_EQ(at(28, 14, 48), "available in the menu proper. Press any key...  ");
    // The rule over the lower intro text leaves its first column blank.
    EXPECT_EQ(pc::char_at(shot, 28, 15), 0);
    EXPECT_EQ(pc::char_at(shot, 29, 15), 0xC4);
    EXPECT_EQ(pc::char_at(shot, 73, 15), 0xC4);
    EXPECT_NE(at(28, 16, 49), std::string(49, ' '));
    // Five cells of row 17 blink, the cells around them do not.
    for (int c = 39; c < 44; ++c) EXPECT_EQ(pc::attr_at(shot, c, 17), 0xF0) << c;
    EXPECT_NE(pc::attr_at(shot, 38, 17), 0xF0);
    EXPECT_NE(pc::attr_at(shot, 44, 17), 0xF0);
    // The design's five topic boxes stand in the box column.
    EXPECT_EQ(at(4, 8, 16), "First Topic     ");
    EXPECT_EQ(at(4, 20, 16), "Fifth Topic     ");
    // Block-letter title: an 18-character title gives a box from column 11 to 68.
    EXPECT_EQ(pc::char_at(shot, 11, 1), menucore::frame_styles[5][0]);
    // Entry 0 of a frame style is the top left corner and entry 7 the bottom right one. Columns 11
    // to 68 make a box 58 wide, which leaves 11 columns free on either side of the 80.
    EXPECT_EQ(pc::char_at(shot, 68, 5), menucore::frame_styles[5][7]);

    // Ending clears the screen and shows the cursor again; nothing is written or run.
    for (int r = 0; r < 25; ++r) EXPECT_EQ(b.pc->row(r), std::string(80, ' '));
    EXPECT_FALSE(b.pc->cursor().hidden());
    EXPECT_TRUE(b.pc->commands().empty());
    EXPECT_TRUE(std::filesystem::is_empty(b.dir.path()));
}

TEST(FirstScreen, AnyKeyWipesTheHintAndOpensTheNavigator) {
    Builder b;
    b.pc->snapshot("first").press(key::f1).snapshot("navigator");
    EXPECT_EQ(b.run(), std::nullopt);
    EXPECT_TRUE(b.pc->snapshot_named("first").cursor.hidden());

    auto& p = *b.pc;
    for (int c = 26; c <= 56; ++c) {
        EXPECT_EQ(p.character(c, 21), 0xB0) << c;
        EXPECT_EQ(p.attr(c, 21), outer) << c;
    }
    EXPECT_EQ(p.text(4, 8, 16), "How To (Help)   ");
    EXPECT_EQ(p.text(4, 20, 16), "Save / Exit     ");
    // Column 3 is the cell just left of a label. Its highlight marks the selected box, Help at the
    // start, and the plain hue on row 11 shows that the next box is not marked.
    EXPECT_EQ(p.attr(3, 8), highlight);
    EXPECT_EQ(p.attr(3, 11), text);
    EXPECT_EQ(p.text(28, 8, 39), "Using Page Up and Page Down and Up/Dn  ");
    EXPECT_EQ(p.attr(34, 8), text + 5);  // "Page Up and Page Down" picked out
    EXPECT_EQ(p.attr(28, 8), text);      // the help box shows no bar
    EXPECT_EQ(p.text(17, 24, 44), "PageUp/Down=Other Menu; Arrows/Enter=Select ");
    EXPECT_EQ(p.text(68, 24, 11), "<ESC> QUITS");
    EXPECT_EQ(p.attr(68, 24), 0x04);
}

// The keys are pressed once the first screen is gone. row is the nav_row expected afterwards, the
// top row of the selected box (7, 10, 13, 16 or 19), and line the expected nav_line, the screen
// row of the bar, with 8 for a page's first entry.
struct NavCase {
    const char* name;
    std::vector<pc::Key> keys;
    int row, line;
};
// Cases print as their names, so test names stay readable and the same from run to run.
void PrintTo(const NavCase& c, std::ostream* os) { *os << c.name; }

class NavigatorKeys : public ::testing::TestWithParam<NavCase> {};

TEST_P(NavigatorKeys, MoveTheSelectionAndItsBars) {
    const auto& c = GetParam();
    Builder b;
    b.past_first_screen();
    for (auto k : c.keys) b.pc->press(k);
    EXPECT_EQ(b.run(), std::nullopt);  // no key of the navigator ends the builder

    EXPECT_EQ(b.kit->nav_row, c.row);
    EXPECT_EQ(b.kit->nav_line, c.line);
    auto& p = *b.pc;
    for (int box_row = 7; box_row <= 19; box_row += 3)
        EXPECT_EQ(p.attr(3, box_row + 1), box_row == c.row ? highlight : text) << box_row;
    // Box rows turn into page numbers: 7 gives 0, 13 gives 2, 19 gives 4. The length 39 is passed
    // outright, so the page's bytes need no terminator there.
    const auto page = builder_pages()[static_cast<std::size_t>((c.row - 7) / 3)];
    EXPECT_EQ(p.text(28, 8, 39), std::string(reinterpret_cast<const char*>(page[0].data()), 39));
    for (int r = 8; r <= 15; ++r) {
        // The Help page keeps a line number but draws no bar, so nav_line can be 13 there while
        // row 13 stays in the plain hue.
        const bool bar = r == c.line && c.row != 7;
        EXPECT_EQ(p.attr(28, r), bar ? highlight : text) << "row " << r;
        EXPECT_EQ(p.attr(75, r), bar ? highlight : text) << "row " << r;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, NavigatorKeys,
    ::testing::Values(
        NavCase{"nothing", {}, 7, 8}, NavCase{"pgdn", {key::pgdn}, 10, 8},
        NavCase{"down_then_pgdn_resets_line", {key::pgdn, key::down, key::pgdn}, 13, 8},
        NavCase{"pgdn_wraps_to_help", {key::pgup, key::pgdn}, 7, 8},
        NavCase{"pgup_wraps_to_save_exit", {key::pgup}, 19, 8},
        NavCase{"pgup", {key::pgup, key::pgup}, 16, 8}, NavCase{"space", {key::space}, 10, 8},
        NavCase{"tab", {key::tab, key::tab}, 13, 8},
        NavCase{"down", {key::pgdn, key::down, key::down}, 10, 10},
        NavCase{"up_wraps_to_last_line", {key::pgdn, key::up}, 10, 15},
        NavCase{"down_wraps_on_save_exit", {key::pgup, key::down, key::down, key::down}, 19, 8},
        NavCase{"up_wraps_on_save_exit", {key::pgup, key::up}, 19, 10},
        NavCase{"view_review_has_seven", {key::pgup, key::pgup, key::end}, 16, 14},
        NavCase{"end_then_home", {key::pgdn, key::end, key::home}, 10, 8},
        NavCase{"help_bar_moves_unseen", {key::up}, 7, 13},
        NavCase{"help_bar_wraps_after_six", {key::end, key::down}, 7, 8},
        NavCase{"other_keys_do_nothing",
                {key::pgdn, key::down, key::left, key::right, 'x', key::f1},
                10,
                9},
        NavCase{"esc_on_help", {key::down, key::esc}, 19, 8},
        NavCase{"esc_on_text_editing", {key::pgdn, key::end, key::esc}, 19, 8},
        NavCase{"esc_on_hues", {key::pgdn, key::pgdn, key::down, key::esc}, 19, 8},
        NavCase{"esc_on_view_review", {key::pgup, key::pgup, key::down, key::esc}, 19, 8},
        NavCase{"esc_on_save_exit", {key::pgup, key::down, key::down, key::esc}, 19, 8},
        NavCase{"enter_on_help_does_nothing", {key::down, key::enter}, 7, 9},
        NavCase{
            "extended_key_with_esc_scan_code", {key::pgdn, pc::extended(0x1B), key::down}, 10, 9}),
    [](const auto& tc) { return std::string(tc.param.name); });

}  // namespace
}  // namespace zinekit::test

namespace zinekit::test {
namespace {

// The idle time is 1830 seconds, thirty and a half minutes. The bound on sleeps() fails if the
// wait wakes at every clock tick instead of sleeping through to the next change of the minute.
TEST(NavigatorWaiting, TheClockChangesAtTheFirstTickOfTheMinuteAndTheWaitSleepsUntilThen) {
    Builder b;
    b.past_first_screen().idle(30 * 60 + 30);
    EXPECT_EQ(b.run(), std::nullopt);
    std::optional<std::int64_t> shown;
    for (const auto& f : b.pc->frames())
        if (!shown && pc::text_at(f.shown, 0, 24, 5) == "10:01") shown = f.ms;
    const std::int64_t minute = (10 * 60 + 1) * 60 * 1000LL;
    const std::uint32_t t = pc::tick_at(minute);
    // The tick that tick_at() gives may have begun before the minute, and then the next one is the
    // first at or after it. 1ULL makes the sum 64 bits wide, so it cannot wrap at the end of the
    // 32-bit count. If no frame showed 10:01, shown is empty and the comparison fails.
    EXPECT_EQ(shown, pc::ms_of_tick(t) >= minute ? pc::ms_of_tick(t) : pc::ms_of_tick(t + 1ULL));
    // Thirty minute changes: about one wake-up each.
    EXPECT_LE(b.pc->sleeps(), 34u);
}

}  // namespace
}  // namespace zinekit::test
