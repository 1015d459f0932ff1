// SAUCE, BIN and XBin: records and headers field by field, round trips, and broken files with
// the errors they give.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "art/art.h"
#include "art_test_support.h"

namespace {

using art::Byte;
using art::Bytes;
using art::make_cell;
using art::Problem;
using art_test::bytes;

// Checks the binary side of the art library: SAUCE records, bare BIN cells and XBin files, and how
// the common read and write entries combine them. Valid data is encoded and read back, while
// broken files are built by hand and must give an exact problem at an exact byte offset. The
// sample record made here serves the SAUCE tests and the tagged XBin round trip, each of which
// gets its own copy to change. The last tests cover what crosses formats: pictures whose own bytes
// look like a record, and formats chosen by file name.
art::Sauce sample_sauce() {
    art::Sauce s;
    s.title = "Dawn over the harbour";
    s.author = "m\x82lanie";  // code page 437: é
    s.group = "Tint";
    s.date = "19950412";
    s.font_name = "IBM VGA";
    s.comments = {"first line", "second line"};
    return s;
}

TEST(Sauce, RecordAndCommentsRoundTrip) {
    const Bytes content = bytes("\x1b[31mhello");
    art::Sauce sauce = sample_sauce();
    sauce.data_type = art::SauceDataType::character;
    sauce.file_type = 1;
    sauce.tinfo1 = 80;
    sauce.tinfo2 = 7;
    sauce.flags = art::sauce_flag_ice;
    Bytes file = content;
    // The content length is passed separately and ends up in the record; the local record's own
    // file_size is still unset here.
    const Bytes tail = art::encode_sauce(sauce, content.size());
    file.insert(file.end(), tail.begin(), tail.end());

    // Ctrl-Z, "COMNT" and two 64-byte lines, then the 128-byte record.
    ASSERT_EQ(tail.size(), 1 + 5 + 2 * 64 + 128u);
    EXPECT_EQ(tail[0], 0x1A);
    // The record is the last 128 bytes of the file, and the offsets below count from its start.
    // With 10 bytes of content and a 262-byte tail it begins at 144.
    const std::size_t record = file.size() - 128;
    EXPECT_EQ(std::string(file.begin() + record, file.begin() + record + 7), "SAUCE00");
    // The title field takes 35 bytes from offset 7. The sample title has 21, so 14 blanks follow
    // it.
    EXPECT_EQ(file[record + 7 + 35 - 1], ' ');     // title padded with blanks
    // Comparing the low byte is enough because the content has only 10 bytes.
    EXPECT_EQ(file[record + 90], content.size());  // file size, little-endian
    EXPECT_EQ(file[record + 94], 1);               // data type: character
    EXPECT_EQ(file[record + 96], 80);              // tinfo1: width
    EXPECT_EQ(file[record + 98], 7);               // tinfo2: lines
    EXPECT_EQ(file[record + 104], 2);              // comment count
    EXPECT_EQ(file[record + 105], 1);              // flags: iCE
    EXPECT_EQ(file[record + 106], 'I');            // font name
    // The font name field runs from offset 106 to 127, so this is its last byte and also the last
    // byte of the file.
    EXPECT_EQ(file[127 + record], 0);              // font name padded with zeros

    const art::SauceSplit split = art::split_sauce(file);
    ASSERT_TRUE(split.sauce.has_value());
    // The size known only to the encoder has to be filled in before the two records can be equal.
    sauce.file_size = static_cast<std::uint32_t>(content.size());
    EXPECT_EQ(*split.sauce, sauce);
    // The content ends before the Ctrl-Z: neither that byte nor the comment block may be left on
    // the picture.
    EXPECT_EQ(Bytes(split.content.begin(), split.content.end()), content);
    EXPECT_TRUE(split.warnings.empty());
    EXPECT_TRUE(split.sauce->ice());
    EXPECT_EQ(split.sauce->width(), 80);
    EXPECT_EQ(split.sauce->lines(), 7);
}

TEST(Sauce, FilesWithoutARecordOrWithABrokenOne) {
    // No record: the whole file is content, Ctrl-Z included.
    const Bytes short_file = bytes("SAUCE00 but far too short\x1a");
    // These 26 bytes cannot hold a 128-byte record, so the word at their start counts for nothing.
    const art::SauceSplit none = art::split_sauce(short_file);
    EXPECT_FALSE(none.sauce.has_value());
    EXPECT_EQ(none.content.size(), short_file.size());

    // A comment count the file does not hold: the record stays, the comments go, with a warning.
    art::Sauce sauce = sample_sauce();
    // With no comments the tail is only the Ctrl-Z and the record, 129 bytes.
    sauce.comments.clear();
    Bytes file = bytes("art");
    Bytes tail = art::encode_sauce(sauce, 3);
    // Offset 104 of the record is the comment count. Two hundred comments would need 5 + 200 * 64
    // = 12805 bytes ahead of the record, and this file has four.
    tail[tail.size() - 128 + 104] = 200;
    file.insert(file.end(), tail.begin(), tail.end());
    const art::SauceSplit broken = art::split_sauce(file);
    ASSERT_TRUE(broken.sauce.has_value());
    EXPECT_TRUE(broken.sauce->comments.empty());
    EXPECT_EQ(broken.sauce->title, sauce.title);
    ASSERT_EQ(broken.warnings.size(), 1u);
    EXPECT_EQ(broken.warnings[0].problem, Problem::comments_missing);
    // The Ctrl-Z is still cut off although the comments could not be found.
    EXPECT_EQ(Bytes(broken.content.begin(), broken.content.end()), bytes("art"));
}

TEST(Bin, WidthFromTheRecordOrTheOptions) {
    art::Canvas canvas = art_test::varied_canvas(40, 3, false);
    canvas.ice = true;
    const art::Encoded tagged = art::write_art(art::Format::bin, canvas, art::Sauce{}, {});
    // 240 bytes of cells, the Ctrl-Z and the record; an empty record brings no comment block.
    ASSERT_EQ(tagged.bytes.size(), 40 * 3 * 2 + 1 + 128u);
    // The byte at offset 95 holds half the width, 20 for 40 columns.
    EXPECT_EQ(tagged.bytes[40 * 3 * 2 + 1 + 95], 20);  // file type: width / 2

    // The options are left at their default, which means 80 columns for a bare file, so the
    // record's width must win.
    const auto read = art::read_art(art::Format::bin, tagged.bytes, {});
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read.value().canvas, canvas);  // width 40 and iCE from the record

