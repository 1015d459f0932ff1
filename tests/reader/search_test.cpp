// Searching: the prompt, matches in either case, the next match, going on from the top, matches
// that wrap with their line, and what the status line says.
#include <gtest/gtest.h>

#include "reader_fixture.h"
#include "text_document.h"

namespace {

using reader_test::Reader;

constexpr std::uint8_t highlight = 0x1E;

// Where a snapshot highlights cells: the row of the first, and the highlighted text.
struct Highlight {
    int row = -1;
    std::string text;
    bool operator==(const Highlight&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Highlight& h) {
    return out << "row " << h.row << " '" << h.text << "'";
}
Highlight highlighted(const Reader& r, const std::string& snap) {
    const auto& cells = r.pc.snapshot_named(snap).cells;
    Highlight h;
    for (int row = 0; row < zineread::page_rows; ++row)
        for (int column = 0; column < pc::screen_columns; ++column)
            if (pc::attr_at(cells, column, row) == highlight) {
                if (h.row < 0) h.row = row;
                h.text += static_cast<char>(pc::char_at(cells, column, row));
            }
    return h;
}

// 100 numbered lines; "Needle" on lines 10 and 60, "needle" on line 90.
std::string haystack() {
    std::string text;
    for (int i = 1; i <= 100; ++i) {
        text += "line " + std::to_string(i);
        if (i == 10 || i == 60) text += " Needle";
        if (i == 90) text += " and a needle";
        text += "\r\n";
    }
    return text;
}

TEST(ReaderSearch, FindsInEitherCaseAndGoesOnToTheNextMatch) {
    Reader r;
    r.pc.type("/needle\r").snapshot("first");
    r.pc.type("n").snapshot("second");
    r.pc.press(pc::key::f3).snapshot("third");
    r.pc.type("n").snapshot("wrapped");
    r.pc.press(pc::key::down).snapshot("scrolled").type("q");
    EXPECT_EQ(r.read(haystack()), 0);

    // On the page: the page stays, the match is highlighted.
    EXPECT_EQ(r.row("first", 0), "line 1");
    EXPECT_EQ(highlighted(r, "first"), (Highlight{9, "Needle"}));
    // Off the page: the page moves to it.
    EXPECT_EQ(r.row("second", 0), "line 60 Needle");
    EXPECT_EQ(highlighted(r, "second"), (Highlight{0, "Needle"}));
    EXPECT_EQ(r.row("third", 0), "line 77");  // the last page, which holds line 90
    EXPECT_EQ(highlighted(r, "third"), (Highlight{13, "needle"}));
    EXPECT_EQ(r.status("third").find("Wrapped"), std::string::npos);
    // Past the last match: on from the top, and the status line says so.
    EXPECT_EQ(r.row("wrapped", 0), "line 10 Needle");
    EXPECT_EQ(highlighted(r, "wrapped"), (Highlight{0, "Needle"}));
    EXPECT_EQ(r.status("wrapped").substr(0, 15), " Search wrapped");
    // The highlight stays with its text; the message goes with the next key.
    EXPECT_EQ(highlighted(r, "scrolled"), (Highlight{-1, ""}));
    EXPECT_EQ(r.status("scrolled").substr(0, 12), " ARTICLE.TXT");
}

TEST(ReaderSearch, TheOnlyMatchIsFoundAgainFromTheTop) {
    Reader r;
    r.pc.type("/LINE 42\r").snapshot("found").type("n").snapshot("again").type("q");
    EXPECT_EQ(r.read(haystack()), 0);
    EXPECT_EQ(highlighted(r, "found"), (Highlight{0, "line 42"}));
    EXPECT_EQ(highlighted(r, "again"), (Highlight{0, "line 42"}));
    EXPECT_EQ(r.status("again").substr(0, 15), " Search wrapped");
}

TEST(ReaderSearch, AccentedCapitalsFindSmallLettersAndMatchesWrapWithTheirLine) {
    // "É" (0x90) finds "é" (0x82); a match that begins on one row ends on the next.
    const std::string text = "Caf\x82 \x90T\x90\r\n" + std::string(77, '.') + "wrapped\r\n";
    Reader r;
    r.pc.type("/\x90t\x82\r").snapshot("accent");
    r.pc.type("/WRAP\r").snapshot("wrap").type("q");
    EXPECT_EQ(r.read(text), 0);
    EXPECT_EQ(highlighted(r, "accent"), (Highlight{0, "\x90T\x90"}));
    EXPECT_EQ(highlighted(r, "wrap"), (Highlight{1, "wrap"}));
    const auto& cells = r.pc.snapshot_named("wrap").cells;
    EXPECT_EQ(pc::attr_at(cells, 77, 1), highlight);
    EXPECT_EQ(pc::attr_at(cells, 0, 2), highlight);
    EXPECT_EQ(pc::attr_at(cells, 1, 2), zineread::text_attr);
}

TEST(ReaderSearch, ThePromptEditsCancelsAndRemembers) {
    Reader r;
    r.pc.press(pc::key::f3).snapshot("f3 asks first").type("lime").snapshot("typing");
    r.pc.press(pc::key::backspace, 2).type("ne 3").press(pc::key::esc).snapshot("cancelled");
    r.pc.type("/line 5\r").snapshot("line 5");
    r.pc.press(pc::key::pgdn).type("/\r").snapshot("empty prompt: the last text again");
    r.pc.type("/xyzzy\r").snapshot("not found");
    r.pc.type("q");
    EXPECT_EQ(r.read(haystack()), 0);

    EXPECT_EQ(r.status("f3 asks first").substr(0, 5), "Find:");
    EXPECT_EQ(r.status("typing").substr(0, 10), "Find: lime");
    const auto& typing = r.pc.snapshot_named("typing");
    EXPECT_FALSE(typing.cursor.hidden());
    EXPECT_EQ(typing.cursor.column, 10);
    EXPECT_EQ(typing.cursor.row, 24);

    EXPECT_EQ(highlighted(r, "cancelled"), (Highlight{-1, ""}));
    EXPECT_EQ(r.status("cancelled").substr(0, 12), " ARTICLE.TXT");
    EXPECT_TRUE(r.pc.snapshot_named("cancelled").cursor.hidden());

    EXPECT_EQ(highlighted(r, "line 5"), (Highlight{4, "line 5"}));
    // From the top of the second page (line 25) the next "line 5" is line 50.
    EXPECT_EQ(r.row("empty prompt: the last text again", 0), "line 50");
    EXPECT_EQ(highlighted(r, "empty prompt: the last text again"), (Highlight{0, "line 5"}));

    EXPECT_EQ(r.status("not found").substr(0, 19), " Not found: xyzzy  ");
    EXPECT_EQ(r.row("not found", 0), "line 50");
    EXPECT_EQ(highlighted(r, "not found"), (Highlight{-1, ""}));
}

}  // namespace
