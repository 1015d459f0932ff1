/*
 * Turns a text screen of character and attribute cells into terminal escape sequences, sending
 * only what differs from the last frame. encode() finds the cells to send, reaches them through
 * move_to() and writes them with put_cell(), which sets colours through set_pen(). These steps
 * share a model of the terminal: its pen, its cursor and the cells it was sent; invalidate()
 * discards that model when it no longer holds. GlyphWidthProbe asks the terminal how wide it draws
 * each glyph group, and the groups found narrow can be given to set_narrow() for cheaper cursor
 * moves.
 */
#include "pc/frame_encoder.h"

#include <algorithm>

#include "pc/cp437.h"

namespace pc::vt {
namespace {

// Terminals that know private mode 2026 hold back drawing between these two sequences, so a frame
// does not appear half finished.
constexpr std::string_view sync_begin = "\x1b[?2026h";
constexpr std::string_view sync_end = "\x1b[?2026l";

void append_number(std::string& out, int n) { out += std::to_string(n); }

int digits(int n) { return n >= 100 ? 3 : n >= 10 ? 2 : 1; }

// Byte 0 belongs here because the code page table turns it into a space; 0x7F does not, since it
// is drawn as a house.
bool is_ascii_glyph(std::uint8_t ch) { return ch == 0 || (ch >= 0x20 && ch < 0x7F); }

// The glyph each group is probed with.
std::uint8_t probe_glyph(GlyphGroup group) {
    switch (group) {
        case GlyphGroup::box_drawing:
            return 0xC4;  // ─
        case GlyphGroup::shades:
            return 0xB0;  // ░
        case GlyphGroup::blocks:
            return 0xDB;  // █
        case GlyphGroup::square:
            return 0xFE;  // ■
    }
    return 0xC4;
}

// feed() recognises its position reports by this row. Row 1 would not do: some terminals send a
// modified F3 as ESC [ 1 ; 2 R, which looks just like a report for row 1.
constexpr int probe_row = 2;

}  // namespace

std::optional<GlyphGroup> glyph_group(std::uint8_t ch) {
    const char32_t u = cp437_to_unicode(ch);
    // The shades lie inside the range tested next, so they have to be picked out first.
    if (u >= 0x2591 && u <= 0x2593) return GlyphGroup::shades;
    if (u >= 0x2580 && u <= 0x259F) return GlyphGroup::blocks;
    if (u >= 0x2500 && u <= 0x257F) return GlyphGroup::box_drawing;
    if (u == 0x25A0) return GlyphGroup::square;
    return std::nullopt;
}

Rgb vga_colour(int c) {
    static constexpr Rgb palette[16] = {
        {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
        {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
        {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
        {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
    };
    return palette[c & 15];
}

// A code page 437 terminal may act on control bytes instead of drawing them (0x1B would start an
// escape sequence), so they are swapped for printable bytes of similar shape: the left arrow 0x1B
// becomes '<'.
std::uint8_t cp437_stand_in(std::uint8_t ch) {
    // For ☺☻♥♦♣♠•◘○◙♂♀♪♫☼ ►◄↕‼¶§▬↨↑↓→←∟↔▲▼.
    static constexpr std::uint8_t stand_ins[32] = {
        ' ', 'o', 'O',  'v', 0xFE, '*', '*',  0xF9, 0xDB, 'o', 0xDB, 'o', '+',  'd', 'd', '*',
        '>', '<', 0xB3, '!', 'P',  'S', 0xDC, 0xB3, '^',  'v', '>',  '<', 0xC0, '-', '^', 'v'};
    if (ch < 0x20) return stand_ins[ch];
    return ch == 0x7F ? '^' : ch;  // ⌂
}

FrameEncoder::FrameEncoder(EncoderOptions options) : options_(options) {
    for (int ch = 0; ch < 256; ++ch) {
        const auto byte = static_cast<std::uint8_t>(ch);
        glyphs_[ch] = options_.charset == Charset::cp437
                          ? std::string(1, static_cast<char>(cp437_stand_in(byte)))
                          : cp437_to_utf8(byte);
        // A code page 437 terminal draws every byte one cell wide.
        narrow_[ch] = options_.charset == Charset::cp437 || is_ascii_glyph(byte);
    }
}

// Meant for groups known to be drawn one column wide. put_cell() can then go on tracking the
// cursor after such a glyph, and move_to() may write it again to cross a short gap.
void FrameEncoder::set_narrow(GlyphGroup group) {
    for (int ch = 0; ch < 256; ++ch)
        if (glyph_group(static_cast<std::uint8_t>(ch)) == group) narrow_[ch] = true;
}

// The offsets count from 0, and negative ones become 0. What was sent stands at the old place, so
// the next encode() has to draw everything again.
void FrameEncoder::set_origin(int column, int row) {
    origin_column_ = std::max(0, column);
    origin_row_ = std::max(0, row);
    invalidate();
}

// Needed whenever something else has written to the terminal. The next encode() clears the screen
// and sends every cell; the look -1 equals none of 0, 1 and 2, so the cursor's state is sent again
// as well.
void FrameEncoder::invalidate() {
    sent_valid_ = false;
    pen_known_ = false;
    row_known_ = column_known_ = false;
    cursor_look_ = -1;
}

bool FrameEncoder::invisible(std::uint8_t attr) const {
    // A monochrome adapter shows nothing for these attributes whatever the character.
    return options_.colours == ColourDepth::monochrome && (attr & 0x77) == 0;
}

FrameEncoder::Pen FrameEncoder::pen_of(std::uint8_t attr) const {
    Pen p;
    if (options_.colours == ColourDepth::monochrome) {
        // set_pen() sends no colours in monochrome, so these stay equal in all pens. Pens
        // differing only here would lead to a sequence without parameters, which resets the
        // terminal's attributes.
        p.fg = 0;
        p.bg = 0;
        p.reverse = (attr & 0x77) == 0x70;
        p.underline = !p.reverse && (attr & 0x07) == 0x01;
        p.bold = (attr & 0x08) != 0 && !invisible(attr);
        p.blink = (attr & 0x80) != 0 && !invisible(attr) && !options_.soft_blink;
        return p;
    }
    p.fg = attr & 0x0F;
    // Bit 7 is either blink or the bright half of the background: 0x9E gives background 1 with
    // blinking, or background 9 without. For soft blinking the pen's flag stays off, because
    // put_cell() hides the character itself.
    if (options_.blink) {
        p.bg = (attr >> 4) & 0x07;
        p.blink = (attr & 0x80) != 0 && !options_.soft_blink;
    } else {
        p.bg = static_cast<std::uint8_t>(attr >> 4);
    }
    return p;
}

void FrameEncoder::append_colour(std::string& out, bool background, int colour) const {
    if (options_.colours == ColourDepth::truecolor) {
        const Rgb rgb = vga_colour(colour);
        out += background ? "48;2;" : "38;2;";
        append_number(out, rgb.r);
        out += ';';
        append_number(out, rgb.g);
        out += ';';
        append_number(out, rgb.b);
        return;
    }
    // Colours 0 to 7 use the codes from 30 and 40, the bright ones those from 90 and 100:
    // background 12 becomes 100 plus ansi_colour(4).
    const int base = colour < 8 ? (background ? 40 : 30) : (background ? 100 : 90);
    append_number(out, base + ansi_colour(colour & 7));
}

void FrameEncoder::set_pen(std::string& out, const Pen& pen) {
    if (pen_known_ && pen == pen_) return;
    std::string params;
    auto add = [&](std::string_view code) {
        if (!params.empty()) params += ';';
        params += code;
    };
    // An unknown pen begins with the reset 0, after which only wanted attributes need naming. With
    // a known pen just the changes go out, and an attribute is ended by its own off code, so that
    // the colours survive.
    auto add_flag = [&](bool want, bool had, std::string_view on, std::string_view off) {
        if (!pen_known_) {
            if (want) add(on);
        } else if (want != had) {
            add(want ? on : off);
        }
    };
    if (!pen_known_) add("0");
    if (options_.colours != ColourDepth::monochrome) {
        if (!pen_known_ || pen.fg != pen_.fg) {
            if (!params.empty()) params += ';';
            append_colour(params, false, pen.fg);
        }
        if (!pen_known_ || pen.bg != pen_.bg) {
            if (!params.empty()) params += ';';
            append_colour(params, true, pen.bg);
        }
    }
    add_flag(pen.bold, pen_.bold, "1", "22");
    add_flag(pen.underline, pen_.underline, "4", "24");
    add_flag(pen.blink, pen_.blink, "5", "25");
    add_flag(pen.reverse, pen_.reverse, "7", "27");
    out += "\x1b[";
    out += params;
    out += 'm';
    pen_ = pen;
    pen_known_ = true;
}

void FrameEncoder::move_absolute(std::string& out, int column, int row) {
    out += "\x1b[";
    append_number(out, origin_row_ + row + 1);
    // Terminals count from 1 and take a missing column as 1, so the leftmost column needs no
    // number.
    if (origin_column_ + column > 0) {
        out += ';';
        append_number(out, origin_column_ + column + 1);
    }
    out += 'H';
    at_column_ = column;
    at_row_ = row;
    row_known_ = column_known_ = true;
}

void FrameEncoder::move_to(std::string& out, int column, int row,
                           const std::array<Cell, screen_cells>& shown) {
    if (!row_known_ || at_row_ != row) {
        move_absolute(out, column, row);
        return;
    }
    if (column_known_ && at_column_ == column) return;
    // Same row: the shortest of an absolute column, a relative step, or writing the unchanged
    // cells in between again when they need neither another pen nor a non-ASCII glyph.
    const int absolute = origin_column_ + column + 1;
    // The costs count ESC, the bracket, the final letter and the digits; a parameter of 1 is left
    // out. With origin 0, going from column 10 to 14 costs 4 bytes relative and 5 absolute, so the
    // relative step wins. Going to 13 has a gap of 3, less than either, so rewriting the cells is
    // tried first.
    const std::size_t cha_cost = absolute == 1 ? 3 : 3 + digits(absolute);
    // After a glyph of doubtful width the row is still known but the column is not; then only the
    // absolute column below can be used.
    if (column_known_ && column > at_column_) {
        const int gap = column - at_column_;
        const std::size_t cuf_cost = gap == 1 ? 3 : 3 + digits(gap);
        bool rewritable = static_cast<std::size_t>(gap) < std::min(cuf_cost, cha_cost);
        for (int c = at_column_; rewritable && c < column; ++c) {
            const Cell cell = shown[static_cast<std::size_t>(row * screen_columns + c)];
            rewritable = narrow_[cell_char(cell)] && pen_known_ && pen_of(cell_attr(cell)) == pen_;
        }
        if (rewritable) {
            for (int c = at_column_; c < column; ++c) {
                const Cell cell = shown[static_cast<std::size_t>(row * screen_columns + c)];
                out += invisible(cell_attr(cell)) ? " " : glyphs_[cell_char(cell)];
            }
            at_column_ = column;
            return;
        }
        if (cuf_cost < cha_cost) {
            out += "\x1b[";
            if (gap > 1) append_number(out, gap);
            out += 'C';
            at_column_ = column;
            return;
        }
    }
    out += "\x1b[";
    if (absolute > 1) append_number(out, absolute);
    out += 'G';
    at_column_ = column;
    column_known_ = true;
}

void FrameEncoder::put_cell(std::string& out, int column, int /*row*/, Cell cell) {
    const std::uint8_t attr = cell_attr(cell);
    const std::uint8_t ch = cell_char(cell);
    set_pen(out, pen_of(attr));
    // A blinking character in its hidden half shows as its background, as the VGA draws it.
    const bool blank = invisible(attr) || (soft_blinking() && (attr & 0x80) && !blink_phase_shown_);
    out += blank ? " " : glyphs_[ch];
    // A blank goes out as one ASCII space, so the column stays known even where the glyph itself
    // would leave it in doubt.
    if (!narrow_[ch] && !blank) {
        column_known_ = false;  // the terminal may have drawn it one or two columns wide
    } else if (column + 1 < screen_columns) {
        at_column_ = column + 1;
    } else {
        column_known_ = false;  // at the right margin; where the cursor stays differs
    }
}

std::string FrameEncoder::encode(const std::array<Cell, screen_cells>& video,
                                 const PointerOverlay& pointer, const CursorState& cursor) {
    // What is shown is video memory with the pointer laid over one cell; it is compared with
    // what was sent cell by cell, without copying the screen, since most frames change nothing.
    const bool pointer_shown = pointer.visible && pointer.column >= 0 &&
                               pointer.column < screen_columns && pointer.row >= 0 &&
                               pointer.row < screen_rows;
    // Without a pointer this is one past the last cell, which the loop never reaches.
    const std::size_t pointer_at =
        pointer_shown ? static_cast<std::size_t>(pointer.row * screen_columns + pointer.column)
                      : screen_cells;

    std::string out;
    const bool full = !sent_valid_;
    if (full) {
        // The attributes are reset before the clear because many terminals erase with the current
        // background colour. Clearing leaves the cursor where it was, so the first cell is reached
        // by an absolute move.
        out += "\x1b[0m\x1b[2J";
        pen_known_ = false;
        row_known_ = column_known_ = false;
    }
    for (std::size_t i = 0; i < screen_cells; ++i) {
        Cell cell = video[i];
        if (i == pointer_at)
            cell = static_cast<Cell>((cell & pointer.screen_mask) ^ pointer.pointer_mask);
        // A stale cell has the same value as before but must now look different, as after a change
        // of blinking.
        if (!full && cell == sent_[i] && !stale_[i]) continue;
        sent_[i] = cell;
        const int column = static_cast<int>(i % screen_columns);
        const int row = static_cast<int>(i / screen_columns);
        // Cells between the cursor and here are unchanged, so what was sent is what is shown.
        move_to(out, column, row, sent_);
        put_cell(out, column, row, cell);
    }
    sent_valid_ = true;
    stale_.reset();

    const bool on_screen = cursor.column >= 0 && cursor.column < screen_columns &&
                           cursor.row >= 0 && cursor.row < screen_rows;
    // The looks are 0 for no cursor, 1 for an underline and 2 for a block.
    const int look = cursor.hidden() || !on_screen ? 0 : cursor.underline() ? 1 : 2;
    if (look != cursor_look_) {
        if (look == 0) {
            out += "\x1b[?25l";
        } else {
            if (options_.cursor == CursorDialect::linux_console)
                out += look == 1 ? "\x1b[?2c" : "\x1b[?6c";
            else
                out += look == 1 ? "\x1b[3 q" : "\x1b[1 q";
            // Coming from hidden (0) or unknown (-1), the cursor must also be switched on; between
            // underline and block the shape is enough.
            if (cursor_look_ <= 0) out += "\x1b[?25h";
        }
        cursor_look_ = look;
    }
    // This comes after the cells, since writing them drags the terminal's cursor along. If nothing
    // changed, no bytes are added and the caller gets an empty string.
    if (look != 0) move_to(out, cursor.column, cursor.row, sent_);

    if (out.empty()) return out;
    std::string frame;
    frame.reserve(out.size() + sync_begin.size() + sync_end.size());
    frame += sync_begin;
    frame += out;
    frame += sync_end;
    return frame;
}

// The cells keep their values while bit 7 changes its meaning, so the comparison in encode() would
// miss them.
void FrameEncoder::set_blink(bool blink) {
    if (blink == options_.blink) return;
    options_.blink = blink;
    resend_blinking_cells();
}

// The phase is remembered even while soft blinking is off, but only then is nothing sent again for
// it.
void FrameEncoder::set_blink_phase(bool shown) {
    if (shown == blink_phase_shown_) return;
    blink_phase_shown_ = shown;
    if (soft_blinking()) resend_blinking_cells();
}

// Only marks cells; the next encode() sends them. It is enough to look at the cells as last sent,
// because a cell that has changed since goes out anyway.
void FrameEncoder::resend_blinking_cells() {
    for (std::size_t i = 0; i < screen_cells; ++i)
        if (cell_attr(sent_[i]) & 0x80) stale_.set(i);
}

std::string FrameEncoder::notice(int columns, int rows) {
    std::string out(sync_begin);
    out += "\x1b[0m\x1b[2J\x1b[?25l";
    const std::string lines[] = {
        "Please make this terminal at least 80x25.",
        "It is now " + std::to_string(columns) + "x" + std::to_string(rows) + ".",
        "Ctrl-C leaves the program.",
    };
    for (int i = 0; i < 3 && i < rows; ++i) {
        out += "\x1b[";
        append_number(out, i + 1);
        out += 'H';
        // A negative width turned into size_t would be huge and cut nothing off, hence the lower
        // bound of 0.
        out += lines[i].substr(0, static_cast<std::size_t>(std::max(0, columns)));
    }
    out += sync_end;
    // The message has replaced the picture and hidden the cursor, so the next encode() must start
    // from a cleared screen.
    invalidate();
    return out;
}

// Each glyph is written at the start of the probe row and followed by a request for the cursor
// position: column 2 in the answer means one cell wide, column 3 two. The closing status request
// gives feed() an end mark even if position reports fail to come.
GlyphWidthProbe::GlyphWidthProbe(const FrameEncoder& encoder) {
    for (GlyphGroup group : glyph_groups) {
        request_ += "\x1b[" + std::to_string(probe_row) + "H";
        request_ += encoder.glyph(probe_glyph(group));
        request_ += "\x1b[6n";
    }
    request_ += "\x1b[5n";
}

// Takes input in pieces of any size and keeps an unfinished sequence in pending_ for the next
// call. Answers are consumed and everything else goes to input_ in its order: ESC [ 2 ; 2 R
// records column 2, while ESC [ A passes through as typed.
bool GlyphWidthProbe::feed(std::string_view bytes) {
    pending_ += bytes;
    std::size_t i = 0;
    while (i < pending_.size()) {
        if (pending_[i] != '\x1b') {
            input_ += pending_[i++];
            continue;
        }
        // ESC [ digits (; digits) and a final byte: an answer when it is R for our row or n.
        std::size_t j = i + 1;
        // An ESC at the very end may be the Escape key or the start of an answer, so it waits for
        // more bytes or for finish().
        if (j >= pending_.size()) break;
        if (pending_[j] != '[') {
            input_ += pending_[i++];
            continue;
        }
        ++j;
        int numbers[2] = {0, 0}, count = 0;
        bool digits = false;
        while (j < pending_.size() &&
               ((pending_[j] >= '0' && pending_[j] <= '9') || pending_[j] == ';')) {
            if (pending_[j] == ';') {
                // A second semicolon stops the scan before numbers[] could be indexed past its
                // end; it then serves as the final byte, matches no answer, and the sequence is
                // passed on.
                if (++count > 1) break;
            } else if (numbers[count] < 10000) {
                numbers[count] = numbers[count] * 10 + (pending_[j] - '0');
                digits = true;
            }
            ++j;
        }
        if (j >= pending_.size()) break;  // the rest is still on its way
        const char final = pending_[j];
        const bool position = final == 'R' && count == 1 && numbers[0] == probe_row;
        const bool status = final == 'n' && count == 0 && digits;
        if (!position && !status) {
            input_ += pending_[i++];  // not ours: a key, left for the decoder whole
            continue;
        }
        // Reports come back in the order of the requests, so the first belongs to the first entry
        // of glyph_groups, and so on.
        if (position && answers_ < columns_.size()) columns_[answers_++] = numbers[1];
        if (status || answers_ == columns_.size()) done_ = true;
        i = j + 1;
    }
    pending_.erase(0, i);
    return done_;
}

// Ends the wait without a full set of answers. Bytes held back as a possible answer are released
// as input, so a lone Escape key is not lost.
void GlyphWidthProbe::finish() {
    input_ += pending_;
    pending_.clear();
    done_ = true;
}

std::string GlyphWidthProbe::take_input() {
    std::string out;
    // The swap leaves input_ empty, so the same bytes are not handed out twice.
    out.swap(input_);
    return out;
}

std::vector<GlyphGroup> GlyphWidthProbe::narrow_groups() const {
    std::vector<GlyphGroup> narrow;
    for (std::size_t k = 0; k < glyph_groups.size(); ++k)
        if (columns_[k] == 2) narrow.push_back(glyph_groups[k]);
    return narrow;
}

}  // namespace pc::vt
