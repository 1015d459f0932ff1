// The painter's own screen and mouse layers: cells straight into video memory, dialogs with
// their shadows, the text cursor, and the mouse with its button state machine and event wait.
#include <algorithm>

#include "tintpad.h"

namespace tintpad {

ScreenImage initial_layout() {
    ScreenImage image;
    image.fill(background_cell);
    auto mark = [&](int left, int right, int top, int bottom, pc::Cell value) {
        for (int r = top; r <= bottom; ++r)
            for (int c = left; c <= right; ++c)
                image[static_cast<std::size_t>(r * picture_columns + c)] = value;
    };
    mark(2, 22, 7, 8, immovable_cell);    // the first topic box, always there
    mark(27, 76, 8, 19, immovable_cell);  // the page of the selected box
    for (int top : {10, 13, 16, 19}) mark(2, 22, top, top + 1, optional_cell);  // boxes 2 to 5
    return image;
}

std::array<std::uint8_t, picture_cells * 2> picture_bytes(const ScreenImage& image) {
    std::array<std::uint8_t, picture_cells * 2> bytes{};
    for (std::size_t i = 0; i < image.size(); ++i) {
        bytes[2 * i] = pc::cell_char(image[i]);
        bytes[2 * i + 1] = pc::cell_attr(image[i]);
    }
    return bytes;
}

// ---- Screen layer ----------------------------------------------------------------------------

void Tintpad::write_cell(int column, int row, pc::Cell cell) {
    if (column < 0 || column >= pc::screen_columns || row < 0 || row >= pc::screen_rows) return;
    pc_.video()[static_cast<std::size_t>(row * pc::screen_columns + column)] = cell;
}

void Tintpad::recolour_cell(int column, int row, std::uint8_t attribute) {
    if (column < 0 || column >= pc::screen_columns || row < 0 || row >= pc::screen_rows) return;
    auto& cell = pc_.video()[static_cast<std::size_t>(row * pc::screen_columns + column)];
    cell = pc::make_cell(pc::cell_char(cell), attribute);
}

void Tintpad::paint_text(int first_column, int end_column, int row, std::string_view text,
                         std::uint8_t hue, std::uint8_t fill_character) {
    PointerOff off(*this);
    // A control character ends the text, as the zero that replaces it would.
    const auto end = std::find_if(text.begin(), text.end(),
                                  [](char ch) { return static_cast<unsigned char>(ch) < 0x20; });
    const std::size_t length = static_cast<std::size_t>(end - text.begin());
    for (int c = first_column; c < end_column; ++c) {
        const auto i = static_cast<std::size_t>(c - first_column);
        std::uint8_t ch = fill_character;
        if (i < length)
            ch = static_cast<std::uint8_t>(text[i]);
        else if (i == length)
            ch = 0;  // the text's terminating zero is written too
        write_cell(c, row, pc::make_cell(ch, hue));
    }
}

void Tintpad::paint_cell(int column, int row, std::uint8_t character, std::uint8_t hue) {
    write_cell(column, row, pc::make_cell(character, hue));
}

void Tintpad::paint_fill(int first_column, int end_column, int first_row, int end_row,
                         std::uint8_t attribute, std::uint8_t character) {
    PointerOff off(*this);
    for (int r = first_row; r < end_row; ++r) {
        // With a character, each row takes the attribute plus its row number.
        const auto hue = static_cast<std::uint8_t>(character == 0 ? attribute : attribute + r);
        for (int c = first_column; c < end_column; ++c)
            write_cell(c, r, pc::make_cell(character, hue));
    }
}

void Tintpad::paint_attr_run(int column, int count, int row, std::uint8_t attribute) {
    PointerOff off(*this);
    for (int c = column; c < column + count; ++c) recolour_cell(c, row, attribute);
}

void Tintpad::draw_shadow(int left, int right, int top, int bottom) {
    for (int c = left + 4; c < left + 4 + (right - left); ++c) recolour_cell(c, bottom, 0x08);
    for (int r = top; r < bottom; ++r)
        for (int c = right; c <= right + 3; ++c) recolour_cell(c, r, 0x08);
}

void Tintpad::draw_dialog(int top, int height, int left, int right, std::string_view title,
                          std::uint8_t frame_hue) {
    PointerOff off(*this);
    const std::uint8_t hue = frame_hue == 0 ? 0x1F : frame_hue;
    const int bottom = top + height;  // the bottom border row
    for (int r = top; r < bottom; ++r)
        for (int c = left; c < right; ++c) paint_cell(c, r, 0, 0x70);
    for (int r : {top - 1, bottom}) {
        paint_cell(left - 1, r, 0, hue);
        for (int c = left; c < right; ++c) paint_cell(c, r, 0xC4, hue);
    }
    for (int r = top; r < bottom; ++r) {
        paint_cell(left - 1, r, 0xBA, hue);
        paint_cell(right, r, 0xBA, hue);
    }
    paint_cell(left - 1, top - 1, 0xD6, hue);
    paint_cell(right, top - 1, 0xB7, hue);
    paint_cell(left - 1, bottom, 0xD3, hue);
    paint_cell(right, bottom, 0xBD, hue);
    if (!title.empty())
        paint_text(left + 3, left + 3 + static_cast<int>(title.size()), top - 1, title, 0x1F, 0);
    draw_shadow(left, right + 1, top, bottom + 1);
}

void Tintpad::hide_text_cursor() { pc_.set_cursor_type(0x20, 0x00); }

void Tintpad::show_text_cursor() {
    pc_.set_cursor_type(12, 13);
    set_text_cursor(23, 23);
}

void Tintpad::set_text_cursor(int column, int row) {
    PointerOff off(*this);
    pc_.set_cursor_position(column, row);
}

void Tintpad::repaint_picture() {
    PointerOff off(*this);
    std::copy(picture.begin(), picture.end(), pc_.video().begin());
}

pc::Key Tintpad::read_key() {
    const std::uint8_t b = pc_.read_key();
    return b == 0 ? pc::extended(pc_.read_key()) : b;
}

// ---- Mouse layer -----------------------------------------------------------------------------

void Tintpad::show_pointer() {
    if (!mouse_present || pointer_visible) return;
    pc_.mouse_show();
    pointer_visible = true;
}

void Tintpad::hide_pointer() {
    if (!mouse_present || !pointer_visible) return;
    pc_.mouse_hide();
    pointer_visible = false;
}

void Tintpad::place_pointer(int column, int row) {
    if (!mouse_present) return;
    if (column == 0) column = 40;
    if (row == 0) row = 21;
    pc_.mouse_set_position((column - 1) * 8, (row - 1) * 8);
    last_press = {column, row};
}

void Tintpad::set_pointer_shape(std::uint8_t character) {
    hide_pointer();
    if (character != 0)
        pc_.mouse_set_text_pointer(0x0000, static_cast<std::uint16_t>(0x0F00 + character));
    else
        pc_.mouse_set_text_pointer(0x7FFF, 0x7700);
    show_pointer();
}

void Tintpad::poll_mouse() {
    left_press = right_press = both_press = false;
    if (!mouse_present || !pointer_visible) return;

    const pc::MouseReading reading = pc_.mouse_read();
    const Position at{reading.x / 8, reading.y / 8};
    // The middle button counts as both: a touchpad sends a press of both buttons as the middle one.
    const unsigned buttons = (reading.buttons & 4u) ? 3u : reading.buttons & 3u;
    buttons_before = polled_buttons;
    polled_buttons = buttons;

    // A left button dragged onto another cell counts as a new press there.
    if (modal_mode == 0 && button_state == 1 && at != last_press) button_state = 0;
    if (buttons == 0) button_state = 0;
    if (button_state == 0 && buttons == 2) {
        right_press = true;
        button_state = 2;
    }
    if (buttons == 3) {
        both_press = true;
        button_state = 3;
    }
    if (button_state == 0 && buttons == 1) {
        left_press = true;
        button_state = 1;
        right_press = false;
        // In the selection menu (and while typing) the character grid answers at once.
        if (modal_mode == 1 && at.column >= 1 && at.column <= 16 && at.row >= 1 && at.row <= 16) {
            pointer_char = current_char;
            current_char = static_cast<std::uint8_t>((at.row - 1) * 16 + (at.column - 1));
        }
    }
    if (modal_mode == 0 && current_char != pointer_char) {
        const bool invisible = current_char == 0 || current_char == 0x20;
        set_pointer_shape(invisible ? 0x5F : current_char);
        pointer_char = current_char;
    }
    // The status row lies outside the picture: a press there is no event for any tool. The
    // button state still follows it, so the button must be released or dragged back in.
    if (at.row >= picture_rows) {
        left_press = right_press = both_press = false;
        return;
    }
    if (left_press || right_press) last_press = at;
}

// On the drawing screen a press of one button alone, just made, waits for one clock reading: the
// other button may follow a few milliseconds later, and both together must open the fill menu
// without first placing a cell or opening the selection menu. Held back, the wait ends without an
// event and the still-held button makes the press anew at the next poll; a button released within
// the reading still makes its press, where it was pressed. True while the press is held back.
bool Tintpad::hold_first_press(const pc::TimeOfDay& now) {
    if (modal_mode != 0 || both_press) {
        held_press.reset();
        return false;
    }
    if (left_press || right_press) {
        if (!held_press && buttons_before != 0) return false;  // a drag, or a change while held
        if (held_press && held_press->at != last_press) {
            // Dragged on while held: drawing, not reaching for the other button. The held press
            // counts where it was made; the cell dragged onto comes at the next poll.
            left_press = held_press->left;
            right_press = !held_press->left;
            last_press = held_press->at;
            button_state = 0;
            held_press.reset();
            return false;
        }
        if (!held_press) held_press = HeldPress{now, left_press, last_press};
        if (held_press->reading == now) {
            left_press = right_press = false;
            button_state = 0;
            wait_plan.next_tick();  // the clock may show another reading at the next tick
            return true;
        }
        held_press.reset();  // a reading later, the press stands alone
        return false;
    }
    if (held_press && polled_buttons == 0) {
        (held_press->left ? left_press : right_press) = true;
        last_press = held_press->at;
        held_press.reset();
    }
    return false;
}

void Tintpad::wait_for_event(bool drawing_screen) {
    for (;;) {
        const pc::TimeOfDay now = pc_.time_of_day();
        if (mouse_present) poll_mouse();
        if (drawing_screen && hold_first_press(now)) break;
        if (left_press && modal_mode == 0) {
            if (pace_reference && *pace_reference == now) {
                // Held back: the still-held button makes the press anew at a later poll, once
                // the clock has moved on, which it can do at the next tick.
                left_press = false;
                button_state = 0;
                wait_plan.next_tick();
                break;
            }
        }
        // Nothing else the clock says matters: only input can end the wait.
        wait_plan.input_only();
        if (left_press) pace_reference = now;
        if (pc_.key_waiting() || wake_once || left_press || right_press || both_press) break;
    }
    wake_once = 0;
}

}  // namespace tintpad
