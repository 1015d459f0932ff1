// Text articles as the reader shows them: code page 437 bytes as their glyphs, UTF-8 as the
// nearest glyphs, line ends, tabs, Ctrl-Z, long lines, SAUCE records and the status line.
#include <gtest/gtest.h>

#include "art/sauce.h"
#include "reader_fixture.h"
#include "text_document.h"

namespace {

using reader_test::Reader;

// One article and what its page should look like. Rows past the end of the list go unchecked, so a
// case that ends in "" is demanding a blank row there.
struct TextCase {
    const char* what;
    std::string bytes;
    // Compared after trailing blanks are cut, so an expected row must not end in a space.
    std::vector<std::string> rows;  // the first rows shown
};

TEST(ReaderText, ShowsEachKindOfTextAsItsGlyphs) {
    // Parentheses matter here: braces would build the two characters 80 and 'x' instead of eighty
    // x's.
    const std::string x80(80, 'x');
    // Widths are chosen at the edges: after 12345678 the tab starts at column 8 and runs to 16,
    // while after 77 dashes it runs to 80 and pushes z down a row. With 78 dots, a three-glyph
    // ellipsis would need 81 columns, so it moves down whole. Some literals are split because a
    // hex escape would swallow a following "e" as another digit.
    const TextCase cases[] = {
        {"code page 437: frames, shades, accents",
         "\xC9\xCD\xCD\xBB\r\n\xBA\xB0\xB1\xB2\xDB\xBA\r\n\xC8\xCD\xCD\xBC\r\nCaf\x82 na\x8Bve "
         "\x9C 5\xF8",
         {"╔══╗", "║░▒▓█║", "╚══╝", "Café naïve £ 5°"}},
        {"control codes are glyphs too", "\x01 \x03 \x10\x11 \x7F\n", {"☺ ♥ ►◄ ⌂"}},
        {"LF, CR LF and a lone CR end lines",
         "one\ntwo\r\nthree\rfour",
         {"one", "two", "three", "four"}},
        {"an empty line stays", "a\n\nb\n", {"a", "", "b", ""}},
        {"tabs stop every 8 columns",
         "a\tb\tc\n\tx\n1234567\t8\n12345678\t9",
         {"a       b       c", "        x", "1234567 8", "12345678        9"}},
        {"a Ctrl-Z ends the text", "shown\r\n\x1Ahidden\r\n", {"shown", ""}},
        {"a long line wraps",
         std::string(80, 'a') + "bc\nnext",
         {std::string(80, 'a'), "bc", "next"}},
        {"a line of exactly 80 leaves no empty row", x80 + "\nafter", {x80, "after"}},
        {"a tab near the end fills the row",
         std::string(77, '-') + "\tz",
         {std::string(77, '-'), "z"}},
        {"UTF-8: the nearest glyphs",
         "Caf\xC3\xA9 \xE2\x80\x94 \xE2\x80\x9Cquoted\xE2\x80\x9D na\xC3\xAFve "
         "\xC3\x85ngstr\xC3\xB6m "
         "\xC5\x93uvre \xC2\xBD \xE2\x98\xBA \xC3\xA3 \xC4\x8D \xE2\x80\xA6\n",
         {"Café - \"quoted\" naïve Ångström oeuvre ½ ☺ a c ..."}},
        {"UTF-8: no glyph fits", "\xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80!\n", {"?? ?!"}},
        {"UTF-8: marks that take no room",
         "\xEF\xBB\xBF"
         "e\xCC\x81t\xE2\x80\x8B"
         "e\n",
         {"ete"}},
        {"UTF-8: a look-alike of three glyphs is not split by the wrap",
         std::string(78, '.') + "\xE2\x80\xA6\n",
         {std::string(78, '.'), "..."}},
        {"bytes that are not UTF-8 are code page 437", "\xC3( \x82t\xE9\n", {"├( étΘ"}},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.what);
        Reader r;
        // The keys are queued before the program starts; the q gives it a way to end with status 0
        // instead of running out of script.
        r.pc.snapshot("shown").type("q");
        EXPECT_EQ(r.read(c.bytes), 0);
        for (std::size_t i = 0; i < c.rows.size(); ++i)
            EXPECT_EQ(r.row("shown", static_cast<int>(i)), c.rows[i]) << "row " << i;
    }
}

TEST(ReaderText, TheStatusLineNamesTheArticleAndTellsWhereThePageIs) {
    Reader r;
    r.pc.snapshot("top").press(pc::key::pgdn).snapshot("second page").type("q");
    EXPECT_EQ(r.read(reader_test::numbered_lines(60), "WELCOME.TXT"), 0);
    EXPECT_EQ(r.status("top"),
              " WELCOME.TXT                line 1 of 60  38%  ↑ ↓ PgUp PgDn Home End /Find Esc");
    EXPECT_EQ(r.status("second page"),
              " WELCOME.TXT               line 25 of 60  79%  ↑ ↓ PgUp PgDn Home End /Find Esc");
    const auto& screen = r.pc.snapshot_named("top").cells;
    EXPECT_EQ(pc::attr_at(screen, 0, 24), zineread::colour_status.text);
    // Column 77 lies inside "Esc", among the key names at the right end.
    EXPECT_EQ(pc::attr_at(screen, 77, 24), zineread::colour_status.keys);
    EXPECT_EQ(pc::attr_at(screen, 0, 0), zineread::text_attr);
}

TEST(ReaderText, ASauceRecordIsHiddenAndItsTitleAndAuthorShown) {
    art::Sauce sauce;
    sauce.title = "The Keeper";
    sauce.author = "M. Quill";
    sauce.data_type = art::SauceDataType::character;
    sauce.comments = {"a comment that must not show"};
    std::string text = "The keeper climbed the stairs.\r\n";
    // Encoded before anything is appended, so the size passed is that of the article text alone.
    const auto record = art::encode_sauce(sauce, text.size());
    text.append(record.begin(), record.end());

    Reader r;
    r.pc.snapshot("shown").type("q");
    EXPECT_EQ(r.read(text, "KEEPER.TXT"), 0);
    EXPECT_EQ(r.row("shown", 0), "The keeper climbed the stairs.");
    // Any byte of the comment or record taken for text would show up on these rows.
    for (int row = 1; row < 24; ++row) EXPECT_EQ(r.row("shown", row), "") << row;
    EXPECT_EQ(r.status("shown"),
              " The Keeper by M. Quill     line 1 of 1  100%  ↑ ↓ PgUp PgDn Home End /Find Esc");
}

// With no lines to move through, paging and scrolling must leave both the page and the status line
// unchanged.
TEST(ReaderText, AnEmptyArticleSaysSo) {
    Reader r;
    r.pc.snapshot("shown")
        .press(pc::key::pgdn)
        .press(pc::key::end)
        .press(pc::key::down)
        .snapshot("after keys")
        .type("q");
    EXPECT_EQ(r.read(""), 0);
    for (const char* snap : {"shown", "after keys"}) {
        for (int row = 0; row < 24; ++row) EXPECT_EQ(r.row(snap, row), "") << snap << row;
        EXPECT_EQ(
            r.status(snap),
            " ARTICLE.TXT                            empty  ↑ ↓ PgUp PgDn Home End /Find Esc");
    }
}

}  // namespace
