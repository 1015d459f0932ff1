// The screens over the menu and the commands: the introductory screen, the help page, running a
// line's command (and "File Not Found" when there is none), and the screen store they use.
#include <algorithm>
#include <string_view>

#include "keys.h"
#include "zinevue.h"

namespace zinevue {

using menucore::field_text;
using namespace keys;

namespace {

constexpr std::array<Byte, menucore::line_width> help_line(std::string_view text) {
    std::array<Byte, menucore::line_width> line{};
    for (std::size_t i = 0; i < text.size() && i < line.size(); ++i)
        line[i] = static_cast<Byte>(text[i]);
    return line;
}

}  // namespace

const std::array<std::array<Byte, menucore::line_width>, 10> help_text{{
    help_line(" - Page Up/Down, Tab or Spacebar shows the   "),
    help_line("next menu. The Arrow/Cursor Key moves the    "),
    help_line("highlight bar to your chosen menu selection. "),
    help_line(" - You may also press the keyboard letter or "),
    help_line("number matching first character of the menu  "),
    help_line("selection, to move the highlight to it.      "),
    help_line(" - 'Enter' key selects the highlighted line. "),
    help_line(" - 'ESC' key escapes from selections & also  "),
    help_line("from this menu itself, upon confirmation.    "),
    help_line(""),
}};

bool Zinevue::show_intro() {
    const auto& hues = doc.hues;
    const auto& style = menucore::frame_styles[std::min<std::size_t>(doc.frame_style, 5)];
    screen.box_mode = 0;
    screen.draw_frame(0, 79, 0, 22, hues.outer_hue, style);
    if (custom_background == 0) screen.draw_title();
    screen.put_text(24, 49, 6, doc.edition_line, hues.highlight_hue, 0);
    screen.draw_boxes(topic_count(), hues.text_hue, topic_titles());
    screen.draw_frame(26, 77, 7, 20, hues.frame_hue, style);
    screen.fill_rect(27, 77, 8, 20, hues.text_hue, 0x20);
    screen.put_text(28, 77, 15, "", hues.text_hue, 0xC4);
    for (int i = 0; i < menucore::lower_intro_lines; ++i)
        screen.put_text(28, 77, 16 + i, doc.lower_intro_text[static_cast<std::size_t>(i)],
                        hues.text_hue, 0);
    for (int i = 0; i < menucore::intro_lines; ++i)
        screen.put_text(28, 77, 8 + i, doc.intro_text[static_cast<std::size_t>(i)], hues.text_hue,
                        0);
    const auto& blink = doc.blink_area;
    screen.recolour(blink.blink_left, blink.blink_right - blink.blink_left, blink.blink_top, 0xF0);
    screen.put_text(30, 42, 24, "<ESC> QUITS", hues.instruct_hue, 0);
    screen.put_text(26, 49, 21, "   <hit any key>", hues.highlight_hue, 0);

    // The screen stays up until a key or a click; a screensaver run alone does not answer it.
    do {
        wait_for_input();
    } while (click_pending == 0 && !pc_.key_waiting());

    bool quit = false;
    bool run_popup = false;
    if (click_pending) {
        if (doc.popup_enabled == 1)
            run_popup = true;
        else
            click_pending = 0;
    } else {
        const Byte k = pc_.read_key();
        if (k == 0) pc_.read_key();
        if (k == esc)
            quit = true;
        else
            run_popup = doc.popup_enabled == 1;
    }
    if (run_popup) {
        save_screen();
        doc.popup_command[48] = 0;
        hide_pointer();
        screen.show_cursor();
        pc_.run_command(field_text(doc.popup_command));
        screen.hide_cursor();
        restore_screen();
        show_pointer();
    }
    if (quit) return true;

    screen.fill_rect(28, 77, 18, 20, hues.text_hue, 0);
    if (mouse_present) pc_.mouse_set_vertical_limits(9, 191);
    hide_pointer();
    if (custom_background == 0) {
        for (int i = 0; i <= 35; ++i) {
            screen.put_char(26 + i, 21, 0xB0, hues.outer_hue);
            screen.put_char(21 + i, 22, style[6], hues.outer_hue);
        }
    }
    show_pointer();
    return false;
}

void Zinevue::show_help() {
    help_showing = 1;
    const auto& hues = doc.hues;
    screen.put_text(28, 76, 8, "\xC4\xC4 HELP", hues.highlight_hue, 0xC4);
    hide_pointer();
    for (int i = 0; i < 10; ++i)
        for (int j = 0; j < menucore::line_width; ++j)
            screen.put_char(28 + j, 9 + i,
                            help_text[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)],
                            hues.text_hue);
    show_pointer();
    // A screensaver run does not close the page; only a key or a click does.
    do {
        wait_for_input();
    } while (click_pending == 0 && !pc_.key_waiting());
    if (click_pending == 0) {
        if (pc_.read_key() == 0) pc_.read_key();
    }
    help_showing = 0;
}

