// Moving through an article: every key, the wheel and clicks on the status line's keys.
#include <gtest/gtest.h>

#include <functional>

#include "reader_fixture.h"

namespace {

using reader_test::Reader;

// The column of a key's label on the status line the reader shows first.
int key_column(std::string_view label) {
    // Plays a short run of its own to learn where the label stands, so the click cases follow the
    // status line's layout. The script is queued before read, which runs the reader until the q.
    Reader r;
    r.pc.snapshot("shown").type("q");
    r.read("x");
    const std::string status = r.status("shown");
    // Columns count cells; the arrows are three bytes each in the text.
    const auto at = status.find(label);
    // UTF-8 continuation bytes have the top bits 10 and are skipped, so the three bytes of an
    // arrow add one column.
    int column = 0;
    for (std::size_t i = 0; i < at; ++i)
        if ((static_cast<unsigned char>(status[i]) & 0xC0) != 0x80) ++column;
    return column;
}

struct MoveCase {
    const char* what;
    // Queues its steps on a fresh reader; std::function lets lambdas that capture label columns
    // stand beside those that capture nothing.
    std::function<void(pc::ScriptedPC&)> script;
    std::string top_row;   // row 0 afterwards
    std::string position;  // as the status line says it
};

TEST(ReaderNavigation, KeysWheelAndClicksMoveThePage) {
    const int pgdn = key_column("PgDn"), end = key_column("End"), down = key_column("↓"),
              up = key_column("↑"), home = key_column("Home"), pgup = key_column("PgUp");
    const MoveCase cases[] = {
        {"Down", [](auto& p) { p.press(pc::key::down); }, "line 2", "line 2 of 100"},
        {"Down, Up",
         [](auto& p) {
             p.keys({pc::key::down, pc::key::up});
         },
         "line 1", "line 1 of 100"},
        {"Up at the top", [](auto& p) { p.press(pc::key::up); }, "line 1", "line 1 of 100"},
        {"PgDn", [](auto& p) { p.press(pc::key::pgdn); }, "line 25", "line 25 of 100"},
        {"Space", [](auto& p) { p.type(" "); }, "line 25", "line 25 of 100"},
        {"PgDn twice", [](auto& p) { p.press(pc::key::pgdn, 2); }, "line 49", "line 49 of 100"},
        {"PgDn past the end: the last page stays full", [](auto& p) { p.press(pc::key::pgdn, 5); },
         "line 77", "line 77 of 100  100%"},
        {"PgDn, PgUp",
         [](auto& p) {
             p.keys({pc::key::pgdn, pc::key::pgup});
         },
         "line 1", "line 1 of 100"},
        {"End", [](auto& p) { p.press(pc::key::end); }, "line 77", "line 77 of 100  100%"},
        {"End, Down",
         [](auto& p) {
             // Down does nothing on the last page, since moving on would leave a blank row at the
             // bottom.
             p.keys({pc::key::end, pc::key::down});
         },
         "line 77", "line 77 of 100"},
        {"End, Up",
         [](auto& p) {
             p.keys({pc::key::end, pc::key::up});
         },
         "line 76", "line 76 of 100"},
        {"End, Home",
         [](auto& p) {
             p.keys({pc::key::end, pc::key::home});
         },
         "line 1", "line 1 of 100"},
        {"the wheel down", [](auto& p) { p.wheel(10, 10, 1); }, "line 4", "line 4 of 100"},
        {"the wheel down twice, up once",
         [](auto& p) { p.wheel(10, 10, 1).idle(0.1).wheel(10, 10, 1).idle(0.1).wheel(10, 10, -1); },
         "line 4", "line 4 of 100"},
        {"the wheel up at the top", [](auto& p) { p.wheel(10, 10, -1); }, "line 1",
         "line 1 of 100"},
        {"a click on PgDn", [&](auto& p) { p.click(pgdn + 1, 24); }, "line 25", "line 25 of 100"},
        {"a click on End", [&](auto& p) { p.click(end, 24); }, "line 77", "line 77 of 100"},
        {"a click on Down", [&](auto& p) { p.click(down, 24); }, "line 2", "line 2 of 100"},
        {"clicks on End and Up", [&](auto& p) { p.click(end, 24).idle(0.1).click(up, 24); },
         "line 76", "line 76 of 100"},
        {"clicks on PgDn and PgUp",
         [&](auto& p) { p.click(pgdn, 24).idle(0.1).click(pgup + 3, 24); }, "line 1",
         "line 1 of 100"},
        {"clicks on End and Home", [&](auto& p) { p.click(end, 24).idle(0.1).click(home, 24); },
         "line 1", "line 1 of 100"},
        {"a click beside the keys does nothing",
         [&](auto& p) { p.click(pgdn - 1, 24).click(5, 10); }, "line 1", "line 1 of 100"},
        {"a held button is one click",
         [&](auto& p) { p.mouse_down(down, 24).idle(1).mouse_up(down, 24); }, "line 2",
         "line 2 of 100"},
    };
    for (const MoveCase& c : cases) {
        SCOPED_TRACE(c.what);
        Reader r;
        c.script(r.pc);
        // The short idle gives the reader time to act on the last click or wheel turn and redraw
        // before the snapshot.
        r.pc.idle(0.1).snapshot("after").type("q");
        EXPECT_EQ(r.read(reader_test::numbered_lines(100)), 0);
        EXPECT_EQ(r.row("after", 0), c.top_row);
        // Searched for as a part, because the status line also holds the title and the key labels.
        EXPECT_NE(r.status("after").find(c.position), std::string::npos) << r.status("after");
    }
}

TEST(ReaderNavigation, EscQAndAClickOnEscGoBack) {
    const int esc = key_column("Esc");
    const std::function<void(pc::ScriptedPC&)> ways[] = {
        [](auto& p) { p.press(pc::key::esc); },
        [](auto& p) { p.type("q"); },
        [](auto& p) { p.type("Q"); },
        [&](auto& p) { p.click(esc + 1, 24); },
    };
    for (const auto& way : ways) {
        Reader r;
        way(r.pc);
        r.pc.type("x");  // left unread: the reader ended before it
        EXPECT_EQ(r.read(reader_test::numbered_lines(100)), 0);
        // The x at least must remain, which shows that the reader stopped at the key or click and
        // read no further.
        EXPECT_GE(r.pc.steps_left(), 1u);
        // The screen is the terminal's again: cleared, the cursor shown, no pointer.
        EXPECT_EQ(r.pc.row(0), std::string(80, ' '));
        EXPECT_FALSE(r.pc.cursor().hidden());
        EXPECT_FALSE(r.pc.mouse().visible());
    }
}

TEST(ReaderNavigation, WrappedLinesScrollARowAtATimeAndCountAsOneLine) {
    // Line 2 takes three rows: 80, 80 and 40 columns.
    const std::string text =
        "first\n" + std::string(200, 'w') + "\nthird\n" + reader_test::numbered_lines(30);
    Reader r;
    // A snapshot after each Down gives four states from a single run.
    for (const char* snap : {"down 1", "down 2", "down 3", "down 4"})
        r.pc.press(pc::key::down).snapshot(snap);
    r.pc.type("q");
    EXPECT_EQ(r.read(text), 0);
    const struct {
        const char* snap;
        std::string top;
        const char* position;
    } expected[] = {{"down 1", std::string(80, 'w'), "line 2 of 33"},
                    {"down 2", std::string(80, 'w'), "line 2 of 33"},
                    {"down 3", std::string(40, 'w'), "line 2 of 33"},
                    {"down 4", "third", "line 3 of 33"}};
    for (const auto& e : expected) {
        EXPECT_EQ(r.row(e.snap, 0), e.top) << e.snap;
        EXPECT_NE(r.status(e.snap).find(e.position), std::string::npos) << r.status(e.snap);
    }
}

}  // namespace
