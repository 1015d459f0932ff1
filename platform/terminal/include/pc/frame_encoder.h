// The frame encoder: turns the text video memory into the bytes a VT terminal needs to show it.
//
// It keeps what it last sent and sends only what changed: cells that differ, cursor moves and
// colour codes only where needed, each frame inside synchronized-output markers so a terminal
// shows it at once. After a glyph outside ASCII the column is set absolutely again, so a
// terminal that draws such a glyph with another width cannot shift the rest of the row, unless
// the terminal was seen to draw that glyph's group one cell wide (GlyphWidthProbe).
// No I/O: the caller writes the returned bytes in one write.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pc/key_decoder.h"
#include "pc/pc.h"

namespace pc::vt {

enum class ColourDepth {
    monochrome,  // no colour: intensity, underline, reverse and blink as a monochrome adapter shows
    ansi16,      // the 16 ANSI colours (90-97 for bright foregrounds)
    truecolor,   // the exact VGA palette in 24-bit SGR
};

enum class CursorDialect {
    xterm,          // DECSCUSR: CSI n SP q
    linux_console,  // CSI ? n c
};

struct EncoderOptions {
    ColourDepth colours = ColourDepth::ansi16;
    CursorDialect cursor = CursorDialect::xterm;
    // Attribute bit 7 blinks (the PC's default). Without blink it selects a bright background.
    bool blink = true;
    // With blink, for terminals that do not blink: the encoder blinks those cells itself,
    // showing and hiding their characters as set_blink_phase says, instead of asking the
    // terminal to.
    bool soft_blink = false;
    // UTF-8, or code page 437 bytes as they are (one byte, one cell), for terminals with that font.
    Charset charset = Charset::utf8;
};

// What a code page 437 terminal is sent for a character of the control range (0x00-0x1F, 0x7F),
// which it would take as a control code: a blank for 0, else a look-alike it can show.
std::uint8_t cp437_stand_in(std::uint8_t ch);

// The mouse driver's software text pointer, laid over one cell of what is shown.
struct PointerOverlay {
    bool visible = false;
    int column = 0, row = 0;
    std::uint16_t screen_mask = 0xFFFF, pointer_mask = 0;
};

// The DOS colour index (blue = 1, red = 4) as an ANSI colour index (red = 1, blue = 4).
constexpr int ansi_colour(int dos_colour) {
    return (dos_colour & 0x0A) | ((dos_colour & 1) << 2) | ((dos_colour >> 2) & 1);
}

struct Rgb {
    std::uint8_t r, g, b;
};
// The VGA text-mode palette, indexed by DOS colour.
Rgb vga_colour(int dos_colour);

// The groups of code page 437 glyphs whose width a terminal chooses (one cell or two: Unicode
// leaves them ambiguous). Each group is drawn alike, so one glyph of it tells for all. The black
// square (the painter's mark of cells that stay) is a group of its own: the other geometric
// shapes are drawn as pictures by some terminals.
enum class GlyphGroup { box_drawing, shades, blocks, square };
constexpr std::array<GlyphGroup, 4> glyph_groups = {GlyphGroup::box_drawing, GlyphGroup::shades,
                                                    GlyphGroup::blocks, GlyphGroup::square};
std::optional<GlyphGroup> glyph_group(std::uint8_t ch);

class FrameEncoder {
public:
    explicit FrameEncoder(EncoderOptions options = {});

    // The bytes that draw a code page 437 character.
    const std::string& glyph(std::uint8_t ch) const { return glyphs_[ch]; }
    // The terminal draws this group's glyphs one cell wide: the column after them is known.
    void set_narrow(GlyphGroup group);

    // Where the 80x25 area starts on the terminal (0-based). Forces a full repaint.
    void set_origin(int column, int row);
    int origin_column() const { return origin_column_; }
    int origin_row() const { return origin_row_; }

    // The terminal's contents, colours and cursor are unknown (first frame, after a child
    // program, a resize or a continue): the next frame clears the terminal and sends every cell.
    void invalidate();

    // The bytes that bring the terminal from what was last sent to this frame; empty when
    // nothing changed.
    std::string encode(const std::array<Cell, screen_cells>& video, const PointerOverlay& pointer,
                       const CursorState& cursor);

    // A terminal smaller than 80x25: clears it, asks for a larger one and says how to leave. The
    // next frame repaints.
    std::string notice(int columns, int rows);

    // How attribute bit 7 shows from the next frame on: blink, or a bright background (the
    // video BIOS switch, set by a program for iCE colours). In soft blink, whether blinking
    // characters are in their shown half. The next frame sends again the cells that change.
    void set_blink(bool blink);
    void set_blink_phase(bool shown);
    bool soft_blinking() const { return options_.blink && options_.soft_blink; }

private:
    struct Pen {
        std::uint8_t fg = 7, bg = 0;
        bool blink = false, bold = false, underline = false, reverse = false;
        bool operator==(const Pen&) const = default;
    };

    Pen pen_of(std::uint8_t attr) const;
    bool invisible(std::uint8_t attr) const;
    void set_pen(std::string& out, const Pen& pen);
    void append_colour(std::string& out, bool background, int colour) const;
    void move_to(std::string& out, int column, int row,
                 const std::array<Cell, screen_cells>& shown);
    void put_cell(std::string& out, int column, int row, Cell cell);
    void move_absolute(std::string& out, int column, int row);
    void resend_blinking_cells();

    EncoderOptions options_;
    int origin_column_ = 0, origin_row_ = 0;
    std::array<Cell, screen_cells> sent_{};
    bool sent_valid_ = false;
    Pen pen_{};
    bool pen_known_ = false;
    // The terminal cursor, in 80x25 coordinates: row known, column known.
    int at_column_ = 0, at_row_ = 0;
    bool row_known_ = false, column_known_ = false;
    // What the cursor looks like now: -1 unknown, else 0 hidden, 1 underline, 2 block.
    int cursor_look_ = -1;
    std::array<std::string, 256> glyphs_;
    std::array<bool, 256> narrow_{};  // drawn one cell wide for certain
    // Cells to send again although video memory did not change (their look did).
    std::bitset<screen_cells> stale_{};
    bool blink_phase_shown_ = true;
};

// Asks the terminal, once at start, how wide it draws one glyph of each group: the glyph is
// drawn at the start of row 2 and the cursor's position reported after it, and a status report
// last marks the end of the answers (a terminal without position reports gives only that).
// Answers are always for row 2, so one that comes too late reads to the key decoder as a
// sequence of no key, and a modified F3 (row 1) is never taken for one. No I/O: the caller
// writes `request`, feeds what the terminal sends, and hands the rest on as typed input.
class GlyphWidthProbe {
public:
    explicit GlyphWidthProbe(const FrameEncoder& encoder);
    const std::string& request() const { return request_; }
    // Takes bytes from the terminal; true once every answer is in.
    bool feed(std::string_view bytes);
    // Bytes that were no answer (keys typed meanwhile), in order; a partial sequence at the end
    // too, once `finish` has given up on the rest.
    std::string take_input();
    void finish();
    // The groups the terminal drew one cell wide.
    std::vector<GlyphGroup> narrow_groups() const;

private:
    std::string request_;
    std::string pending_, input_;
    std::array<int, glyph_groups.size()> columns_{};  // reported column, 0 before the answer
    std::size_t answers_ = 0;
    bool done_ = false;
};

}  // namespace pc::vt
