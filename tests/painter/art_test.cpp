// The painter opens art: ANSI, XBin and SAUCE-tagged BIN files start the picture, a SAUCE record
// stays with the background it came with, and iCE art is shown with bright backgrounds.
#include "art/art.h"

#include "art/background.h"
#include "painter_fixture.h"

namespace painter_test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Leaves the introduction, closes the menu over the picture, and saves with "Save and Exit".
std::optional<int> open_and_save(Painter& p, const char* file) {
    p.start_drawing().close_menu(79, 23);
    p.pc.snapshot("drawing").press(pc::key::f10);
    p.tap(60, 3);
    return p.run({file});
}

pc::Cell saved_cell(const Bytes& file, int column, int row) {
    const std::size_t i = 2 * at(column, row);
    return static_cast<pc::Cell>(file[i] | file[i + 1] << 8);
}

Bytes encoded(art::Format format, const art::Canvas& canvas, std::optional<art::Sauce> sauce) {
    return art::write_art(format, canvas, sauce, {}).bytes;
}

TEST(PainterArt, AnsiArtStartsThePictureAndItsRecordIsKept) {
    Painter p;
    // Colours, a wrap after a full row, a cursor move: the painter sees the converted cells.
    std::string ansi = "\x1b[1;33;44mSun";
    ansi += "\x1b[1;1H\x1b[0;32m" + std::string(80, '\xb1') + "\x1b[31mX\x1b[10;60H\x1b[5;47mZ";
    art::Sauce sauce;
    sauce.title = "Harbour";
    sauce.author = "Mel";
    const art::Bytes record = art::encode_sauce(
        art::describe_picture(art::Format::ansi,
                              art::parse_ansi(art::Bytes(ansi.begin(), ansi.end()), {}).canvas,
                              sauce),
        ansi.size());
    p.dir.write("DAWN.ANS", ansi + std::string(record.begin(), record.end()));
    EXPECT_EQ(open_and_save(p, "DAWN.ANS"), 0);

    const pc::Screen& shown = p.pc.snapshot_named("drawing").cells;
    EXPECT_EQ(shown[at(0, 0)], pc::make_cell(0xB1, 0x02));  // the full row overwrote "Sun"
    EXPECT_EQ(shown[at(0, 1)], pc::make_cell('X', 0x04));
    EXPECT_EQ(shown[at(59, 9)], pc::make_cell('Z', 0xF4));
    EXPECT_EQ(shown[at(1, 1)], art::blank_cell);  // the art's own blank
    EXPECT_EQ(shown[at(79, 23)], background);     // below the art: the painter's own layout
    EXPECT_TRUE(p.pc.blink());

    const auto file = p.dir.read("BACKG.MNN");
    ASSERT_TRUE(file);
    EXPECT_EQ(saved_cell(*file, 59, 9), pc::make_cell('Z', 0xF4));
    const art::Background saved = art::read_background(*file);
    ASSERT_TRUE(saved.sauce);
    EXPECT_EQ(saved.sauce->title, "Harbour");
    EXPECT_EQ(saved.sauce->author, "Mel");
    EXPECT_EQ(saved.sauce->data_type, art::SauceDataType::binary_text);
    EXPECT_EQ(saved.sauce->width(), 80);
    EXPECT_EQ(saved.sauce->file_size, art::background_bytes);
}

TEST(PainterArt, IceXbinShowsBrightBackgroundsAndSavesTheFlag) {
    Painter p;
    art::Canvas canvas(90, 30);  // larger than the picture: cut to 80x24
    canvas.at(0, 0) = pc::make_cell('*', 0xCE);
    canvas.at(79, 23) = pc::make_cell('+', 0x9F);
    canvas.ice = true;
    p.dir.write("LOGO.XB", encoded(art::Format::xbin, canvas, std::nullopt));
    EXPECT_EQ(open_and_save(p, "LOGO.XB"), 0);
    EXPECT_EQ(p.pc.snapshot_named("drawing").cells[at(0, 0)], pc::make_cell('*', 0xCE));
    EXPECT_FALSE(p.pc.blink());  // bit 7 is a bright background
    const auto file = p.dir.read("BACKG.MNN");
    ASSERT_TRUE(file);
    EXPECT_EQ(saved_cell(*file, 79, 23), pc::make_cell('+', 0x9F));
    EXPECT_TRUE(art::read_background(*file).canvas.ice);  // a record was added to keep it
}

TEST(PainterArt, BinFilesByTheirRecord) {
    // With a SAUCE record, a BIN is art as wide as the record says; without one, plain cells.
    art::Canvas narrow(40, 2);
    narrow.at(0, 1) = pc::make_cell('R', 0x1F);
    for (const bool tagged : {true, false}) {
        SCOPED_TRACE(tagged ? "tagged" : "bare");
        Painter p;
        p.dir.write("ART.BIN", encoded(art::Format::bin, narrow,
                                       tagged ? std::optional(art::Sauce{}) : std::nullopt));
        EXPECT_EQ(open_and_save(p, "ART.BIN"), 0);
        const pc::Screen& shown = p.pc.snapshot_named("drawing").cells;
        EXPECT_EQ(shown[at(0, 1)] == pc::make_cell('R', 0x1F), tagged);
        EXPECT_EQ(shown[at(40, 0)] == pc::make_cell('R', 0x1F), !tagged);
    }
}

TEST(PainterArt, ABackgroundKeepsItsRecordThroughASave) {
    Painter p;
    p.pc.on_command(
        [](pc::ScriptedPC& pc, std::string_view line) { return pc.run_real_interpreter(line); });
    art::Canvas picture(80, 24, 0x7000);
    picture.at(5, 5) = pc::make_cell('#', 0x4E);
    art::Sauce sauce;
    sauce.group = "Tint";
    sauce.comments = {"painted for the winter issue"};
    const Bytes before = art::write_background(picture, sauce);
    p.dir.write("BACKG.MNN", before);
    p.start_drawing().pick('Q').close_menu(6, 6);
    p.pc.press(pc::key::f10);
    p.tap(60, 3);
    EXPECT_EQ(p.run({"BACKG.MNN"}), 0);
    const auto after = p.dir.read("BACKG.MNN");
    ASSERT_TRUE(after);
    EXPECT_EQ(saved_cell(*after, 5, 5), pc::make_cell('#', 0x4E));
    EXPECT_EQ(saved_cell(*after, 6, 6),
              painter_test::background);  // closing the menu marked it only
    EXPECT_EQ(Bytes(after->begin() + art::background_bytes, after->end()),
              Bytes(before.begin() + art::background_bytes, before.end()));
    EXPECT_EQ(p.dir.read("BACKG.BAK"), before);
}

}  // namespace
}  // namespace painter_test
