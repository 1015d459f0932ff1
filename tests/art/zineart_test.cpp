// zineart on the real command line: conversions with their files and messages, SAUCE fields,
// backgrounds, errors that leave the output alone, screen shots of a magazine, and pictures
// that libansilove draws the same from an ANSI file and from the BIN zineart makes of it.
#include <ansilove.h>
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "art/art.h"
#include "art/background.h"
#include "art_test_support.h"
#include "menucore/document_file.h"
#include "pc/scripted_pc.h"

namespace {

namespace fs = std::filesystem;
using art::Bytes;
using art::make_cell;
using art_test::bytes;

// What one run of the program left behind. `status` is the exit code, or -1 when the shell did not
// exit normally; `out` and `err` hold the complete text of both streams.
struct Ran {
    int status;
    std::string out, err;
};

// A file that cannot be opened reads as an empty string, with no error raised, so a test that
// needs the file to exist has to check its size or contents.
std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

Bytes read_bytes(const fs::path& p) {
    const std::string s = slurp(p);
    return Bytes(s.begin(), s.end());
}

// An existing file is replaced. The stream closes when the function returns, so the bytes are on
// hand before zineart is started on them.
void write_bytes(const fs::path& p, const Bytes& b) {
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// Runs zineart with these arguments in `dir`.
Ran zineart(const fs::path& dir, const std::string& arguments) {
    // The captures sit beside the test's own files, so they are deleted again below; the test that
    // lists the directory after its cases relies on that.
    const fs::path out = dir / ".stdout", err = dir / ".stderr";
    // After the `cd`, tests can name files relative to `dir`. `arguments` goes to the shell
    // unquoted on purpose: the shell splits it and strips quotes, as in `--title 'Dawn'`. The two
    // paths stand in single quotes and so must not contain one themselves.
    const std::string command = "cd '" + dir.string() + "' && '" ZINEART_PATH "' " + arguments +
                                " >'" + out.string() + "' 2>'" + err.string() + "'";
    // std::system returns a wait status, not an exit code, so it has to be unpacked before a test
    // can compare it with 0, 1 or 2.
    const int raw = std::system(command.c_str());
    Ran ran{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, slurp(out), slurp(err)};
    fs::remove(out);
    fs::remove(err);
    return ran;
}

// A small piece of ANSI art that leans on the console rules: colours in both orders, bold and
// blink, a full row that wraps without CR LF, cursor moves, save and restore, clearing a line.
std::string sample_ansi() {
    std::string a = "\x1b[0m\x1b[1;37;44m Dawn \x1b[0;33m over \x1b[5;31;46mthe\x1b[0m harbour\r\n";
    a += "\x1b[32m";
    // Exactly 80 characters, cycling through 0xB0, 0xB1 and 0xB2, fill row 2. No CR LF follows, so
    // "wrapped" lands on row 3 only if the reader wraps by itself.
    for (int i = 0; i < 80; ++i) a += static_cast<char>(0xB0 + i % 3);  // a full row
    // The cursor is saved right after "wrapped", moves to row 5, column 20 for " moved ", then
    // returns, so " back" continues row 3.
    a += "\x1b[1;35mwrapped\x1b[s\x1b[5;20H\x1b[41m moved \x1b[u\x1b[0m back";
    // The jump to row 6 fixes the height of the picture: the tests count on 6 rows.
    a += "\x1b[4;1H\xdb\xdb\xdb\x1b[2Cgap\x1b[6;70H\x1b[1;36mend\x1b[K";
    return a;
}

// Pixels are three bytes each, row after row without padding. A width of 0 means that decoding
// failed.
struct Image {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;
};

// Decoding to plain RGB lets two PNG files be compared by their pixels, whatever palette or
// compression each one uses.
Image decode_png(const std::vector<std::uint8_t>& png) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    Image out;
    if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) return out;
    // The format must be set before PNG_IMAGE_SIZE is used, because the size depends on it: a
    // 640x96 picture takes 640 * 96 * 3 = 184320 bytes as RGB.
    image.format = PNG_FORMAT_RGB;
    out.width = static_cast<int>(image.width);
    out.height = static_cast<int>(image.height);
    out.rgb.resize(PNG_IMAGE_SIZE(image));
    // A failure halfway could leave partly filled pixels with a valid size, so the result is reset
    // to the empty image.
    if (!png_image_finish_read(&image, nullptr, out.rgb.data(), 0, nullptr)) out = Image{};
    return out;
}