    const auto untagged = art::write_art(art::Format::bin, canvas, std::nullopt, {});
    EXPECT_EQ(untagged.bytes.size(), 40 * 3 * 2u);
    const auto default_width = art::read_art(art::Format::bin, untagged.bytes, {});
    ASSERT_TRUE(default_width.ok());
    // Nothing in a bare file tells its width. At 80 columns the 120 cells make one and a half
    // rows, and column 40 of the second is the first cell filled in.
    EXPECT_EQ(default_width.value().canvas.width, 80);
    EXPECT_EQ(default_width.value().canvas.height, 2);  // 120 cells: a full row and a padded one
    EXPECT_EQ(default_width.value().canvas.at(40, 1), art::blank_cell);
    const auto given = art::read_art(art::Format::bin, untagged.bytes, {40});
    ASSERT_TRUE(given.ok());
    // Only the cells are compared, since the bare bytes have no place for the iCE flag.
    EXPECT_EQ(given.value().canvas.cells, canvas.cells);
}

TEST(Bin, ShortOddAndOversizedFiles) {
    // One byte is half a cell, so there is no picture at all, whereas an odd byte after a whole
    // cell only gives a warning.
    EXPECT_EQ(art::parse_bin(bytes("A"), 80).error().problem, Problem::no_cells);
    EXPECT_EQ(art::parse_bin(bytes("AB"), 0).error().problem, Problem::bad_size);

    // The literal is split because B is a hex digit and would be read as part of \x1f.
    const auto odd = art::parse_bin(bytes("A\x1f"
                                          "B"),
                                    80);
    ASSERT_TRUE(odd.ok());
    EXPECT_EQ(odd.value().canvas.at(0, 0), make_cell('A', 0x1F));
    ASSERT_EQ(odd.value().warnings.size(), 1u);
    // The place is the zero-based offset of the byte left over after the one whole cell. The
    // parentheses keep the macro from splitting the braces at their comma.
    EXPECT_EQ(odd.value().warnings[0], (art::Diagnostic{Problem::odd_byte, 2}));

    // Five rows more than the limit, at two bytes a cell; the surplus is cut with a warning and is
    // not an error.
    const Bytes tall((art::max_rows + 5) * 2 * 2, 'x');  // two columns a row
    const auto cut = art::parse_bin(tall, 2);
    ASSERT_TRUE(cut.ok());
    EXPECT_EQ(cut.value().canvas.height, art::max_rows);
    EXPECT_EQ(cut.value().warnings[0].problem, Problem::rows_cut);
}

