#include "zinevue.h"

#include <algorithm>

#include "menucore/document_file.h"

namespace zinevue {

using menucore::field_text;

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

namespace {

constexpr std::array<Byte, menucore::line_width> help_line(std::string_view text) {
    std::array<Byte, menucore::line_width> line{};
    for (std::size_t i = 0; i < text.size() && i < line.size(); ++i)
        line[i] = static_cast<Byte>(text[i]);
    return line;
}

constexpr Byte upper(Byte ch) { return ch >= 'a' && ch <= 'z' ? static_cast<Byte>(ch - 0x20) : ch; }

constexpr Byte esc = 27;
constexpr Byte enter = 13;
constexpr Byte scan_f1 = 59, scan_home = 71, scan_up = 72, scan_pgup = 73, scan_end = 79,
               scan_down = 80, scan_pgdn = 81;

// The status line's red attribute (clock and "<ESC> QUITS").
constexpr Word red_on_black = 0x04;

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

Zinevue::Zinevue(pc::PC& pc)
    : pc_(pc), screen(pc, menucore::Flavor::runtime, doc, image, custom_background, *this) {
    // A fatal message before the document is read shows in the built-in instruct hue.
    doc.hues.instruct_hue = 0x03;
}

int Zinevue::run(int, char**) {
    try {
        start_up();
        const bool quit = show_intro();
        if (quit) quit_confirmed = 1;
        draw_menu_screen();
        menu_loop();
        show_farewell();
        return 0;
    } catch (const pc::ProgramExit& e) {
        return e.status;
    }
}

// ---- Helpers
// -------------------------------------------------------------------------------------

int Zinevue::topic_count() const { return std::clamp<int>(doc.topic_count, 0, 5); }

int Zinevue::line_count_of(int box) const {
    if (box < 7) return 0;
    const int t = (box - 7) / 3;
    if (t >= menucore::topic_slots) return 0;
    return std::clamp<int>(doc.topics[static_cast<std::size_t>(t)].line_count, 0, 10);
}

std::array<menucore::Field<menucore::topic_title_width>, 5> Zinevue::topic_titles() const {
    std::array<menucore::Field<menucore::topic_title_width>, 5> titles{};
    for (std::size_t k = 0; k < titles.size(); ++k) titles[k] = doc.topics[k].title;
    return titles;
}

// ---- Start-up
// ------------------------------------------------------------------------------------

void Zinevue::start_up() {
    screen.detect_display();
    screen.hide_cursor();
    screen.clear_screen();
    mouse_init();
    if (!pc_.find_first("CFG.MEU", pc::dos_attr_directory))
        screen.fatal_message("CFG.MEU Not Found");
    custom_background = 0;
    if (pc_.find_first("BACKG.MEU", pc::dos_attr_directory) &&
        menucore::load_screen_image(pc_, "BACKG.MEU", image))
        custom_background = 1;
    show_pointer();
    if (!menucore::load_runtime_document(screen, doc))
        screen.fatal_message("Can't Find CFG.*** file");
    command_buffer.fill(0);
}

// ---- The menu
// ------------------------------------------------------------------------------------

void Zinevue::draw_menu_screen() {
    box_row = 7;
    bar_row = 8;
    previous_box_row = 0;
    previous_bar_row = 0;
    const auto& hues = doc.hues;
    screen.draw_boxes(topic_count(), hues.text_hue, topic_titles());
    screen.fill_rect(27, 77, 8, 20, hues.text_hue, 0);
    screen.draw_box(box_row, doc.topics[0].title, hues.highlight_hue);
    screen.recolour(28, 48, bar_row, hues.highlight_hue);
    screen.recolour(3, 20, box_row + 1, hues.highlight_hue);
    screen.put_text(17, 40, 24, "PgUp/Dn=Menus; F1=Help;", hues.instruct_hue, 0);
    screen.put_text(40, 61, 24, " Arrows/Enter=Select ", hues.instruct_hue, 0);
    screen.put_text(68, 79, 24, "<ESC> QUITS", red_on_black, 0);
}

void Zinevue::paint_page(int box) {
    if (box < 0 || box >= menucore::topic_slots) return;
    const auto& topic = doc.topics[static_cast<std::size_t>(box)];
    for (int i = 0; i < menucore::lines_per_topic; ++i)
        for (int j = 0; j < menucore::line_width; ++j)
            screen.put_char(
                28 + j, 8 + i,
                topic.selections[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)],
                doc.hues.text_hue);
}

void Zinevue::menu_loop() {
    for (;;) {
        if (quit_confirmed == 1) return;
        published_box_row = box_row;
        published_bar_row = bar_row;
        wait_for_input();
        if (pc_.key_waiting()) {
            const Byte k = pc_.read_key();
            if (k == 0) {
                const Byte s = pc_.read_key();
                screen.fill_rect(28, 77, 18, 20, doc.hues.text_hue, 0);
                act_on_extended_key(s);
            } else {
                act_on_character_key(k);
            }
        } else if (mouse_present && click_pending) {
            act_on_click();
        }
        end_of_step();
    }
}

void Zinevue::next_box() {
    const int n = topic_count();
    if (n >= 2) {
        box_row += 3;
        if (box_row >= 7 + 3 * n) box_row = 7;
    }
    screen.recolour(3, 20, previous_box_row + 1, doc.hues.text_hue);
    bar_row = 8;
}

void Zinevue::act_on_extended_key(Byte scan) {
    const int n = topic_count();
    const int lines = line_count_of(box_row);
    switch (scan) {
        case scan_up:
            previous_bar_row = bar_row;
            --bar_row;
            if (bar_row < 8) bar_row = 7 + lines;
            if (bar_row < 8) bar_row = 8;
            break;
        case scan_down:
            previous_bar_row = bar_row;
            ++bar_row;
            if (bar_row > 7 + lines) bar_row = 8;
            break;
        case scan_pgup:
            previous_box_row = box_row;
            if (n >= 2) {
                box_row -= 3;
                if (box_row < 7) box_row = 7 + 3 * (n - 1);
            }
            screen.recolour(3, 20, previous_box_row + 1, doc.hues.text_hue);
            bar_row = 8;
            break;
        case scan_pgdn:
            previous_box_row = box_row;
            next_box();
            break;
        case scan_home:
            previous_bar_row = bar_row;
            bar_row = 8;
            break;
        case scan_end:
            previous_bar_row = bar_row;
            bar_row = std::max(7 + lines, 8);
            break;
        case scan_f1:
            save_screen();
            show_help();
            restore_screen();
            break;
        default:
            break;
    }
}

void Zinevue::act_on_character_key(Byte key) {
    if (key == enter) {
        run_selection(box_row, bar_row);
        previous_box_row = box_row;
    } else if (key == ' ' || key == '\t') {
        previous_box_row = box_row;
        if (topic_count() >= 2) next_box();
    } else if (key >= 0x31 && key <= 0x7A) {
        first_character_search(key);
    } else if (key == esc) {
        escape_rule();
    }
}

void Zinevue::first_character_search(Byte key) {
    const int lines = line_count_of(box_row);
    if (lines == 0) return;
    search_start = bar_row;
    previous_bar_row = bar_row;
    const auto& topic = doc.topics[static_cast<std::size_t>((box_row - 7) / 3)];
    int row = bar_row;
    // Each of the topic's lines is looked at once at most, the bar's own line last.
    for (int step = 0; step < lines; ++step) {
        ++row;
        if (row > 7 + lines) row = 8;
        if (row == search_start) return;
        if (upper(topic.selections[static_cast<std::size_t>(row - 8)][0]) == upper(key)) {
            bar_row = row;
            return;
        }
    }
}

void Zinevue::escape_rule() {
    if (skip_next_escape) {
        skip_next_escape = 0;
        return;
    }
    screen.fill_rect(27, 77, 15, 20, doc.hues.text_hue, 0);
    screen.put_text(38, 74, 18, "Really Quit? y/n", doc.hues.text_hue, 0);
    for (;;) {
        const Byte b = pc_.read_key();
        if (b == 'y' || b == 'Y' || b == esc) {
            quit_confirmed = 1;
            return;
        }
        if (b == 'n' || b == 'N') {
            previous_box_row = box_row;
            previous_bar_row = 19;
            return;
        }
    }
}

void Zinevue::act_on_click() {
    const int x = click_col, y = click_row;
    const int n = topic_count();
    if (x >= 3 && x <= 23 && y >= 7 && (y - 7) / 3 < n) {
        previous_box_row = box_row;
        box_row = y - ((y - 7) % 3);
        bar_row = 8;
    } else if (x >= 29 && x <= 77 && y >= 8 && y - 8 < line_count_of(box_row)) {
        previous_bar_row = bar_row;
        bar_row = y;
        run_selection(box_row, y);
    } else if (y == 23 && x >= 68) {
        quit_by_mouse = 1;
        click_pending = 0;
        quit_confirmed = 1;
    } else if (y == 23 && x >= 34 && x <= 42) {
        save_screen();
        show_help();
        restore_screen();
    }
}

void Zinevue::end_of_step() {
    const auto& hues = doc.hues;
    if (previous_box_row != 0) {
        hide_pointer();
        screen.fill_rect(27, 77, 8, 20, hues.text_hue, 0);
        // The box left behind is drawn first: when the text and highlight hues are the same,
        // drawing it paints its page too, and the selected topic's page must be the one that stays.
        if (previous_box_row != box_row)
            screen.draw_box(previous_box_row,
                            doc.topics[static_cast<std::size_t>((previous_box_row - 7) / 3)].title,
                            hues.text_hue);
        const auto& selected = doc.topics[static_cast<std::size_t>((box_row - 7) / 3)];
        screen.draw_box(box_row, selected.title, hues.highlight_hue);
        screen.recolour(3, 20, box_row + 1, hues.highlight_hue);
        screen.recolour(28, 48, bar_row, hues.highlight_hue);
        previous_box_row = 0;
        show_pointer();
    }
    if (previous_bar_row != 0) {
        park_pointer(40, 7);
        screen.recolour(28, 48, previous_bar_row, hues.text_hue);
        screen.recolour(28, 48, bar_row, hues.highlight_hue);
        previous_bar_row = 0;
    }
}

void Zinevue::show_farewell() {
    hide_pointer();
    pointer_locked = 1;
    screen.clear_screen();
    custom_background = 0;
    const Word hue = doc.hues.instruct_hue;
    screen.box_mode = 0;
    screen.draw_frame(0, 79, 7, 17, hue, menucore::frame_styles[0]);
    screen.fill_rect(22, 57, 9, 13, 0x00, 0);
    screen.put_text(29, 50, 9, " Thanks For Reading", hue, 0);
    screen.put_text(31, 46, 11, doc.edition_line, hue, 0);
    const int n = std::clamp<int>(doc.title_length, 0, menucore::max_title_length);
    screen.put_text(38 - n / 2, 49, 12, doc.title, hue, 0);
    screen.put_char(39 + n / 2, 12, '!', hue);
    screen.put_text(32, 46, 24, "<Hit Any Key>", hue, 0);
    if (pc_.read_key() == 0) pc_.read_key();
    screen.clear_screen();
    screen.show_cursor();
}

// ---- Introductory screen, help, commands
// ---------------------------------------------------------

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

// ---- Waiting, clock, screensaver, screen store
// ---------------------------------------------------

void Zinevue::wait_for_input() {
    int last = last_minute;
    for (;;) {
        const pc::TimeOfDay now = pc_.time_of_day();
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
        while (pc_.tick_count() - start < 3) {
        }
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

// ---- Mouse
// ---------------------------------------------------------------------------------------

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