// What libansilove draws of a file, read as ANSI or as BIN.
Image ansilove_render(const fs::path& file, bool as_ansi, bool ice) {
    ansilove_ctx ctx{};
    ansilove_options options{};
    // These checks are EXPECT because ASSERT cannot be used in a function that returns a value. A
    // failure is recorded and the function carries on.
    EXPECT_EQ(ansilove_init(&ctx, &options), 0);
    EXPECT_EQ(ansilove_loadfile(&ctx, file.c_str()), 0) << file;
    options.font = ANSILOVE_FONT_CP437;
    // Glyphs 8 pixels wide, with the 80 columns set below, give the width of 640 that the test
    // expects.
    options.bits = 8;
    options.icecolors = ice;
    options.columns = 80;
    const int status = as_ansi ? ansilove_ansi(&ctx, &options) : ansilove_binary(&ctx, &options);
    EXPECT_EQ(status, 0) << ansilove_error(&ctx);
    // The PNG belongs to the context, so it is copied before ansilove_clean releases it.
    std::vector<std::uint8_t> png(ctx.png.buffer, ctx.png.buffer + ctx.png.length);
    ansilove_clean(&ctx);
    return decode_png(png);
}

// Three pictures have to agree in each colour mode: libansilove's of the ANSI file, libansilove's
// of the converted BIN, and zineart's own PNG. A wrong cell in the conversion shows up as a pixel
// difference.
TEST(Zineart, LibansiloveDrawsTheAnsiAndItsBinAlike) {
    for (const bool ice : {false, true}) {
        SCOPED_TRACE(ice ? "iCE" : "blink");
        pc::ScratchDirectory dir;
        dir.write("art.ans", sample_ansi());
        const Ran ran =
            zineart(dir.path(), std::string("convert art.ans art.bin") + (ice ? " --ice" : ""));
        ASSERT_EQ(ran.status, 0) << ran.err;
        const Bytes bin = read_bytes(dir.path() / "art.bin");
        // Without iCE and without a record in the ANSI file, the BIN is bare cells, 6 rows.
        if (!ice) {
            // 80 columns * 6 rows * 2 bytes per cell = 960 bytes.
            EXPECT_EQ(bin.size(), 80u * 6 * 2);
        }
        const Image from_ans = ansilove_render(dir.path() / "art.ans", true, ice);
        const Image from_bin = ansilove_render(dir.path() / "art.bin", false, ice);
        // Two failed decodes would both be empty and compare equal, so an empty picture ends the
        // test here.
        ASSERT_GT(from_ans.width, 0);
        EXPECT_EQ(from_ans.width, 640);
        // Six rows of 16-pixel glyphs make 96 pixels.
        EXPECT_EQ(from_bin.height, 6 * 16);
        EXPECT_EQ(from_ans.height, from_bin.height);
        EXPECT_EQ(from_ans.width, from_bin.width);
        // Comparing inside EXPECT_TRUE keeps the pixel data out of the failure message.
        EXPECT_TRUE(from_ans.rgb == from_bin.rgb) << "the two pictures differ";

        // zineart's own picture of the ANSI file is the same as libansilove's of the BIN.
        ASSERT_EQ(
            zineart(dir.path(), std::string("convert art.ans art.PNG") + (ice ? " --ice" : ""))
                .status,
            0);
        const Image own = decode_png(read_bytes(dir.path() / "art.PNG"));
        EXPECT_EQ(own.height, from_bin.height);
        EXPECT_TRUE(own.rgb == from_bin.rgb);
    }
}

// Each step reads the file the step before it wrote, hence the ASSERTs. The canvas leaves out the
// bytes a console acts on, since the ANSI step could not carry them as characters. The final
// comparison covers whole files, so an added trailing record would fail it too.
TEST(Zineart, BinThroughAnsiAndXbinComesBackByteForByte) {
    pc::ScratchDirectory dir;
    const art::Canvas canvas = art_test::varied_canvas(80, 24, true);
    write_bytes(dir.path() / "in.bin", art::encode_bin(canvas));
    ASSERT_EQ(zineart(dir.path(), "convert in.bin mid.ans").status, 0);
    ASSERT_EQ(zineart(dir.path(), "convert mid.ans mid.xb").status, 0);
    ASSERT_EQ(zineart(dir.path(), "convert mid.xb out.BIN").status, 0);
    EXPECT_EQ(read_bytes(dir.path() / "out.BIN"), read_bytes(dir.path() / "in.bin"));
}