TEST(Bin, ThroughAnsiAndBackIsIdentical) {
    // The canvas is 80 wide because neither file has a record, and both readers then assume 80
    // columns.
    const art::Canvas canvas = art_test::varied_canvas(80, 24, true);
    const Bytes bin = art::write_art(art::Format::bin, canvas, std::nullopt, {}).bytes;
    const auto as_bin = art::read_art(art::Format::bin, bin, {});
    ASSERT_TRUE(as_bin.ok());
    const Bytes ans =
        art::write_art(art::Format::ansi, as_bin.value().canvas, std::nullopt, {}).bytes;
    const auto as_ans = art::read_art(art::Format::ansi, ans, {});
    ASSERT_TRUE(as_ans.ok());
    // Comparing the final bytes with the first BIN file catches a loss in either direction of the
    // ANSI step.
    EXPECT_EQ(art::write_art(art::Format::bin, as_ans.value().canvas, std::nullopt, {}).bytes, bin);
}

// An XBin file by hand: header, then whatever follows.
Bytes xbin_file(int width, int height, Byte font_height, Byte flags, const Bytes& rest) {
    // The signature fills bytes 0 to 4, the width starts at 5, the height at 7, the font height is
    // at 9 and the flags at 10. What follows starts at offset 11, which the error places further
    // down are counted from.
    Bytes b = bytes("XBIN\x1a");
    // Width and height are stored low byte first; the cast keeps the low eight bits.
    b.push_back(static_cast<Byte>(width));
    b.push_back(static_cast<Byte>(width >> 8));
    b.push_back(static_cast<Byte>(height));
    b.push_back(static_cast<Byte>(height >> 8));
    b.push_back(font_height);
    b.push_back(flags);
    b.insert(b.end(), rest.begin(), rest.end());
    return b;
}

// The top two bits of a run's first byte choose its kind and the low six hold the length less one.
// So 0x41 is a character run of 2, 0x82 an attribute run of 3 and 0xC5 a run of 6 equal cells. The
// lengths 1 + 2 + 3 + 6 give exactly the 12 cells of the picture.
TEST(Xbin, DecodesEachKindOfRun) {
    // 6 x 2 cells: raw pair, char run, attribute run, both run across the row boundary.
    const Bytes runs = {0x00, 'a',  0x1F,             // 1 raw cell
                        0x41, 'b',  0x02, 0x03,       // 'b' twice, attributes 2 and 3
                        0x82, 0x4E, 'x',  'y',  'z',  // attribute 0x4E, three characters
                        0xC5, '-',  0x70};            // six of ('-', 0x70)
    const auto parsed = art::parse_xbin(xbin_file(6, 2, 16, art::xbin_compressed, runs));
    ASSERT_TRUE(parsed.ok()) << parsed.error().describe();
    const art::Canvas& c = parsed.value().canvas;
    const std::vector<art::Cell> expected = {
        make_cell('a', 0x1F), make_cell('b', 0x02), make_cell('b', 0x03), make_cell('x', 0x4E),
        make_cell('y', 0x4E), make_cell('z', 0x4E), make_cell('-', 0x70), make_cell('-', 0x70),
        make_cell('-', 0x70), make_cell('-', 0x70), make_cell('-', 0x70), make_cell('-', 0x70)};
    EXPECT_EQ(c.cells, expected);
    EXPECT_FALSE(c.ice);
}

