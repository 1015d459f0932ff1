/*
 * Draws a text-mode menu by writing character and attribute cells into the PC's video array. The
 * larger drawing calls hide the mouse pointer, paint and show it again, and these pairs nest:
 * draw_boxes calls draw_box, which calls draw_frame. Inside such a pair they use fill_cells,
 * write_text and put_char, which leave the pointer alone. Colours come from the document's hues,
 * which detect_display may change, so it belongs before any drawing. box_mode is shared state that
 * tells draw_frame whether it paints a menu box or a plain frame.
 */
#include "menucore/text_screen.h"

#include <algorithm>

namespace menucore {

// Works in place and stops at the first zero byte, so whatever lies behind the terminator keeps
// its value.
void blank_control_characters(std::span<Byte> text) {
    for (Byte& ch : text) {
        // The zero test has to come first, or the next line would turn the terminator into a
        // space.
        if (ch == 0) return;
        if (ch <= 31) ch = 0x20;
    }
}

namespace {

constexpr Byte shade_char = 0xB0;  // "░", the outer frame's background
constexpr Byte clock_attr = 0x04;  // red on black
constexpr int clock_row = 24;

bool on_screen(int column, int row) {
    return column >= 0 && column < pc::screen_columns && row >= 0 && row < pc::screen_rows;
}

// Rows are stored one after another: with 80 columns, column 2 of row 3 is cell 242. The index is
// meaningful only for a position that on_screen accepts.
std::size_t cell_index(int column, int row) {
    return static_cast<std::size_t>(row * pc::screen_columns + column);
}

// A hue is a word, but only its low byte fits in a cell: 0x011F gives 0x1F.
Byte attr_byte(Word hue) { return static_cast<Byte>(hue & 0xFF); }

}  // namespace

TextScreen::TextScreen(pc::PC& pc, Flavor flavor, MenuDocument& doc, ScreenImage& image,
                       Word& custom_background, ScreenHost& host)
    : pc_(pc),
      flavor_(flavor),
      doc_(doc),
      image_(image),
      custom_background_(custom_background),
      host_(host) {}

// ---- Start-up and cursor -----------------------------------------------------------------------

void TextScreen::detect_display() {
    // Bits 4 and 5 of the BIOS equipment word give the initial display, and both set (3) means
    // monochrome.
    const int kind = (pc_.equipment_word() >> 4) & 3;
    if (kind == 3) {
        mono_display = 1;
        // The document's own hues are handed over, so all later drawing picks up the monochrome
        // set.
        force_mono_hues(doc_.hues);
    }
    // Adapter codes other than monochrome are served by the colour screen.
    if (flavor_ == Flavor::runtime) pc_.set_video_mode(kind == 3 ? 7 : 3);
}

// Leaves the pointer hidden, so a caller that goes on drawing has to show it again itself.
void TextScreen::clear_screen() {
    host_.hide_pointer();
    pc_.video().fill(pc::make_cell(0, 0x07));
}

// Bit 5 of the start line (0x20) switches the hardware cursor off.
void TextScreen::hide_cursor() { pc_.set_cursor_type(0x20, 0); }

void TextScreen::show_cursor() { pc_.set_cursor_type(12, 13); }

// Zero gives a cursor as tall as the character, anything else a low bar. Monochrome characters
// have more scan lines than the 8 of colour text, hence the larger numbers.
void TextScreen::set_cursor_shape(Word insert_mode) {
    if (insert_mode == 0)
        pc_.set_cursor_type(0, mono_display != 0 ? 13 : 8);
    else if (mono_display != 0)
        pc_.set_cursor_type(11, 13);
    else
        pc_.set_cursor_type(7, 8);
}

void TextScreen::move_cursor(int column, int row, int old_column, int old_row, Word hue) {
    // A zero in either old coordinate means there is no previous cell to repaint, so nothing in
    // column 0 or row 0 is recoloured here.
    if (old_column != 0 && old_row != 0 && on_screen(old_column, old_row)) {
        const Word attr = hue != 0 ? hue : doc_.hues.highlight_hue;
        auto& cell = pc_.video()[cell_index(old_column, old_row)];
        cell = pc::make_cell(pc::cell_char(cell), attr_byte(attr));
    }
    pc_.set_cursor_position(column, row);
}

// ---- Cells -------------------------------------------------------------------------------------

void TextScreen::put_char(int column, int row, Byte ch, Word hue) {
    // Positions off the screen are dropped without notice. Callers such as draw_frame and
    // write_text rely on this for edges that stick out.
    if (on_screen(column, row))
        pc_.video()[cell_index(column, row)] = pc::make_cell(ch, attr_byte(hue));
}

void TextScreen::fill_rect(int x1, int x2, int y1, int y2, Word hue, Byte ch) {
    host_.hide_pointer();
    fill_cells(x1, x2, y1, y2, hue, ch);
    host_.show_pointer();
}

// x2 and y2 are exclusive: x1 = 2 and x2 = 5 fill columns 2, 3 and 4. The range is clipped first,
// so an area wholly outside the screen costs no loop steps.
void TextScreen::fill_cells(int x1, int x2, int y1, int y2, Word hue, Byte ch) {
    const int left = std::max(x1, 0), right = std::min(x2, pc::screen_columns);
    const int top = std::max(y1, 0), bottom = std::min(y2, pc::screen_rows);
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) put_char(x, y, ch, hue);
}