TEST(Zineart, SauceOnlyWhenTheInputHadOneOrFieldsAreGiven) {
    pc::ScratchDirectory dir;
    dir.write("plain.ans", "\x1b[31mred");
    ASSERT_EQ(zineart(dir.path(), "convert plain.ans plain.xb").status, 0);
    EXPECT_FALSE(art::split_sauce(read_bytes(dir.path() / "plain.xb")).sauce);

    const Ran tagged = zineart(
        dir.path(), "convert plain.ans tagged.ans --title 'Dawn' --author 'Mélanie' --group Tint");
    ASSERT_EQ(tagged.status, 0) << tagged.err;
    const auto sauce = art::split_sauce(read_bytes(dir.path() / "tagged.ans")).sauce;
    ASSERT_TRUE(sauce);
    // The UTF-8 "é" of the command line takes two bytes but is stored as the single byte 0x82. The
    // info check further down expects it turned back into UTF-8.
    EXPECT_EQ(sauce->author, "M\x82lanie");  // code page 437
    EXPECT_EQ(sauce->data_type, art::SauceDataType::character);
    EXPECT_EQ(sauce->width(), 80);
    // The value depends on the day of the run, so only its length is checked.
    EXPECT_EQ(sauce->date.size(), 8u);

    // The record travels on through other formats, and info says it in words.
    ASSERT_EQ(zineart(dir.path(), "convert tagged.ans again.bin").status, 0);
    const Ran info = zineart(dir.path(), "info again.bin");
    ASSERT_EQ(info.status, 0) << info.err;
    // "red" fills part of a single row, which makes the BIN 80 x 1.
    EXPECT_NE(info.out.find("again.bin: BIN art, 80 x 1 cells"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("title: Dawn\n"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("author: Mélanie\n"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("group: Tint\n"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("attribute bit 7 blinks"), std::string::npos) << info.out;

    // A title longer than its field is cut, and stderr says so.
    const Ran long_title =
        zineart(dir.path(), "convert plain.ans long.ans --title " + std::string(40, 'x'));
    // Cutting is a warning and not an error: 5 of the 40 characters are lost, yet the status stays
    // 0.
    EXPECT_EQ(long_title.status, 0);
    EXPECT_NE(long_title.err.find("--title cut to its 35 characters"), std::string::npos);
}

TEST(Zineart, BackgroundsAreTheTopLeft80x24Cells) {
    pc::ScratchDirectory dir;
    // A picture wider and taller than a background.
    art::Canvas big(100, 30);
    // 'A' and 'B' mark the first and last cells that are kept; 'C' in column 85 lies outside.
    // Taking the first 1920 cells in a run instead of cropping each row would lose 'B', which is
    // cell 23 * 100 + 79 = 2379 of the big picture.
    big.at(0, 0) = make_cell('A', 0x1E);
    big.at(79, 23) = make_cell('B', 0x2F);
    big.at(85, 2) = make_cell('C', 0x4F);
    write_bytes(dir.path() / "big.xb", art::encode_xbin(big, {}));
    const Ran cut = zineart(dir.path(), "convert big.xb BACKG.MNN");
    ASSERT_EQ(cut.status, 0);
    EXPECT_EQ(cut.err,
              "zineart: BACKG.MNN: the picture is 100x30; the background keeps its top-left 80x24 "
              "cells\n");
    const Bytes mnn = read_bytes(dir.path() / "BACKG.MNN");
    // The size is asserted first because the lines below index into the data.
    ASSERT_EQ(mnn.size(), art::background_bytes);
    EXPECT_EQ(mnn[0], 'A');
    EXPECT_EQ(mnn[1], 0x1E);
    // Each cell is a character followed by its attribute, so the last cell, (79, 23), starts two
    // bytes before the end.
    EXPECT_EQ(mnn[art::background_bytes - 2], 'B');

    // A smaller one is padded with blanks, silently; lower-case names are backgrounds too.
    dir.write("small.ans", "\x1b[44mhi");
    const Ran padded = zineart(dir.path(), "convert small.ans backg.meu");
    ASSERT_EQ(padded.status, 0);
    EXPECT_EQ(padded.err, "");
    const art::Background bg = art::read_background(read_bytes(dir.path() / "backg.meu"));
    // 0x17 is the blue background (1) from code 44 over the default light grey foreground (7).
    EXPECT_EQ(bg.canvas.at(1, 0), make_cell('i', 0x17));
    // The blue is still switched on when the text ends, but it must not spread into the padding.
    EXPECT_EQ(bg.canvas.at(2, 0), art::blank_cell);
    EXPECT_EQ(bg.canvas.at(79, 23), art::blank_cell);

    // And a background reads back as a picture.
    ASSERT_EQ(zineart(dir.path(), "convert BACKG.MNN back.bin").status, 0);
    EXPECT_EQ(read_bytes(dir.path() / "back.bin"), mnn);
}

// keep.bin is the output of some cases and the input of others, and must hold its old text after
// each one. Status 1 stands for a file or an option value that cannot be used, status 2 for a
// malformed command line: missing arguments, unknown words, or options that do not go together.
TEST(Zineart, ErrorsLeaveTheOutputAsItWas) {
    pc::ScratchDirectory dir;
    dir.write("keep.bin", "old contents");
    // Six bytes in all, which is where the "(byte 6)" in the expected message comes from.
    dir.write("cut.xb", "XBIN\x1a\x50");
    struct Case {
        std::string arguments;
        int status;
        std::string err_start;
    };
    // The keep.gif case also has a broken input, yet the message must be about the output's name.
    // The picture.png case is the one that succeeds, and its file is expected in the listing at
    // the end.
    const std::vector<Case> cases = {
        {"convert missing.ans keep.bin", 1, "zineart: cannot open 'missing.ans': No such file"},
        {"convert cut.xb keep.bin", 1,
         "zineart: cut.xb: the file ends inside its header (byte 6)\n"},
        {"convert cut.xb keep.gif", 1, "zineart: cannot tell the format of 'keep.gif'"},
        {"convert keep.bin picture.png", 0, ""},
        {"convert picture.png keep.bin", 1, "zineart: cannot read pictures"},
        {"convert cut.xb", 2,
         "zineart: convert needs IN and OUT\nUsage: zineart [OPTION]... convert IN OUT"},
        {"convert keep.bin x.ans --ice --blink", 2,
         "zineart: --ice and --blink exclude each other"},
        {"convert keep.bin x.ans --width 0", 1, "zineart: --width must be a number of columns"},
        {"convert keep.bin x.ans --shiny", 2, "zineart: unknown option '--shiny'\nUsage: zineart"},
        {"--frobnicate", 2, "zineart: unknown option '--frobnicate'\nUsage: zineart"},
        {"paint", 2, "zineart: unknown command 'paint'"},
        {"info keep.bin --clock 9:00", 2, "zineart: option '--clock' is not for info"},
        {"shot . x.png", 1, "zineart: no magazine in '.' (CFG.MEU is missing)"},
        {"shot x.png --clock 25:00", 1, "zineart: --clock wants a time as H:MM, not '25:00'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const Ran ran = zineart(dir.path(), c.arguments);
        EXPECT_EQ(ran.status, c.status);
        // Only the start of stderr is compared, so usage text may follow. An empty `err_start`
        // matches whatever was printed.
        EXPECT_EQ(ran.err.substr(0, c.err_start.size()), c.err_start) << ran.err;
        EXPECT_EQ(slurp(dir.path() / "keep.bin"), "old contents");
    }
    // Only the files the cases made are there: no temporary file is left behind.
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir.path())) names.push_back(e.path().filename());
    // Directory iteration has no fixed order, so the names are sorted before the comparison.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"cut.xb", "keep.bin", "picture.png"}));

    const Ran help = zineart(dir.path(), "--help");
    EXPECT_EQ(help.status, 0);
    // rfind with position 0 can match only at the start, so this tests for a prefix. Help that was
    // asked for goes to stdout with status 0, unlike the usage text after an error.
    EXPECT_EQ(help.out.rfind("Usage: zineart [OPTION]... convert IN OUT", 0), 0u);
    EXPECT_EQ(help.err, "");
}

// A magazine of the default design, with a background made by zineart from ANSI art.
void make_magazine(const pc::ScratchDirectory& dir, bool ice) {
    menucore::MenuDocument doc = menucore::default_document();
    const std::vector<std::uint8_t> file = menucore::encode_document(doc);
    dir.write("CFG.MEU", file);
    // Blue on light grey, attribute 0x71.
    std::string art = "\x1b[0;34;47m";
    // The 1920 characters fill all 24 rows by wrapping alone. Every seventh cell is a star, so
    // cell (7, 0) has one that stays when 'X' replaces the first.
    for (int i = 0; i < 80 * 24; ++i) art += i % 7 == 0 ? '*' : ' ';
    // Blink (0x80), red background (0x40) and brown foreground (6) add up to 0xC6. With --ice the
    // same bit 7 means a bright background.
    art += "\x1b[1;1H\x1b[5;41;33mX";  // bit 7 on the first cell
    dir.write("sky.ans", art);
    // A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_EQ(zineart(dir.path(), std::string("convert sky.ans BACKG.MEU") + (ice ? " --ice" : ""))
                  .status,
              0);
}

TEST(Zineart, ShotIsTheMenuAsZinevueShowsIt) {
    pc::ScratchDirectory dir;
    make_magazine(dir, false);
    // A fixed clock time makes the shots repeatable, so they can be searched for "9:05" and
    // compared with each other.
    const Ran ran = zineart(dir.path(), "shot . menu.bin --clock 9:05");
    ASSERT_EQ(ran.status, 0) << ran.err;
    // With no directory named, the magazine is taken from the working directory.
    ASSERT_EQ(zineart(dir.path(), "shot menu.ans --clock 9:05").status, 0);
    ASSERT_EQ(zineart(dir.path(), "shot . intro.bin --intro --clock 9:05").status, 0);

    // A bare BIN does not store its width, so 80 is passed in, and the height of 25 follows from
    // the file's size.
    const auto menu = art::parse_bin(read_bytes(dir.path() / "menu.bin"), 80);
    ASSERT_TRUE(menu.ok());
    const art::Canvas& screen = menu.value().canvas;
    // This also guards the copy below: 80 * 25 = 2000 cells go into a fixed screen.
    ASSERT_EQ(screen.height, 25);
    pc::Screen cells{};
    std::copy(screen.cells.begin(), screen.cells.end(), cells.begin());
    EXPECT_NE(pc::row_text(cells, 24).find("9:05"), std::string::npos) << pc::row_text(cells, 24);
    EXPECT_EQ(screen.at(0, 0), make_cell('X', 0xC6));  // the painted background is behind the menu
    EXPECT_EQ(screen.at(7, 0), make_cell('*', 0x71));
    // Both shots use the same clock time, so a difference has to come from the screen itself.
    EXPECT_NE(read_bytes(dir.path() / "intro.bin"), read_bytes(dir.path() / "menu.bin"));

    // The ANSI shot is for a 25-row terminal: every cell but the last one, which would scroll.
    const auto ans = art::read_art(art::Format::ansi, read_bytes(dir.path() / "menu.ans"), {});
    ASSERT_TRUE(ans.ok());
    ASSERT_EQ(ans.value().canvas.height, 25);
    // The bound stops before cell 1999, the bottom right corner. ASSERT ends the loop at the first
    // wrong cell instead of reporting each one.
    for (std::size_t i = 0; i + 1 < screen.cells.size(); ++i) {
        ASSERT_EQ(ans.value().canvas.cells[i], screen.cells[i]) << "cell " << i;
    }
}

TEST(Zineart, ShotOfAnIceMagazineKeepsItsBrightBackgrounds) {
    pc::ScratchDirectory dir;
    make_magazine(dir, true);
    ASSERT_EQ(zineart(dir.path(), "shot menu.ans --clock 9:05").status, 0);
    const Ran bin = zineart(dir.path(), "shot menu.bin --clock 9:05");
    ASSERT_EQ(bin.status, 0);
    // Bare cells cannot say whether bit 7 means blinking or a bright background, so the BIN gets a
    // record, and stderr mentions it.
    EXPECT_EQ(bin.err, "zineart: menu.bin: a SAUCE record keeps the iCE colours\n");
    for (const char* name : {"menu.ans", "menu.bin"}) {
        SCOPED_TRACE(name);
        const auto read =
            art::read_art(*art::format_from_name(name), read_bytes(dir.path() / name), {});
        ASSERT_TRUE(read.ok());
        // The cell value is the same 0xC6 as in the blinking magazine; this flag alone tells the
        // two meanings apart.
        EXPECT_TRUE(read.value().canvas.ice);
        EXPECT_EQ(read.value().canvas.at(0, 0), make_cell('X', 0xC6));
    }
}

}  // namespace
