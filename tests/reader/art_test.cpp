// Pictures: ANSI art, BIN and XBin go through the art library and keep their colours; a SAUCE
// record names them.
#include "art/art.h"

#include <gtest/gtest.h>

#include "reader_fixture.h"

namespace {

using reader_test::Reader;

// A small picture: a title in yellow on blue, a frame in white on red, a blinking line.
art::Canvas picture(int width = 80) {
    art::Canvas c(width, 3);
    const std::string title = "PAPER LANTERN";
    for (std::size_t i = 0; i < title.size(); ++i)
        c.at(static_cast<int>(i) + 2, 0) = art::make_cell(static_cast<art::Byte>(title[i]), 0x1E);
    for (int x = 0; x < width; ++x) c.at(x, 1) = art::make_cell(0xCD, 0x4F);
    c.at(width - 1, 2) = art::make_cell('*', 0x8A);
    return c;
}

struct ArtCase {
    const char* what;
    const char* name;
    art::Format format;
    bool with_sauce;
};

TEST(ReaderArt, PicturesShowTheirCellsAndColours) {
    const ArtCase cases[] = {
        {"ANSI art with a SAUCE record", "TITLE.ANS", art::Format::ansi, true},
        {"ANSI art named only by its sequences", "TITLE.TXT", art::Format::ansi, false},
        {"BIN by its name", "TITLE.BIN", art::Format::bin, false},
        {"BIN by its record, under any name", "TITLE.DAT", art::Format::bin, true},
        {"XBin by its header", "TITLE.PIC", art::Format::xbin, false},
    };
    for (const ArtCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::optional<art::Sauce> sauce;
        if (c.with_sauce) {
            sauce = art::Sauce{};
            sauce->title = "Paper Lantern";
            sauce->author = "Ink";
        }
        const art::Encoded encoded = art::write_art(c.format, picture(), sauce, {});
        Reader r;
        r.pc.snapshot("shown").type("q");
        EXPECT_EQ(r.read(std::string(encoded.bytes.begin(), encoded.bytes.end()), c.name), 0);
        const auto& cells = r.pc.snapshot_named("shown").cells;
        EXPECT_EQ(r.row("shown", 0), "  PAPER LANTERN");
        EXPECT_EQ(pc::attr_at(cells, 2, 0), 0x1E);
        for (int x = 0; x < 80; ++x) {
            EXPECT_EQ(pc::char_at(cells, x, 1), 0xCD) << x;
            EXPECT_EQ(pc::attr_at(cells, x, 1), 0x4F) << x;
        }
        EXPECT_EQ(pc::char_at(cells, 79, 2), '*');
        EXPECT_EQ(pc::attr_at(cells, 79, 2), 0x8A);
        EXPECT_EQ(r.row("shown", 3), "");
        const std::string title =
            c.with_sauce ? " Paper Lantern by Ink" : std::string(" ") + c.name;
        EXPECT_EQ(r.status("shown").substr(0, title.size()), title);
        EXPECT_NE(r.status("shown").find("line 1 of 3  100%"), std::string::npos)
            << r.status("shown");
    }
}

TEST(ReaderArt, ASauceRecordThatSaysIceTurnsBlinkIntoBrightBackgrounds) {
    for (const bool ice : {true, false}) {
        art::Canvas canvas = picture();
        canvas.ice = ice;  // the writer sets the record's flag from the picture
        const art::Encoded encoded = art::write_art(art::Format::ansi, canvas, art::Sauce{}, {});
        Reader r;
        r.pc.snapshot("shown").type("q");
        EXPECT_EQ(r.read(std::string(encoded.bytes.begin(), encoded.bytes.end()), "ICE.ANS"), 0);
        const auto& shown = r.pc.snapshot_named("shown");
        EXPECT_EQ(shown.blink, !ice) << ice;
        EXPECT_EQ(pc::attr_at(shown.cells, 79, 2), 0x8A);
        // Going back leaves the display blinking again, as the menu expects it.
        EXPECT_TRUE(r.pc.blink());
    }
}

TEST(ReaderArt, APictureWiderThanThePageWrapsItsRows) {
    // A BIN's record gives its width: 100 columns, so each row takes a row of 80 and one of 20.
    const art::Encoded encoded = art::write_art(art::Format::bin, picture(100), art::Sauce{}, {});
    Reader r;
    r.pc.snapshot("shown").type("q");
    EXPECT_EQ(r.read(std::string(encoded.bytes.begin(), encoded.bytes.end()), "WIDE.BIN"), 0);
    const auto& cells = r.pc.snapshot_named("shown").cells;
    EXPECT_EQ(r.row("shown", 0), "  PAPER LANTERN");
    EXPECT_EQ(r.row("shown", 1), "");
    for (int row : {2, 3}) {
        const int width = row == 2 ? 80 : 20;
        for (int x = 0; x < 80; ++x)
            EXPECT_EQ(pc::attr_at(cells, x, row), x < width ? 0x4F : 0x07) << x << "," << row;
    }
    EXPECT_EQ(pc::char_at(cells, 19, 5), '*');
    EXPECT_EQ(r.row("shown", 6), "");
    EXPECT_NE(r.status("shown").find("line 1 of 3  100%"), std::string::npos) << r.status("shown");
}

}  // namespace