void TextScreen::put_text(int x1, int x2, int row, std::span<Byte> text, Word hue, Byte fill) {
    host_.hide_pointer();
    write_text(x1, x2, row, text, hue, fill);
    host_.show_pointer();
}

void TextScreen::put_text(int x1, int x2, int row, std::string_view text, Word hue, Byte fill) {
    host_.hide_pointer();
    write_text(x1, x2, row, text, hue, fill);
    host_.show_pointer();
}

// Writes the text, then one zero cell, then the fill character up to x2, which is exclusive. "ABC"
// with x1 = 4, x2 = 10 and fill '.' gives A, B, C, a zero cell and two dots. The caller's buffer
// changes: its control characters become spaces.
void TextScreen::write_text(int x1, int x2, int row, std::span<Byte> text, Word hue, Byte fill) {
    const auto n = static_cast<long>(field_text(text).size());
    const long width = static_cast<long>(x2) - x1;
    for (long i = 0; i < width; ++i) {
        // Past the right edge the loop still runs while text remains, because the hidden part of
        // the buffer must have its control characters replaced too.
        if (i >= n && x1 + i >= pc::screen_columns) break;
        Byte ch = 0;
        if (i < n) {
            Byte& source = text[static_cast<std::size_t>(i)];
            if (source >= 1 && source <= 31) source = 0x20;
            ch = source;
        } else if (i > n) {
            ch = fill;
        }
        put_char(static_cast<int>(x1 + i), row, ch, hue);
    }
}

void TextScreen::write_text(int x1, int x2, int row, std::string_view text, Word hue, Byte fill) {
    // The same rules as for a byte field, without changing the caller's (constant) text.
    const auto end = text.find('\0');
    const auto n = static_cast<long>(end == std::string_view::npos ? text.size() : end);
    const long width = static_cast<long>(x2) - x1;
    // With no buffer to update, this version can stop at the right edge even when text is left.
    for (long i = 0; i < width && x1 + i < pc::screen_columns; ++i) {
        Byte ch = 0;
        if (i < n) {
            ch = static_cast<Byte>(text[static_cast<std::size_t>(i)]);
            if (ch >= 1 && ch <= 31) ch = 0x20;
        } else if (i > n) {
            ch = fill;
        }
        put_char(static_cast<int>(x1 + i), row, ch, hue);
    }
}

