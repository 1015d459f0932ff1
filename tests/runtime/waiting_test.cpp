// zinevue's waiting: the clock, the idle screensaver (built-in and external) and the mouse.
#include <algorithm>

#include "zinevue_test_support.h"

namespace zinevue_test {
namespace {

std::string clock_text(const pc::Screen& s) { return pc::text_at(s, 0, 24, 5); }

// Each start is one second before a minute change, and the two idle seconds cross it. The hour is
// shown on a twelve-hour face without a.m. or p.m.: 21:05 reads as 9:05 behind a blank, 0:30 as
// 12:30, and 23:59:59 runs on over midnight to 12:00.
TEST(Clock, ShowsTwelveHourTimeAtEachMinuteChange) {
    struct Case {
        pc::TimeOfDay start;
        const char* shown;
    };
    const std::vector<Case> cases = {
        {{9, 4, 59, 0}, " 9:05"},  {{21, 4, 59, 0}, " 9:05"},  {{11, 59, 59, 0}, "12:00"},
        {{0, 29, 59, 0}, "12:30"}, {{13, 29, 59, 0}, " 1:30"}, {{23, 59, 59, 0}, "12:00"},
        {{10, 8, 59, 0}, "10:09"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        Magazine m(sample_document(), {.start = c.start});
        m.enter_menu().idle(2).snapshot("clock");
        EXPECT_EQ(m.run(), std::nullopt);
        const auto& s = m.pc().snapshot_named("clock").cells;
        EXPECT_EQ(clock_text(s), c.shown);
        for (int col = 0; col < 5; ++col) EXPECT_EQ(pc::attr_at(s, col, 24), 0x04);
    }
}

TEST(Clock, IsFirstDrawnAtTheFirstMinuteChange) {
    // The first change, 10:01, comes 30 seconds in; until then the clock stays blank instead of
    // showing 10:00.
    Magazine m(sample_document(), {.start = {10, 0, 30, 0}});
    m.enter_menu().snapshot("start").idle(40).snapshot("changed");
    EXPECT_EQ(m.run(), std::nullopt);
    EXPECT_EQ(clock_text(m.pc().snapshot_named("start").cells), "     ");
    EXPECT_EQ(clock_text(m.pc().snapshot_named("changed").cells), "10:01");
}

TEST(Screensaver, StartsOnTheSixthIdleMinuteChangeAndGivesTheMenuBack) {
    Magazine m;
    // The changes counted are 10:01 to 10:06. After 5:59 five have passed; three seconds later, at
    // 10:06:02, the sixth has started the screensaver.
    m.enter_menu()
        .snapshot("menu")
        .idle(5 * 60 + 59)
        .snapshot("five changes")
        .idle(3)
        .snapshot("sixth")
        .type("b")  // ends the screensaver and is not acted on
        .idle(0.5)
        .snapshot("back")
        .press(key::esc)
        .snapshot("esc dropped")
        .press(key::esc)
        .snapshot("esc asks");
    EXPECT_EQ(m.run(), std::nullopt);
    const auto& menu = m.pc().snapshot_named("menu").cells;
    const auto& five = m.pc().snapshot_named("five changes").cells;
    EXPECT_EQ(pc::text_at(five, 0, 0, 80), pc::text_at(menu, 0, 0, 80));
    EXPECT_EQ(clock_text(five), "10:05");
    const auto& saver = m.pc().snapshot_named("sixth").cells;
    EXPECT_NE(pc::screen_text(saver).find("┌┬─┐"), std::string::npos);
    EXPECT_EQ(pc::text_at(saver, 0, 24, 80), std::string(80, ' ')) << "the clock is covered";

    const auto& back = m.pc().snapshot_named("back").cells;
    EXPECT_EQ(clock_text(back), "10:06");
    EXPECT_EQ(highlighted_rows(back), std::vector<int>{8});
    for (int r = 0; r < 24; ++r) EXPECT_EQ(pc::row_text(back, r), pc::row_text(menu, r));
    EXPECT_EQ(pc::text_at(m.pc().snapshot_named("esc dropped").cells, 38, 18, 16),
              std::string(16, ' '));
    EXPECT_EQ(pc::text_at(m.pc().snapshot_named("esc asks").cells, 38, 18, 16), "Really Quit? y/n");
}

// The reader leaves the screensaver running across the hour: the minute then reads lower than the
// last one seen, and the clock and the idle count must go on from the new time.
TEST(Screensaver, AcrossTheHourTheClockAndTheIdleCountGoOn) {
    // At 11:19 the minute reads 19 after 59. Taking only a higher minute as a change would leave
    // the clock and the count standing still; a different minute has to be enough.
    Magazine m(sample_document(), {.start = {10, 53, 0, 0}});
    m.enter_menu()
        .idle(6 * 60 + 2)  // the sixth change, 10:59, starts the screensaver
        .idle(20 * 60)
        .type("b")
        .idle(0.5)
        .snapshot("back at 11:19")
        .idle(60)
        .snapshot("11:20")
        .idle(6 * 60)
        .snapshot("11:26");
    EXPECT_EQ(m.run(), std::nullopt);
    EXPECT_EQ(clock_text(m.pc().snapshot_named("back at 11:19").cells), "11:19");
    EXPECT_EQ(highlighted_rows(m.pc().snapshot_named("back at 11:19").cells), std::vector<int>{8});
    EXPECT_EQ(clock_text(m.pc().snapshot_named("11:20").cells), "11:20");
    // Six more idle minute changes start it again.
    EXPECT_NE(pc::screen_text(m.pc().snapshot_named("11:26").cells).find("┌┬─┐"),
              std::string::npos);
}

// Before the first reading the last minute is 0, so on the introductory screen the first reading
// of 10:03 is already one change: the sixth comes at 10:08.
TEST(Screensaver, InTheFirstWaitTheFirstReadingCountsAsAChange) {
    Magazine m(sample_document(), {.start = {10, 3, 30, 0}});
    // The first reading and the changes to 10:04, 10:05, 10:06 and 10:07 make five by 10:07:59;
    // two seconds later 10:08 is the sixth. With a start at 10:00 the reading equals the initial 0
    // and does not count, so tests that start there reach the sixth at 10:06.
    m.pc().idle(4 * 60 + 29).snapshot("five changes").idle(2).snapshot("sixth");
    EXPECT_EQ(m.run(), std::nullopt);
    const auto& five = m.pc().snapshot_named("five changes").cells;
    EXPECT_EQ(pc::text_at(five, 26, 21, 16), "   <hit any key>");
    EXPECT_EQ(clock_text(five), "10:07");
    EXPECT_NE(pc::screen_text(m.pc().snapshot_named("sixth").cells).find("┌┬─┐"),
              std::string::npos);
}

TEST(Screensaver, AnyKeyStartsTheIdleCountAgain) {
    Magazine m;
    // Four changes have passed when the arrow comes at 10:04:30, and five more by 10:09:50. Nine
    // in all would be past the limit, so the menu still being there shows that the count went back
    // to zero.
    m.enter_menu().idle(4 * 60 + 30).press(key::down).idle(5 * 60 + 20).snapshot("still menu");
    EXPECT_EQ(m.run(), std::nullopt);
    const auto& s = m.pc().snapshot_named("still menu").cells;
    EXPECT_EQ(highlighted_rows(s), std::vector<int>{9});
    EXPECT_EQ(clock_text(s), "10:09");
}

// Where the picture's top-left cell is, from its first row.
std::optional<std::pair<int, int>> logo_position(const pc::Screen& s) {
    // The search goes only up to the last place where the whole picture fits, so a picture cut off
    // by the edge is not found. Just the first row is compared, character and colour.
    for (int y = 0; y + zinevue::saver_logo_height <= 25; ++y)
        for (int x = 0; x + zinevue::saver_logo_width <= 80; ++x) {
            bool match = true;
            for (int i = 0; i < zinevue::saver_logo_width && match; ++i)
                match = pc::char_at(s, x + i, y) ==
                            zinevue::saver_logo[0][static_cast<std::size_t>(i)] &&
                        pc::attr_at(s, x + i, y) == highlight;
            if (match) return std::pair{x, y};
        }
    return std::nullopt;
}

// One axis of the path: one cell a frame, turning at the walls with a jump of two cells back.
int next_on_axis(int position, int& step, int low, int high) {
    // A step past the wall turns the direction, which lasts into the next calls through the
    // reference. With high at 54 and step 1, position 54 gives 52, not 53; at the low wall 0 with
    // step -1 it gives 2.
    if (position + step > high) {
        step = -1;
        return high - 2;
    }
    if (position + step < low) {
        step = 1;
        return low + 2;
    }
    return position + step;
}

TEST(Screensaver, ThePictureBouncesAcrossTheScreenThreeTicksAFrame) {
    Magazine m;
    // This stops just short of 10:06, so the snapshots begin with the first frame of the
    // screensaver and path[0] can be its starting place.
    m.enter_menu().idle(6 * 60 - 0.01);
    constexpr int snapshots = 730;  // about 40 seconds, one a tick
    for (int i = 0; i < snapshots; ++i) m.pc().idle(0.055).snapshot("frame");
    EXPECT_EQ(m.run(), std::nullopt);

    std::vector<std::pair<int, int>> path;
    for (const auto& snap : m.pc().snapshots()) {
        const auto at = logo_position(snap.cells);
        ASSERT_TRUE(at.has_value()) << "the picture is whole on every frame";
        // Everything but the picture is blank: the trail is erased.
        for (int r = 0; r < 25; ++r)
            for (int c = 0; c < 80; ++c) {
                const bool in_logo = c >= at->first && c < at->first + zinevue::saver_logo_width &&
                                     r >= at->second && r < at->second + zinevue::saver_logo_height;
                if (!in_logo) {
                    ASSERT_EQ(pc::char_at(snap.cells, c, r), 0) << c << "," << r;
                }
            }
        // A frame lasts about three snapshots, so equal neighbours are folded into one step of the
        // path.
        if (path.empty() || path.back() != *at) path.push_back(*at);
    }
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path[0], (std::pair{2, 2}));
    int dx = 1, dy = 1;
    for (std::size_t i = 1; i < path.size(); ++i) {
        // From (2, 2) the column reaches 54 after 52 frames and the row reaches 19 after 17. The
        // axes turn independently, so each has its own direction.
        const int x = next_on_axis(path[i - 1].first, dx, 0, 54);
        const int y = next_on_axis(path[i - 1].second, dy, 0, 19);
        ASSERT_EQ(path[i], (std::pair{x, y})) << "frame " << i;
    }
    // 40 s are 728 ticks: one frame every three.
    EXPECT_GE(path.size(), 238u);
    EXPECT_LE(path.size(), 246u);
    const auto widest = std::max_element(path.begin(), path.end());
    EXPECT_EQ(widest->first, 54);
}

// ---- When things happen, and what waiting costs ------------------------------------------------

constexpr std::int64_t at_time(int hour, int minute, int second = 0) {
    // The result is in milliseconds since midnight: 10:01 is 601 minutes, 36,060 seconds,
    // 36,060,000 ms.
    return ((hour * 60 + minute) * 60 + second) * 1000LL;
}

// The first tick boundary at or after `ms`: where a program that polls between ticks first sees
// the clock at `ms`.
std::int64_t first_tick_from(std::int64_t ms) {
    // If the tick found began before ms, the next one is the answer; a time exactly on a boundary
    // keeps its own tick. The 1ULL widens the sum, so the largest 32-bit tick does not wrap to 0.
    const std::uint32_t t = pc::tick_at(ms);
    return pc::ms_of_tick(t) >= ms ? pc::ms_of_tick(t) : pc::ms_of_tick(t + 1ULL);
}

// The time of the first frame, at or after `from`, whose screen passes `test`.
template <class Test>
std::optional<std::int64_t> first_frame(const pc::ScriptedPC& p, Test test, std::int64_t from = 0) {
    // The limit from is inclusive. With no matching frame the result is empty, which compares
    // unequal to an expected time, so a screen that does not appear fails the test.
    for (const auto& f : p.frames())
        if (f.ms >= from && test(f.shown)) return f.ms;
    return std::nullopt;
}

// The times of the frames on which the screensaver's picture stands somewhere new.
std::vector<std::int64_t> logo_moves(const pc::ScriptedPC& p) {
    std::vector<std::int64_t> moves;
    // No picture can stand at (-1, -1), so its first appearance counts as a move. Frames without a
    // picture are passed over and leave last as it is.
    std::pair<int, int> last{-1, -1};
    for (const auto& f : p.frames()) {
        const auto at = logo_position(f.shown);
        if (at && *at != last) {
            moves.push_back(f.ms);
            last = *at;
        }
    }
    return moves;
}

TEST(Timing, TheClockChangesAtTheFirstTickOfEachMinute) {
    Magazine m(sample_document(), {.start = {10, 0, 30, 0}});
    m.enter_menu().idle(100);
    EXPECT_EQ(m.run(), std::nullopt);
    // The idle time ends at 10:02:10, so both changes lie inside the run. No delay is allowed: the
    // new text must show on the first tick at or after the full minute.
    for (int minute : {1, 2}) {
        const std::string shown = "10:0" + std::to_string(minute);
        SCOPED_TRACE(shown);
        EXPECT_EQ(first_frame(m.pc(), [&](const pc::Screen& s) { return clock_text(s) == shown; }),
                  first_tick_from(at_time(10, minute)));
    }
}

TEST(Timing, TheScreensaverStartsAtTheSixthMinuteAndMovesEveryThirdTick) {
    Magazine m;
    m.enter_menu().idle(6 * 60 + 2);
    EXPECT_EQ(m.run(), std::nullopt);
    const std::vector<std::int64_t> moves = logo_moves(m.pc());
    ASSERT_GE(moves.size(), 10u);
    const std::uint32_t start = pc::tick_at(first_tick_from(at_time(10, 6)));
    // Times are checked against the starting tick and not against the previous frame, so small
    // delays cannot add up unseen: the fourth frame, k = 3, must fall on start + 9.
    for (std::size_t k = 0; k < moves.size(); ++k)
        EXPECT_EQ(moves[k], pc::ms_of_tick(start + 3 * k)) << "frame " << k;
}

TEST(Timing, FileNotFoundStaysFiftyFiveTicks) {
    Magazine m;
    m.enter_menu().press(key::pgdn).idle(0.3).type("\r").idle(5);
    EXPECT_EQ(m.run(), std::nullopt);
    auto message = [](const pc::Screen& s) {
        return pc::text_at(s, 28, 19, 14) == "File Not Found";
    };
    const auto shown = first_frame(m.pc(), message);
    ASSERT_TRUE(shown.has_value());
    // The search starts at the message's own frame, since the menu frames before it also lack the
    // message and would be found first.
    const auto gone = first_frame(
        m.pc(), [&](const pc::Screen& s) { return !message(s); }, *shown);
    // At about 18.2 ticks a second, 55 ticks are roughly three seconds.
    EXPECT_EQ(gone, pc::ms_of_tick(pc::tick_at(*shown) + 55ULL));
}

TEST(Timing, AWaitingMenuSleepsUntilTheNextMinute) {
    Magazine m(sample_document(), {.start = {10, 0, 30, 0}});
    // Polling on each tick would wake about 5,460 times in these 300 seconds. The limit of 8
    // leaves three spare beyond the five minute changes.
    m.enter_menu().idle(5 * 60).snapshot("later");
    EXPECT_EQ(m.run(), std::nullopt);
    EXPECT_EQ(clock_text(m.pc().snapshot_named("later").cells), "10:05");
    // Five minute changes: a handful of wake-ups, not thousands.
    EXPECT_LE(m.pc().sleeps(), 8u);
}

TEST(Timing, TheScreensaverWakesOncePerFrame) {
    Magazine m;
    m.enter_menu().idle(6 * 60 + 10);
    EXPECT_EQ(m.run(), std::nullopt);
    // Ten seconds are about 182 ticks, hence about 61 frames at one every three ticks. The 10
    // extra sleeps cover the six minutes of waiting in the menu before.
    const std::size_t moves = logo_moves(m.pc()).size();
    EXPECT_GE(moves, 60u);
    EXPECT_LE(m.pc().sleeps(), moves + 10);
}

TEST(Screensaver, TheExternalCommandRunsOnAClearedScreen) {
    MenuDocument doc = sample_document();
    doc.screensaver_enabled = 1;
    menucore::set_field(doc.screensaver_command, "STARS.EXE /fast");
    Magazine m(doc);
    std::string screen_during;
    // Both start at the wrong value, so a command that does not run fails the test. Unlike pop-up
    // commands and selected programs, this one finds the cursor hidden.
    bool cursor_hidden = false, pointer_shown = true;
    m.pc().on_command([&](pc::ScriptedPC& p, std::string_view) {
        screen_during = p.screen_text();
        cursor_hidden = p.cursor().hidden();
        pointer_shown = p.mouse().visible();
        return 0;
    });
    m.enter_menu()
        .snapshot("menu")
        .idle(6 * 60 + 5)
        .snapshot("back")
        .press(key::esc)
        .snapshot("esc dropped");
    EXPECT_EQ(m.run(), std::nullopt);
    EXPECT_EQ(m.pc().commands(), std::vector<std::string>{"STARS.EXE /fast"});
    EXPECT_EQ(screen_during, repeat(std::string(80, ' ') + "\n", 25));
    EXPECT_TRUE(cursor_hidden);
    EXPECT_FALSE(pointer_shown);
    // No key was waiting: straight back to the menu.
    const auto& back = m.pc().snapshot_named("back").cells;
    for (int r = 0; r < 24; ++r)
        EXPECT_EQ(pc::row_text(back, r), pc::row_text(m.pc().snapshot_named("menu").cells, r));
    EXPECT_EQ(clock_text(back), "10:06");
    EXPECT_EQ(pc::text_at(m.pc().snapshot_named("esc dropped").cells, 38, 18, 16),
              std::string(16, ' '));
}

// box_row is the top frame row of the box that should be selected after the click; button is 1 for
// the left and 2 for the right one.
struct ClickCase {
    const char* name;
    int column, row;
    std::uint16_t button;
    int box_row;
};

TEST(MouseClicks, SelectTopicBoxes) {
    // The boxes begin at rows 7, 10 and 13 and are three rows high, so row 15 still belongs to the
    // third and row 16 to none.
    const std::vector<ClickCase> cases = {
        {"middle row of the second box", 10, 11, 1, 10},
        {"bottom frame row of the third box", 5, 15, 1, 13},
        {"right edge counts", 23, 11, 1, 10},
        {"left edge does not", 2, 11, 1, 7},
        {"below the last box", 10, 16, 1, 7},
        {"the right button never clicks", 10, 11, 2, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Magazine m;
        // The arrow puts the bar on row 9 first. Selecting another topic takes it back to row 8,
        // so the bar tells an ignored click from one that chose a box.
        m.enter_menu().press(key::down).click(c.column, c.row, c.button);
        EXPECT_EQ(m.run(), std::nullopt);
        const auto s = m.pc().screen();
        EXPECT_EQ(selected_box_row(s), c.box_row);
        EXPECT_EQ(highlighted_rows(s), std::vector<int>{c.box_row == 7 ? 9 : 8});
    }
}

// A click is the change to the left button alone, from whatever was down before. Moving with it
// held is no change, and neither right nor both together qualifies; letting go of the right one
// leaves the left alone and clicks at row 14, in the third box.
TEST(MouseClicks, APressCountsOnceAndOnlyForTheLeftButtonAlone) {
    Magazine m;
    m.enter_menu()
        .mouse_down(10, 11)
        .move_mouse(10, 14)  // held: no second click
        .snapshot("held")
        .mouse_up(10, 14)
        .mouse_down(10, 14, 2)
        .mouse_down(10, 14, 1)  // both buttons: no click
        .snapshot("both")
        .mouse_up(10, 14, 2);  // the right one goes: now the left alone is a click
    EXPECT_EQ(m.run(), std::nullopt);
    EXPECT_EQ(selected_box_row(m.pc().snapshot_named("held").cells), 10);
    EXPECT_EQ(selected_box_row(m.pc().snapshot_named("both").cells), 10);
    EXPECT_EQ(selected_box_row(m.pc().screen()), 13);
}

TEST(MouseClicks, APageLineRunsAtOnceAndBelowTheLastLineNothingHappens) {
    Magazine m;
    m.enter_menu().click(28, 9).click(40, 13).click(40, 10);
    EXPECT_EQ(m.run(), std::nullopt);
    EXPECT_EQ(m.pc().commands(),
              (std::vector<std::string>{"cls", "VIEW NEWS3.TXT" + std::string(33, ' ')}));
    EXPECT_EQ(highlighted_rows(m.pc().screen()), std::vector<int>{10});
}

TEST(MouseClicks, TheQuitSpotQuitsWithoutTheQuestion) {
    Magazine m;
    m.enter_menu().click(70, 23).snapshot("farewell").type("k");
    EXPECT_EQ(m.run(), 0);
    const auto& s = m.pc().snapshot_named("farewell").cells;
    EXPECT_EQ(pc::text_at(s, 29, 9, 19), " Thanks For Reading");
    EXPECT_FALSE(m.pc().mouse().visible());
}

TEST(Mouse, TheHighlightFollowsThePointerOverThePageLines) {
    Magazine m;
    // Moving to row 4, above the page, gives the light back to the bar's line, while the row just
    // below the last line keeps the hovered one.
    m.enter_menu()
        .move_mouse(50, 11)
        .snapshot("over line 3")
        .move_mouse(50, 13)  // just below the last line: the highlight stays
        .snapshot("below")
        .move_mouse(50, 4)
        .snapshot("off the page")
        .move_mouse(40, 10)
        .type("\r");
    EXPECT_EQ(m.run(), std::nullopt);
    EXPECT_EQ(highlighted_rows(m.pc().snapshot_named("over line 3").cells), std::vector<int>{11});
    EXPECT_EQ(highlighted_rows(m.pc().snapshot_named("below").cells), std::vector<int>{11});
    EXPECT_EQ(highlighted_rows(m.pc().snapshot_named("off the page").cells), std::vector<int>{8});
    // Enter still runs the bar's line, not the hovered one.
    ASSERT_EQ(m.pc().commands().size(), 2u);
    EXPECT_EQ(trimmed(m.pc().commands()[1]), "VIEW NEWS1.TXT");
}

TEST(Mouse, AfterATopicChangeWithThePointerOnThePageOneLineIsLit) {
    // The pointer rests on the third line, the topic changes under it, then it moves on.
    const struct {
        const char* what;
        pc::Key change;
    } cases[] = {{"PgDn", key::pgdn}, {"Space", ' '}, {"PgUp", key::pgup}};
    for (const auto& c : cases) {
        auto doc = sample_document();
        doc.topics[2].line_count = 4;  // the third topic's page has lines too
        for (int i = 0; i < 4; ++i)
            set_line(doc.topics[2].selections[static_cast<std::size_t>(i)], "line");
        Magazine m(doc);
        m.enter_menu().move_mouse(50, 10).snapshot("hovering").press(c.change).snapshot("changed");
        m.pc().move_mouse(50, 9).snapshot("moved").move_mouse(50, 4).snapshot("off");
        EXPECT_EQ(m.run(), std::nullopt);
        EXPECT_EQ(highlighted_rows(m.pc().snapshot_named("hovering").cells), std::vector<int>{10})
            << c.what;
        // Which line is lit right after the change is left open; there must be exactly one, not
        // the old hovered line and the new bar together.
        const auto changed = highlighted_rows(m.pc().snapshot_named("changed").cells);
        EXPECT_EQ(changed.size(), 1u) << c.what;
        EXPECT_EQ(highlighted_rows(m.pc().snapshot_named("moved").cells), std::vector<int>{9})
            << c.what;
        EXPECT_EQ(highlighted_rows(m.pc().snapshot_named("off").cells), std::vector<int>{8})
            << c.what;
    }
}

TEST(Mouse, ThePointerShowsQAndQuestionMarkOverTheSpots) {
    Magazine m;
    m.enter_menu()
        .move_mouse(70, 23)
        .snapshot("quit spot")
        .move_mouse(35, 23)
        .snapshot("moved straight to help")
        .move_mouse(50, 21)
        .snapshot("left the spots")
        .move_mouse(36, 23)
        .snapshot("help spot");
    EXPECT_EQ(m.run(), std::nullopt);
    // shown holds the screen with the pointer drawn in, cells the one beneath it; a cell's index
    // is row * 80 + column.
    auto shown = [&](const char* name, int c, int r) {
        return m.pc().snapshot_named(name).shown[static_cast<std::size_t>(r * 80 + c)];
    };
    EXPECT_EQ(shown("quit spot", 70, 23), pc::make_cell('Q', 0x0F));
    // Going from one spot straight to the other keeps the Q; the question mark is expected when
    // the help spot is entered from outside both.
    EXPECT_EQ(shown("moved straight to help", 35, 23), pc::make_cell('Q', 0x0F));
    const pc::Cell under = m.pc().snapshot_named("left the spots").cells[21 * 80 + 50];
    // The masks clear the top bit and flip both three-bit colours, leaving the character alone:
    // attribute 0x07 becomes 0x70.
    EXPECT_EQ(shown("left the spots", 50, 21), static_cast<pc::Cell>((under & 0x7FFF) ^ 0x7700));
    EXPECT_EQ(shown("help spot", 36, 23), pc::make_cell('?', 0x0F));
}

TEST(Mouse, StaysInsideItsLimitsAndReachesRowTwentyThreeOnlyInTheMenu) {
    Magazine m;
    // Both corners ask for more than is allowed, and the pointer stops at (1, 1) and (78, 22). The
    // menu lets it down one row further, to the quit and help spots on row 23.
    m.pc().move_mouse(0, 0).snapshot("top left").move_mouse(79, 24).snapshot("intro corner");
    m.enter_menu().move_mouse(79, 24);
    EXPECT_EQ(m.run(), std::nullopt);
    auto pointer_at = [](const pc::Snapshot& s) {
        for (int r = 0; r < 25; ++r)
            for (int c = 0; c < 80; ++c)
                if (s.shown[static_cast<std::size_t>(r * 80 + c)] !=
                    s.cells[static_cast<std::size_t>(r * 80 + c)])
                    return std::pair{c, r};
        return std::pair{-1, -1};
    };
    EXPECT_EQ(pointer_at(m.pc().snapshot_named("top left")), (std::pair{1, 1}));
    EXPECT_EQ(pointer_at(m.pc().snapshot_named("intro corner")), (std::pair{78, 22}));
    EXPECT_EQ(m.pc().mouse().column(), 78);
    EXPECT_EQ(m.pc().mouse().row(), 23);
}

}  // namespace
}  // namespace zinevue_test
