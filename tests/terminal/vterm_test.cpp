// The encoder's bytes fed through a real terminal emulator (libvterm): the emulator's grid must
// match what is shown, cell for cell, glyph and colours, over a first frame and later diffs.
#include <gtest/gtest.h>
#include <vterm.h>

#include <memory>
#include <random>

#include "pc/cp437.h"
#include "pc/frame_encoder.h"

namespace {

using pc::Cell;
using Screen = std::array<Cell, pc::screen_cells>;

// Holds one libvterm terminal and the screen layer that reads its grid back. The VTerm is owned
// through the unique_ptr and freed by vterm_free; `screen` belongs to it, so it is never freed
// here and must not outlive `vt`. The constructor takes rows first, `cell` takes the column first.
struct Emulator {
    Emulator(int rows, int columns) : vt(vterm_new(rows, columns), vterm_free) {
        // Set before any bytes arrive, so that multi-byte glyphs are decoded as single characters.
        // The reset then gives the screen a blank starting grid.
        vterm_set_utf8(vt.get(), 1);
        screen = vterm_obtain_screen(vt.get());
        vterm_screen_reset(screen, 1);
    }
    void feed(const std::string& bytes) { vterm_input_write(vt.get(), bytes.data(), bytes.size()); }
    VTermScreenCell cell(int column, int row) const {
        VTermScreenCell c{};
        // VTermPos puts the row first, hence the swap.
        vterm_screen_get_cell(screen, VTermPos{row, column}, &c);
        return c;
    }
    std::unique_ptr<VTerm, decltype(&vterm_free)> vt;
    VTermScreen* screen = nullptr;
};

// Keeps the intensity bit and renumbers only the three hue bits, because DOS and ANSI order them
// differently: light blue is 9 in DOS, and 8 plus ANSI blue 4 gives 12.
int ansi_index(int dos_colour) { return (dos_colour & 8) + pc::vt::ansi_colour(dos_colour & 7); }

// Every cell of the 80x25 area at the origin shows the expected glyph, colours and blink.
void expect_grid(const Emulator& emulator, const Screen& shown, int origin_column, int origin_row,
                 const char* frame) {
    int mismatches = 0;
    for (int row = 0; row < pc::screen_rows; ++row) {
        for (int column = 0; column < pc::screen_columns; ++column) {
            const Cell want = shown[static_cast<std::size_t>(row * pc::screen_columns + column)];
            const VTermScreenCell got = emulator.cell(origin_column + column, origin_row + row);
            const std::uint8_t attr = pc::cell_attr(want);
            const char32_t glyph = pc::cp437_to_unicode(pc::cell_char(want));
            // The index fields mean something only once both colours are known to be indexed, so
            // those checks come first. Attribute 0x9F wants foreground 15, background hue 1 and
            // blink. Bold must stay off: intensity has to arrive as a colour index from 8 to 15.
            const bool same = got.chars[0] == glyph && VTERM_COLOR_IS_INDEXED(&got.fg) &&
                              VTERM_COLOR_IS_INDEXED(&got.bg) &&
                              got.fg.indexed.idx == ansi_index(attr & 15) &&
                              got.bg.indexed.idx == ansi_index(attr >> 4 & 7) &&
                              got.attrs.blink == ((attr & 0x80) != 0) && !got.attrs.bold;
            // The increment runs for each wrong cell, but only the first five are described, so a
            // broken frame doesn't flood the log and the total below stays exact.
            if (!same && ++mismatches <= 5) {
                ADD_FAILURE() << frame << ": cell " << column << "," << row << " want char 0x"
                              << std::hex << int(pc::cell_char(want)) << " attr 0x" << int(attr)
                              << ", got U+" << got.chars[0] << " fg " << int(got.fg.indexed.idx)
                              << " bg " << int(got.bg.indexed.idx) << " blink " << got.attrs.blink;
            }
        }
    }
    EXPECT_EQ(mismatches, 0) << frame;
}

Screen random_screen(std::mt19937& random) {
    Screen s;
    for (Cell& c : s) c = static_cast<Cell>(random() & 0xFFFF);
    return s;
}

pc::CursorState cursor_at(int column, int row) {
    pc::CursorState c;
    c.column = column;
    c.row = row;
    return c;
}

// One encoder and one emulator serve all frames, so each later encode builds on what the earlier
// ones left on the grid. The fixed seed repeats the same sequence on each run.
TEST(FrameEncoderThroughVterm, FramesAndDiffsMatchCellForCell) {
    std::mt19937 random(7);
    Emulator emulator(pc::screen_rows, pc::screen_columns);
    pc::vt::FrameEncoder encoder;

    // Every character in every attribute, then a menu-like screen of frames and shades.
    Screen video;
    // Multiplying by 7, an odd number, pairs the 256 character codes with 256 different
    // attributes. Cell 300 gets character 0x2C and attribute 0x34.
    for (int i = 0; i < pc::screen_cells; ++i)
        video[static_cast<std::size_t>(i)] = static_cast<Cell>((i & 0xFF) | ((i * 7 & 0xFF) << 8));
    emulator.feed(encoder.encode(video, {}, cursor_at(0, 0)));
    expect_grid(emulator, video, 0, 0, "first frame");

    for (Cell& c : video) c = pc::make_cell(0xB0, 0x17);
    for (int column = 10; column < 70; ++column) {
        video[static_cast<std::size_t>(5 * pc::screen_columns + column)] =
            pc::make_cell(0xCD, 0x1F);
        video[static_cast<std::size_t>(6 * pc::screen_columns + column)] = pc::make_cell('m', 0x4E);
    }
    emulator.feed(encoder.encode(video, {}, cursor_at(3, 3)));
    expect_grid(emulator, video, 0, 0, "menu frame");

    // Scattered changes, with the pointer laid over one cell.
    for (int round = 0; round < 20; ++round) {
        // Indexes may repeat, so a round changes at most 40 cells.
        for (int n = 0; n < 40; ++n)
            video[random() % pc::screen_cells] = static_cast<Cell>(random() & 0xFFFF);
        // The masks keep the character, drop intensity and blink, then invert both hues: attribute
        // 0x1F becomes 0x17, then 0x60.
        const pc::vt::PointerOverlay pointer{.visible = true,
                                             .column = static_cast<int>(random() % 80),
                                             .row = static_cast<int>(random() % 25),
                                             .screen_mask = 0x77FF,
                                             .pointer_mask = 0x7700};
        emulator.feed(encoder.encode(video, pointer, cursor_at(round, round)));
        // The pointer goes into a copy only. `video` keeps the plain cell, so the next round also
        // checks that the old pointer position is restored.
        Screen shown = video;
        Cell& under = shown[static_cast<std::size_t>(pointer.row * 80 + pointer.column)];
        under = static_cast<Cell>((under & pointer.screen_mask) ^ pointer.pointer_mask);
        expect_grid(emulator, shown, 0, 0, "diff");
        VTermPos cursor{};
        // Drawing moves the terminal's cursor, so the encoder must put it back where the caller
        // asked.
        vterm_state_get_cursorpos(vterm_obtain_state(emulator.vt.get()), &cursor);
        EXPECT_EQ(cursor.row, round);
        EXPECT_EQ(cursor.col, round);
    }
}

// A terminal that draws every ambiguous group one cell wide, as libvterm does: the columns the
// encoder no longer sends must still land every cell in its place.
TEST(FrameEncoderThroughVterm, NarrowGlyphGroupsWithoutColumnMovesMatchCellForCell) {
    std::mt19937 random(13);
    Emulator emulator(pc::screen_rows, pc::screen_columns);
    pc::vt::FrameEncoder encoder;
    // Set before the first encode, so even the full first frame is sent under the narrow setting.
    for (auto group : pc::vt::glyph_groups) encoder.set_narrow(group);
    Screen video;
    // Mixes 0xFE with codes 0xB0 to 0xDF, one attribute per row: cell 100 gets 0xB4 with attribute
    // 2.
    for (int i = 0; i < pc::screen_cells; ++i)
        video[static_cast<std::size_t>(i)] =
            pc::make_cell(static_cast<std::uint8_t>(i % 7 == 0 ? 0xFE : 0xB0 + i % 48),
                          static_cast<std::uint8_t>(i / 80 + 1));
    emulator.feed(encoder.encode(video, {}, cursor_at(0, 0)));
    expect_grid(emulator, video, 0, 0, "first frame");
    for (int round = 0; round < 20; ++round) {
        for (int n = 0; n < 60; ++n)
            video[random() % pc::screen_cells] = static_cast<Cell>(random() & 0xFFFF);
        emulator.feed(encoder.encode(video, {}, cursor_at(round, round)));
        expect_grid(emulator, video, 0, 0, "diff");
    }
}

TEST(FrameEncoderThroughVterm, ALargerTerminalShowsTheAreaCentred) {
    std::mt19937 random(11);
    Emulator emulator(31, 100);
    pc::vt::FrameEncoder encoder;
    // Centres the area: (100 - 80) / 2 = 10 columns and (31 - 25) / 2 = 3 rows, counted from zero.
    encoder.set_origin(10, 3);
    Screen video = random_screen(random);
    emulator.feed(encoder.encode(video, {}, cursor_at(0, 0)));
    expect_grid(emulator, video, 10, 3, "centred frame");
    for (int n = 0; n < 100; ++n) video[random() % pc::screen_cells] = static_cast<Cell>(random());
    emulator.feed(encoder.encode(video, {}, cursor_at(0, 0)));
    expect_grid(emulator, video, 10, 3, "centred diff");
    // Nothing is drawn outside the area.
    for (int row = 0; row < 31; ++row) {
        // The area spans columns 10 to 89, so these are its direct neighbours. A zero means the
        // cell was never written; even a space would read 0x20.
        EXPECT_EQ(emulator.cell(9, row).chars[0], 0u);
        EXPECT_EQ(emulator.cell(90, row).chars[0], 0u);
    }
}

}  // namespace