void TextScreen::recolour(int column, int width, int row, Word hue) {
    // Hue 0 stands for the outer hue with its foreground bits inverted: 0x17 becomes 0x18.
    const Word attr = hue != 0 ? hue : static_cast<Word>(doc_.hues.outer_hue ^ 0x0F);
    host_.hide_pointer();
    if (row >= 0 && row < pc::screen_rows) {
        const long first = std::max(column, 0);
        // Clips to the part of the row on screen: column -2 with width 5 recolours columns 0 to 2.
        const long last = std::min<long>(static_cast<long>(column) + width, pc::screen_columns);
        for (long x = first; x < last; ++x) {
            auto& cell = pc_.video()[cell_index(static_cast<int>(x), row)];
            cell = pc::make_cell(pc::cell_char(cell), attr_byte(attr));
        }
    }
    host_.show_pointer();
}

// A position off the screen reads as 0, which text_end and read_field treat as blank.
Byte TextScreen::char_at(int column, int row) const {
    return on_screen(column, row) ? pc::cell_char(pc_.video()[cell_index(column, row)]) : 0;
}

pc::Cell TextScreen::cell_at(int column, int row) const {
    return on_screen(column, row) ? pc_.video()[cell_index(column, row)] : pc::Cell{0};
}

void TextScreen::set_cell(int column, int row, pc::Cell cell) {
    if (on_screen(column, row)) pc_.video()[cell_index(column, row)] = cell;
}

// ---- Builder's in-place editing helpers --------------------------------------------------------

void TextScreen::shift_cells_right(int start, int row, int end) {
    // Goes from right to left so that each cell is copied before it is overwritten. With start 4
    // and end 8, cells 7, 6 and 5 move to 8, 7 and 6, and cell 5 keeps its old content for the
    // caller to replace.
    for (int x = std::min(end - 1, pc::screen_columns); x >= start + 1; --x)
        set_cell(x + 1, row, cell_at(x, row));
}

// Takes end before row, while shift_cells_right takes row before end. With start 4 and end 8,
// cells 5, 6 and 7 move to 4, 5 and 6, and cell 7 is emptied.
void TextScreen::shift_cells_left(int start, int end, int row, Word hue) {
    for (int x = std::max(start + 1, 0); x <= end - 1 && x <= pc::screen_columns; ++x)
        set_cell(x - 1, row, cell_at(x, row));
    put_char(end - 1, row, 0, hue);
}

// Finds the column just after the last character that is not zero, space or carriage return. The
// cell at start is not looked at, and a blank field returns end, not start.
int TextScreen::text_end(int start, int end, int row) const {
    for (int x = end; x >= start + 1; --x) {
        const Byte ch = char_at(x, row);
        if (ch != 0 && ch != 0x20 && ch != 0x0D) return x + 1;
    }
    return end;
}

void TextScreen::read_field(int column, int width, int row, std::span<Byte> buffer) const {
    if (width < 0 || buffer.empty()) return;
    // The buffer holds width characters and the terminator; a shorter buffer cuts the field.
    const std::size_t n = std::min(static_cast<std::size_t>(width), buffer.size() - 1);
    // One byte more than n is cleared for the terminator; n is at most the size less one, so it
    // fits. Bytes further on are not touched.
    std::fill(buffer.begin(), buffer.begin() + static_cast<long>(n) + 1, Byte{0});
    bool seen_text = false;
    for (std::size_t i = 0; i < n; ++i) {
        const Byte ch = char_at(column + static_cast<int>(i), row);
        if (ch >= 0x20) {
            seen_text = true;
            buffer[i] = ch;
        } else if (!seen_text) {
            // Empty cells before the first character become spaces, so the text keeps its indent;
            // later ones stay zero and end the field. Cells 0, 'A', 0, 'B' are read as " A" for
            // anyone who stops at the zero.
            buffer[i] = 0x20;
        }
    }
}