TEST(Xbin, CompressedAndRawGiveTheSameCells) {
    art::Canvas canvas = art_test::varied_canvas(100, 9, false);
    // Runs of every kind, some longer than one run can hold.
    for (int col = 0; col < 100; ++col) {
        // Row 1 repeats whole cells, row 2 varies only the character and row 3 only the attribute.
        // Six length bits allow at most 64 cells, so each row of 100 needs more than one run.
        canvas.at(col, 1) = make_cell('=', 0x1E);
        canvas.at(col, 2) = make_cell(static_cast<Byte>(col), 0x2F);
        canvas.at(col, 3) = make_cell(0xDB, static_cast<Byte>(col));
    }
    canvas.ice = true;
    // The palette is optional and must be given a value before the loop may write through it.
    canvas.palette = art::Palette{};
    // Each byte gets a different value, so a shifted or swapped entry would show.
    for (std::size_t i = 0; i < canvas.palette->size(); ++i) (*canvas.palette)[i] = Byte(i);
    canvas.font = art::Font{8, Bytes(256 * 8, 0x55)};

    const Bytes packed = art::encode_xbin(canvas, {true});
    const Bytes raw = art::encode_xbin(canvas, {false});
    // Shows that packing took place; otherwise both round trips could be testing the same raw
    // form.
    EXPECT_LT(packed.size(), raw.size());
    const auto from_packed = art::parse_xbin(packed);
    const auto from_raw = art::parse_xbin(raw);
    ASSERT_TRUE(from_packed.ok()) << from_packed.error().describe();
    ASSERT_TRUE(from_raw.ok()) << from_raw.error().describe();
    EXPECT_EQ(from_packed.value().canvas, canvas);
    EXPECT_EQ(from_raw.value().canvas, canvas);

    // And with a SAUCE record after it, through the one entry.
    const auto tagged = art::write_art(art::Format::xbin, canvas, sample_sauce(), {});
    const auto read = art::read_art(art::Format::xbin, tagged.bytes, {});
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read.value().canvas, canvas);
    // The sample record sets neither type nor size, so these values must have been filled in from
    // the canvas when it was written.
    EXPECT_EQ(read.value().sauce->data_type, art::SauceDataType::xbin);
    EXPECT_EQ(read.value().sauce->width(), 100);
    EXPECT_EQ(read.value().sauce->lines(), 9);
}

TEST(Xbin, FontHeightZeroIsSixteen) {
    // The font is 256 glyphs of 16 bytes, 4096 in all, and the single cell lies right after it.
    // Taking the height as anything but 16 would read that cell from the wrong place.
    const Bytes font(256 * 16, 0x81);
    Bytes rest = font;
    rest.push_back('A');
    rest.push_back(0x07);
    const auto parsed = art::parse_xbin(xbin_file(1, 1, 0, art::xbin_font, rest));
    ASSERT_TRUE(parsed.ok()) << parsed.error().describe();
    EXPECT_EQ(parsed.value().canvas.font->height, 16);
    EXPECT_EQ(parsed.value().canvas.at(0, 0), make_cell('A', 0x07));
}

