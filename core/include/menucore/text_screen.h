// The text screen shared by the builder and the runtime: cell primitives writing straight into
// video memory (clipped to the 80x25 screen), frames, the box column with the selected box's page,
// the cursor, the builder's key wait with its clock, and the block-letter title.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "menucore/document.h"

namespace menucore {

// What writing a text does to the text itself: its control characters (1-31), up to its
// terminating zero, become spaces. Drawing a topic title does it to the document's title, so the
// design saved is the one shown.
void blank_control_characters(std::span<Byte> text);

// What each program supplies to the shared drawing code.
class ScreenHost {
public:
    virtual ~ScreenHost() = default;
    // The runtime hides its mouse pointer around multi-cell writes; the builder has no mouse.
    virtual void hide_pointer() {}
    virtual void show_pointer() {}
    // Draws the page of box k (0-4) when draw_box selects it.
    virtual void paint_page(int box) = 0;
};

enum class Flavor { builder, runtime };

class TextScreen {
public:
    // `custom_background` is the document's field in the builder and the program's own flag in
    // the runtime.
    TextScreen(pc::PC& pc, Flavor flavor, MenuDocument& doc, ScreenImage& image,
               Word& custom_background, ScreenHost& host);

    pc::PC& pc() { return pc_; }
    MenuDocument& doc() { return doc_; }
    Flavor flavor() const { return flavor_; }

    // ---- State ---------------------------------------------------------------------------------
    Word mono_display = 0;
    Word box_mode = 0;
    Word clock_refresh = 0;  // builder: the next key wait draws the clock and returns at once

    // ---- Start-up and cursor -------------------------------------------------------------------
    void detect_display();  // runtime also sets video mode 3 or 7
    void clear_screen();
    void hide_cursor();
    void show_cursor();
    void set_cursor_shape(Word insert_mode);                                       // builder
    void move_cursor(int column, int row, int old_column, int old_row, Word hue);  // builder

    // ---- Cells ---------------------------------------------------------------------------------
    void put_char(int column, int row, Byte ch, Word hue);
    void fill_rect(int x1, int x2, int y1, int y2, Word hue, Byte ch);
    // The text is read up to its first zero byte or the end of the span; characters 1-31 in it are
    // replaced by blanks in the caller's text itself.
    void put_text(int x1, int x2, int row, std::span<Byte> text, Word hue, Byte fill);
    void put_text(int x1, int x2, int row, std::string_view text, Word hue, Byte fill);
    void recolour(int column, int width, int row, Word hue);
    Byte char_at(int column, int row) const;

    // ---- Builder's in-place editing helpers ----------------------------------------------------
    void shift_cells_right(int start, int row, int end);
    void shift_cells_left(int start, int end, int row, Word hue);
    int text_end(int start, int end, int row) const;
    // Copies the characters of the field into buffer (width + 1 bytes) as a string.
    void read_field(int column, int width, int row, std::span<Byte> buffer) const;

    // ---- Frames and the menu layout ------------------------------------------------------------
    void draw_frame(int x1, int x2, int y1, int y2, Word hue, std::span<const Byte, 8> style);
    // Box titles in box order; each title is read as at most 18 characters.
    void draw_boxes(int count, Word hue, std::span<const Field<topic_title_width>, 5> titles);
    void draw_box(int row, std::span<const Byte> title, Word hue);
    void draw_page(std::span<const Field<40>, 8> lines, int first_row, Word hue);  // builder

    // ---- Builder's key wait with clock ---------------------------------------------------------
    void wait_key_with_clock();
    void draw_clock(int hour, int minute);

    // ---- Title ---------------------------------------------------------------------------------
    void draw_title_glyph(Byte ch, int column, int row, Word hue);
    void draw_title();

    // Clears the screen, shows the text on row 10, shows the cursor and ends the program with
    // status 1 (throws pc::ProgramExit; the text becomes the program's error message).
    [[noreturn]] void fatal_message(std::string_view text);

private:
    // The primitives without the pointer hooks, for callers that already hid the pointer.
    void fill_cells(int x1, int x2, int y1, int y2, Word hue, Byte ch);
    void write_text(int x1, int x2, int row, std::span<Byte> text, Word hue, Byte fill);
    void write_text(int x1, int x2, int row, std::string_view text, Word hue, Byte fill);
    pc::Cell cell_at(int column, int row) const;
    void set_cell(int column, int row, pc::Cell cell);
    std::size_t style_index() const;

    pc::PC& pc_;
    Flavor flavor_;
    MenuDocument& doc_;
    ScreenImage& image_;
    Word& custom_background_;
    ScreenHost& host_;
    int last_clock_minute_ = 0;
};

// Glyph number 0-31 of a title character.
int title_glyph_index(Byte ch);
// The builder's three built-in fonts: 0 line, 1 block, 2 letter.
const TitleFont& builtin_title_font(int k);
void load_builtin_title_font(MenuDocument& doc, int k);

}  // namespace menucore