void Zinevue::run_selection(int selected_box_row, int selected_bar_row) {
    const int t = (selected_box_row - 7) / 3;
    const int i = selected_bar_row - 8;
    if (selected_box_row < 7 || t >= menucore::topic_slots || i < 0 ||
        i >= menucore::lines_per_topic)
        return;
    auto& c = doc.topics[static_cast<std::size_t>(t)].commands[static_cast<std::size_t>(i)];
    if (c[0] == ' ' || c[1] == ' ') return;

    // Is there anything whose name starts with the command's first four characters?
    std::copy_n(c.begin(), 4, command_buffer.begin());
    command_buffer[4] = '*';
    command_buffer[5] = '.';
    command_buffer[6] = '*';
    command_buffer[7] = 0;
    if (!pc_.find_first(field_text(command_buffer), pc::dos_attr_directory)) {
        screen.put_text(28, 49, 18, c, doc.hues.outer_hue, 0);
        screen.put_text(28, 49, 19, "File Not Found", doc.hues.outer_hue, 0);
        hold_not_found_message();
        screen.put_text(28, 49, 18, " ", doc.hues.text_hue, 0);
        screen.put_text(28, 49, 19, " ", doc.hues.text_hue, 0);
        return;
    }

    std::copy_n(c.begin(), 47, command_buffer.begin());
    command_buffer[48] = 0;  // byte 47 is never written: the command is at most 47 characters
    save_screen();
    screen.show_cursor();
    hide_pointer();
    pc_.run_command("cls");
    pc_.run_command(field_text(command_buffer));
    screen.hide_cursor();
    restore_screen();
    show_pointer();
    park_pointer(40, 7);
}

// Keeps the not-found message readable until the reader presses a key or the left button, or a
// few seconds pass. The key stays in the keyboard buffer and the press is handed to the next mouse
// poll at the cell where it happened (the menu may park the pointer in between), so either still
// acts in the menu.
void Zinevue::hold_not_found_message() {
    const std::uint32_t start = pc_.tick_count();
    pc::WaitPlan plan(pc_);  // the message's time is up, or a key or a press
    plan.ticks_after(start, not_found_ticks);
    for (;;) {
        if (pc_.key_waiting()) return;
        if (mouse_present) {
            const auto reading = pc_.mouse_read();
            if (reading.buttons == 0)
                button_held = 0;
            else if (reading.buttons == 1 && button_held == 0) {
                press_waiting = 1;
                press_col = reading.x / 8;
                press_row = reading.y / 8;
                return;
            }
        }
        if (pc_.tick_count() - start >= not_found_ticks) return;
    }
}

void Zinevue::save_screen() {
    hide_pointer();
    const auto& video = pc_.video();
    for (int r = 0; r < pc::screen_rows; ++r)
        for (int c = 0; c < pc::screen_columns; ++c)
            screen_store[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] =
                video[static_cast<std::size_t>(r * pc::screen_columns + c)];
    show_pointer();
}

void Zinevue::restore_screen() {
    hide_pointer();
    screen.clear_screen();
    auto& video = pc_.video();
    for (int r = 0; r < pc::screen_rows; ++r)
        for (int c = 0; c < pc::screen_columns; ++c)
            video[static_cast<std::size_t>(r * pc::screen_columns + c)] =
                screen_store[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
    show_pointer();
}

}  // namespace zinevue
