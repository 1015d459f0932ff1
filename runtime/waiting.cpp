// The waiting: the loop that idles until a key or a click, the status-line clock, the idle count
// and the screensaver, and the mouse polled while waiting.
#include "keys.h"
#include "zinevue.h"

namespace zinevue {

using menucore::field_text;
using namespace keys;

const std::array<std::array<Byte, saver_logo_width>, saver_logo_height> saver_logo{{
    // " │ ┌ ┬ ┌┬─┐  ┌─┐ ┬─┐ ┐ │ "
    {0x20, 0xB3, 0x20, 0xDA, 0x20, 0xC2, 0x20, 0xDA, 0xC2, 0xC4, 0xBF, 0x20, 0x20,
     0xDA, 0xC4, 0xBF, 0x20, 0xC2, 0xC4, 0xBF, 0x20, 0xBF, 0x20, 0xB3, 0x20, 0x00},
    // " ├─┤ │  │    ├─┤ │ │ └┬┘ "
    {0x20, 0xC3, 0xC4, 0xB4, 0x20, 0xB3, 0x20, 0x20, 0xB3, 0x20, 0x20, 0x20, 0x20,
     0xC3, 0xC4, 0xB4, 0x20, 0xB3, 0x20, 0xB3, 0x20, 0xC0, 0xC2, 0xD9, 0x20, 0x00},
    // " │ └ ┴  ┴    ┘ └ ┘ └  │  "
    {0x20, 0xB3, 0x20, 0xC0, 0x20, 0xC1, 0x20, 0x20, 0xC1, 0x20, 0x20, 0x20, 0x20,
     0xD9, 0x20, 0xC0, 0x20, 0xD9, 0x20, 0xC0, 0x20, 0x20, 0xB3, 0x20, 0x20, 0x00},
    // "     ┐┌─ ┌─ ┐ ┌  ╥       "
    {0x20, 0x20, 0x20, 0x20, 0x20, 0xBF, 0xDA, 0xC4, 0x20, 0xDA, 0xC4, 0x20, 0xBF,
     0x20, 0xDA, 0x20, 0x20, 0xD2, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x00},
    // "     ├┴┐ ├─ └┬┘  ║       "
    {0x20, 0x20, 0x20, 0x20, 0x20, 0xC3, 0xC1, 0xBF, 0x20, 0xC3, 0xC4, 0x20, 0xC0,
     0xC2, 0xD9, 0x20, 0x20, 0xBA, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x00},
    // "     │ └ └─  └   ╥       "
    {0x20, 0x20, 0x20, 0x20, 0x20, 0xB3, 0x20, 0xC0, 0x20, 0xC0, 0xC4, 0x20, 0x20,
     0xC0, 0x20, 0x20, 0x20, 0xD2, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x00},
}};

void Zinevue::wait_for_input() {
    // Between minute changes only a key or the mouse can end the wait: the PC may sleep until the
    // next minute (the clock, the idle count and the screensaver's start) or until input.
    pc::WaitPlan plan(pc_);
    int last = last_minute;
    for (;;) {
        const pc::TimeOfDay now = pc_.time_of_day();
        plan.next_minute();
        const int m = now.minute;
        last_minute = m;
        // Any other minute is a change: after a command or a screensaver that ran across the hour
        // the minute reads lower than before, and the clock must not stay behind until the old
        // minute comes round again.
        const bool changed = m != last;
        if (changed) {
            ++idle_minutes;
            last = m;
            if (idle_minutes > 5) {
                run_screensaver();
                idle_minutes = 0;
                skip_next_escape = 1;
            }
        }
        if (changed || saver_ran == 1) draw_clock(now.hour, m);
        if (mouse_present) poll_mouse();
        if (pc_.key_waiting() || saver_ran == 1 || click_pending == 1) {
            idle_minutes = 0;
            break;
        }
    }
    saver_ran = 0;
}

void Zinevue::draw_clock_now() {
    const pc::TimeOfDay now = pc_.time_of_day();
    last_minute = now.minute;
    draw_clock(now.hour, now.minute);
}

void Zinevue::draw_clock(int hour, int minute) {
    const int h = hour > 12 ? hour - 12 : hour;
    Byte tens, units;
    if (h == 0) {
        tens = '1';
        units = '2';
    } else if (h < 10) {
        tens = ' ';
        units = static_cast<Byte>('0' + h);
    } else {
        tens = '1';
        units = static_cast<Byte>('0' + h % 10);
    }
    screen.put_char(0, 24, tens, red_on_black);
    screen.put_char(1, 24, units, red_on_black);
    screen.put_char(2, 24, ':', red_on_black);
    screen.put_char(3, 24, static_cast<Byte>('0' + minute / 10), red_on_black);
    screen.put_char(4, 24, static_cast<Byte>('0' + minute % 10), red_on_black);
}

void Zinevue::run_screensaver() {
    // The help page waits with the menu in the store; the screensaver must not lose it.
    const auto covered = screen_store;
    save_screen();
    hide_pointer();
    screen.clear_screen();
    if (doc.screensaver_enabled != 0)
        pc_.run_command(field_text(doc.screensaver_command));
    else
        bounce_logo();
    restore_screen();
    screen_store = covered;
    show_pointer();
    if (pc_.key_waiting()) {
        if (pc_.read_key() == 0) pc_.read_key();
    }
    saver_ran = 1;
}

// The built-in screensaver: the picture moves one cell diagonally every three ticks, turning at
// the edges, until a key is waiting.
void Zinevue::bounce_logo() {
    pc::WaitPlan plan(pc_);  // the next frame, or a key
    int x = 0, y = 0, dx = 1, dy = 1, ex = 0, ey = 0;
    auto blank = [&](int column, int row) {
        if (column >= 0 && column < pc::screen_columns && row >= 0 && row < pc::screen_rows)
            screen.put_char(column, row, 0, 0x00);
    };
    while (!pc_.key_waiting()) {
        if (x < 1) {
            ++x;
            dx = 1;
            ex = -2;
        }
        if (x > 53) {
            --x;
            dx = -1;
            ex = 26;
        }
        x += dx;
        if (y < 1) {
            ++y;
            dy = 1;
            ey = -2;
        }
        if (y > 18) {
            --y;
            dy = -1;
            ey = 6;
        }
        y += dy;
        for (int row = y + ey; row <= y + ey + 1; ++row)
            for (int column = x - 2; column <= x + 27; ++column) blank(column, row);
        for (int row = y - 2; row <= y + 8; ++row)
            for (int column = x + ex; column <= x + ex + 1; ++column) blank(column, row);
        for (int j = 0; j < saver_logo_height; ++j)
            for (int i = 0; i < saver_logo_width; ++i)
                screen.put_char(
                    x + i, y + j,
                    saver_logo[static_cast<std::size_t>(j)][static_cast<std::size_t>(i)],
                    doc.hues.highlight_hue);
        const std::uint32_t start = pc_.tick_count();
        plan.ticks_after(start, 3);
        while (pc_.tick_count() - start < 3) {
        }
    }
}

void Zinevue::mouse_init() {
    if (!pc_.mouse_vector_set()) return;
    if (pc_.mouse_reset() != 0xFFFF) return;
    mouse_present = 1;
    park_pointer(40, 3);
    show_pointer();
    pc_.mouse_set_vertical_limits(9, 183);
    pc_.mouse_set_horizontal_limits(9, 631);
}

void Zinevue::hide_pointer() {
    if (mouse_present && pointer_shown) {
        pc_.mouse_hide();
        pointer_shown = 0;
    }
}

void Zinevue::show_pointer() {
    if (mouse_present && !pointer_shown && !pointer_locked) {
        pc_.mouse_show();
        pointer_shown = 1;
    }
}

void Zinevue::park_pointer(int column, int row) {
    if (!mouse_present) return;
    pc_.mouse_set_position((column - 1) * 8, (row - 1) * 8);
    click_col = column;
    click_row = row;
}

void Zinevue::poll_mouse() {
    if (hover_row == 0) hover_row = published_bar_row;
    click_pending = 0;
    if (!mouse_present) return;
    const auto reading = pc_.mouse_read();
    int buttons = reading.buttons;
    int x = reading.x / 8, y = reading.y / 8;
    if (press_waiting) {
        press_waiting = 0;
        button_held = 0;
        buttons = 1;
        x = press_col;
        y = press_row;
    }

    // A click is a new press of the left button alone, counted once however long it is held.
    if (!(button_held == 1 && buttons != 0)) {
        if (buttons == 0) button_held = 0;
        if (button_held == 0 && buttons == 1) {
            button_held = 1;
            click_pending = 1;
        }
    }

    if (click_pending) {
        click_col = x;
        click_row = y;
    } else if (hover_row != 0 && help_showing == 0) {
        const auto& hues = doc.hues;
        const int lines = line_count_of(published_box_row);
        if (x >= 28 && x <= 77 && y >= 8 && y - 8 < lines && y != hover_row) {
            screen.recolour(28, 48, hover_row, hues.text_hue);
            screen.recolour(28, 48, y, hues.highlight_hue);
            hover_row = y;
        }
        if ((y < 8 || y - 8 > lines || x < 27 || x > 78) && hover_row != published_bar_row) {
            screen.recolour(28, 48, hover_row, hues.text_hue);
            screen.recolour(28, 48, published_bar_row, hues.highlight_hue);
            hover_row = published_bar_row;
        }
    }

    if (y == 23 && x >= 68) {
        if (pointer_shaped == 0) {
            set_pointer_shape('Q');
            pointer_shaped = 1;
        }
    } else if (y == 23 && x >= 31 && x <= 39) {
        if (pointer_shaped == 0) {
            set_pointer_shape('?');
            pointer_shaped = 1;
        }
    } else if (pointer_shaped == 1) {
        set_pointer_shape(0);
        pointer_shaped = 0;
    }
}

void Zinevue::set_pointer_shape(Byte ch) {
    if (ch != 0)
        pc_.mouse_set_text_pointer(0x0000, static_cast<std::uint16_t>(0x0F00 + ch));
    else
        pc_.mouse_set_text_pointer(0x7FFF, 0x7700);
}

}  // namespace zinevue