// ---- Frames and the menu layout ----------------------------------------------------------------

void TextScreen::draw_frame(int x1, int x2, int y1, int y2, Word hue,
                            std::span<const Byte, 8> style) {
    // Here x2 and y2 are the frame's own last column and row, unlike the exclusive ends of
    // fill_cells. The style holds top left, top, top right, left, right, bottom left, bottom and
    // bottom right.
    const HueSet& hues = doc_.hues;
    const bool shading = doc_.shading == 1;
    const bool custom = custom_background_ != 0;
    const Word margin =
        (hue == hues.highlight_hue && hue != hues.frame_hue) ? hues.highlight_hue : hues.text_hue;

    host_.hide_pointer();
    // Over a custom background a plain frame draws nothing at all, and a box gets only its blank
    // fill, without borders.
    if (box_mode == 0) {
        if (!custom) fill_cells(x1, x2, y1, y2, hue, shade_char);
    } else {
        fill_cells(x1, x2, y1, y2, hue, 0);
    }
    // Shading imitates light from the top left: bit 3 brightens the upper and left edges (0x17 to
    // 0x1F), and clearing bit 0 dims the lower and right ones (0x17 to 0x16).
    const Word light = (hue == hues.text_hue && shading) ? static_cast<Word>(hue | 0x08) : hue;
    const Word dark = (y2 < 22 && shading) ? static_cast<Word>(hue & 0xFE) : light;
    if (!custom) {
        const Byte inner_blank = flavor_ == Flavor::runtime ? 0x20 : 0;
        const int top = std::max(y1 + 1, 0), bottom = std::min(y2 - 1, pc::screen_rows - 1);
        for (int y = top; y <= bottom; ++y) {
            put_char(x1, y, style[3], light);
            if (box_mode == 1) {
                put_char(x2 - 1, y, inner_blank, margin);
                put_char(x1 + 1, y, inner_blank, margin);
            }
            put_char(x2, y, style[4], dark);
        }
        const int left = std::max(x1, 0), right = std::min(x2, pc::screen_columns - 1);
        for (int x = left; x <= right; ++x) {
            put_char(x, y1, style[1], light);
            put_char(x, y2, style[6], dark);
        }
        // The corners come last, since the loop above has put edge characters in those four cells.
        put_char(x1, y1, style[0], light);
        put_char(x1, y2, style[5], dark);
        put_char(x2, y1, style[2], light);
        put_char(x2, y2, style[7], dark);
    }
    host_.show_pointer();
}

void TextScreen::draw_boxes(int count, Word hue,
                            std::span<const Field<topic_title_width>, 5> titles) {
    host_.hide_pointer();
    box_mode = 1;
    // Lays the saved picture down before the boxes, or it would cover them. With 80 columns, cell
    // 165 goes to column 5 of row 2.
    if (custom_background_ != 0)
        for (int i = 0; i < image_cells; ++i)
            set_cell(i % pc::screen_columns, i / pc::screen_columns,
                     image_[static_cast<std::size_t>(i)]);
    // The order in which the boxes appear.
    constexpr std::array<int, 5> order{1, 4, 2, 3, 0};
    // Box k starts at row 7 + 3k, so the five start at 7, 10, 13, 16 and 19. With a count of 3 the
    // boxes appear in the order 1, 2, 0.
    for (int k : order)
        if (count > k) draw_box(7 + 3 * k, titles[static_cast<std::size_t>(k)], hue);
    box_mode = 0;
    host_.show_pointer();
}