TEST(Xbin, BrokenFilesGiveErrorsWithTheirPlace) {
    const Byte packed = art::xbin_compressed;
    struct Case {
        std::string name;
        Bytes file;
        art::Diagnostic error;
    };
    // A complete 11-byte header, from which the first case keeps 7 bytes.
    const Bytes full_header = xbin_file(2, 1, 16, 0, {});
    Bytes misspelt = xbin_file(2, 1, 16, 0, bytes("a\x07b\x07"));
    // Index 3 is the N of the signature.
    misspelt[3] = 'M';
    // A bad field is reported at its own offset, cut data where the file ends: 11 + 47 = 58 for a
    // palette one byte short, 11 + 2047 = 2058 for the font. Run byte 0x01 promises two raw cells,
    // four bytes, but three follow, so the place is 15. Run byte 0xC2 means three cells in a
    // picture of two and is reported at the run itself, 11.
    const std::vector<Case> cases = {
        {"header cut",
         Bytes(full_header.begin(), full_header.begin() + 7),
         {Problem::cut_header, 7}},
        {"wrong signature", misspelt, {Problem::bad_signature, 0}},
        {"width zero", xbin_file(0, 1, 16, 0, {}), {Problem::bad_size, 5}},
        {"width past the limit",
         xbin_file(art::max_width + 1, 1, 16, 0, {}),
         {Problem::bad_size, 5}},
        {"height zero", xbin_file(2, 0, 16, 0, {}), {Problem::bad_size, 7}},
        {"font too tall", xbin_file(2, 1, 33, art::xbin_font, {}), {Problem::bad_size, 9}},
        {"palette cut",
         xbin_file(2, 1, 16, art::xbin_palette, Bytes(47, 1)),
         {Problem::cut_palette, 58}},
        {"font cut", xbin_file(2, 1, 8, art::xbin_font, Bytes(2047, 1)), {Problem::cut_font, 2058}},
        {"raw cells cut", xbin_file(2, 1, 16, 0, bytes("abc")), {Problem::cut_image, 14}},
        {"compressed data ends",
         xbin_file(2, 1, 16, packed, {0x00, 'a', 7}),
         {Problem::cut_image, 14}},
        {"run cut short",
         xbin_file(2, 1, 16, packed, {0x01, 'a', 7, 'b'}),
         {Problem::cut_image, 15}},
        {"run past the picture",
         xbin_file(2, 1, 16, packed, {0xC2, 'a', 7}),
         {Problem::run_past_image, 11}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto parsed = art::parse_xbin(c.file);
        // A file that parsed has no error to look at, so the test must stop here in that case.
        ASSERT_FALSE(parsed.ok());
        EXPECT_EQ(parsed.error(), c.error) << parsed.error().describe();
        EXPECT_FALSE(parsed.error().describe().empty());
    }
}

TEST(WriteArt, CellsThatSpellSauceNearTheEndAreNotTakenForARecord) {
    // Each picture is laid out so that, written bare, the bytes 128 from the end spell "SAUCE00".
    auto spelled = [](int width, int column, bool pairs) {
        art::Canvas canvas(width, 1);
        const std::string word = "SAUCE00";
        for (std::size_t i = 0; i < word.size(); ++i) {
            if (!pairs) {
                // One attribute throughout keeps the ANSI writer from putting a colour change
                // between the letters.
                canvas.at(column + static_cast<int>(i), 0) = make_cell(Byte(word[i]), 0x07);
            } else if (i % 2 == 0) {
                // BIN and XBin store character and attribute side by side, so two letters share a
                // cell: SA, UC, E0, and a last 0 with attribute 7. Odd letters are skipped because
                // the cell before already holds them.
                const Byte next = i + 1 < word.size() ? Byte(word[i + 1]) : Byte{0x07};
                canvas.at(column + static_cast<int>(i / 2), 0) = make_cell(Byte(word[i]), next);
            }
        }
        return canvas;
    };
    struct Case {
        art::Format format;
        art::Canvas canvas;
        art::WriteOptions options;
    };
    // In text, 200 - 72 = 128 characters run from the S to the end. In the paired formats (80 -
    // 16) * 2 gives the same 128 bytes, which holds for XBin only while its cells are stored as
    // plain pairs.
    const std::vector<Case> cases = {
        {art::Format::ansi, spelled(200, 80, false), {}},
        {art::Format::text, spelled(200, 72, false), {}},
        {art::Format::bin, spelled(80, 16, true), {}},
        {art::Format::xbin, spelled(80, 16, true), {false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(art::format_name(c.format)));
        const Bytes written = art::write_art(c.format, c.canvas, std::nullopt, c.options).bytes;
        // The width is passed in because a bare file may not tell it.
        const auto read = art::read_art(c.format, written, {c.canvas.width});
        ASSERT_TRUE(read.ok()) << read.error().describe();
        // Had the word been taken for a record, the end of the picture would have been cut off as
        // its tail.
        EXPECT_EQ(read.value().canvas.cells, c.canvas.cells);
    }
}

TEST(ReadArt, FormatsByNameAndAnsiLinesFromTheRecord) {
    EXPECT_EQ(art::format_from_name("DAWN.ANS"), art::Format::ansi);
    // The extension is compared without regard to case, and a dot in the directory name must not
    // count.
    EXPECT_EQ(art::format_from_name("dir.x/Dawn.Xb"), art::Format::xbin);
    EXPECT_EQ(art::format_from_name("a.bin"), art::Format::bin);
    EXPECT_EQ(art::format_from_name("readme.TXT"), art::Format::text);
    EXPECT_EQ(art::format_from_name("BACKG.MNN"), std::nullopt);
    // The only dot belongs to the directory, so the file itself has no extension.
    EXPECT_EQ(art::format_from_name("x.ans/noext"), std::nullopt);

    // A record of 25 lines keeps blank rows the picture's bytes do not reach, and its iCE flag.
    art::Canvas canvas(80, 25);
    // Attribute 0xCE has bit 7 set, which reads as a bright background only with iCE on.
    canvas.at(3, 0) = make_cell('*', 0xCE);
    canvas.ice = true;
    const auto ans = art::write_art(art::Format::ansi, canvas, art::Sauce{}, {true, true});
    const auto read = art::read_art(art::Format::ansi, ans.bytes, {});
    ASSERT_TRUE(read.ok());
    // The one drawn cell is in row 0, so the other 24 rows can come only from the record's line
    // count.
    EXPECT_EQ(read.value().canvas.height, 25);
    EXPECT_TRUE(read.value().canvas.ice);
    EXPECT_EQ(read.value().canvas.at(3, 0), make_cell('*', 0xCE));
}

}  // namespace