void TextScreen::draw_box(int row, std::span<const Byte> title, Word hue) {
    const HueSet& hues = doc_.hues;
    // The text hue is tested first, so if text and highlight hues are equal the normal frame hue
    // wins.
    const Word frame_hue = hue == hues.text_hue        ? hues.frame_hue
                           : hue == hues.highlight_hue ? hues.highlight_frame_hue
                                                       : hue;
    host_.hide_pointer();
    // draw_frame reads box_mode, so it is set before the call and cleared afterwards; left at 1,
    // it would turn the next plain frame into a box.
    box_mode = 1;
    draw_frame(2, 23, row, row + 2, frame_hue, frame_styles[style_index()]);
    // At most 18 characters of the title; a copy, as the title is the caller's constant.
    Field<topic_title_width + 1> text{};
    // The copy is zeroed and one byte longer than a title, so even a full title ends in a zero.
    std::copy_n(title.begin(), std::min<std::size_t>(title.size(), topic_title_width),
                text.begin());
    write_text(4, 22, row + 1, text, hue, 0);
    box_mode = 0;
    // Highlighting a box also brings up its page. The topic is worked back from the row: 13 gives
    // (13 - 7) / 3 = 2. box_mode is already 0 again when the host paints.
    if (hue == hues.highlight_hue) {
        const int k = (row - 7) / 3;
        if (k >= 0 && k < topic_slots) host_.paint_page(k);
    }
    host_.show_pointer();
}

void TextScreen::draw_page(std::span<const Field<40>, 8> lines, int first_row, Word hue) {
    host_.hide_pointer();
    for (int i = 0; i < 8; ++i) {
        const auto& line = lines[static_cast<std::size_t>(i)];
        for (int j = 0; j < 40; ++j) {
            const Byte ch = line[static_cast<std::size_t>(j)];
            // Zero bytes are drawn as spaces, so a short line wipes what the previous page had in
            // columns 28 to 67.
            put_char(28 + j, first_row + i, ch == 0 ? Byte{0x20} : ch, hue);
        }
    }
    host_.show_pointer();
}

std::size_t TextScreen::style_index() const {
    return std::min<std::size_t>(doc_.frame_style, frame_styles.size() - 1);
}

// ---- Builder's key wait with clock -------------------------------------------------------------

void TextScreen::wait_key_with_clock() {
    pc::WaitPlan plan(pc_);  // the clock's next minute, or a key
    for (;;) {
        const pc::TimeOfDay now = pc_.time_of_day();
        plan.next_minute();
        // The second test catches the hour's turn, where the minute falls from 59 to 0 and is not
        // greater than the last one.
        if (now.minute > last_clock_minute_ || (now.minute == 0 && last_clock_minute_ > 0) ||
            clock_refresh != 0)
            draw_clock(now.hour, now.minute);
        last_clock_minute_ = now.minute;
        // The waiting key is not read here and stays for the caller. A set clock_refresh draws the
        // clock once and ends the wait without a key.
        if (clock_refresh != 0 || pc_.key_waiting()) break;
    }
    clock_refresh = 0;
}

void TextScreen::draw_clock(int hour, int minute) {
    // Twelve-hour display without a marker: 17:05 shows as 05:05, while hour 0 stays 00.
    const int h = hour > 12 ? hour - 12 : hour;
    const auto digit = [](int v) { return static_cast<Byte>('0' + v % 10); };
    put_char(0, clock_row, digit(h / 10), clock_attr);
    put_char(1, clock_row, digit(h), clock_attr);
    put_char(2, clock_row, ':', clock_attr);
    put_char(3, clock_row, digit(minute / 10), clock_attr);
    put_char(4, clock_row, digit(minute), clock_attr);
}

// ---- Leaving -----------------------------------------------------------------------------------

void TextScreen::fatal_message(std::string_view text) {
    // Shows the text on row 10 in columns 20 to 59, cut at 40 characters, and does not return to
    // its caller.
    clear_screen();
    // The pointer stays hidden: the program ends here.
    write_text(20, 60, 10, text, doc_.hues.instruct_hue, 0);
    show_cursor();
    pc_.set_error_message(text);
    // Leaves by exception, so the callers' destructors run on the way out.
    throw pc::ProgramExit{1};
}

}  // namespace menucore
