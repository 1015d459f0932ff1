// The menu: its screen, the loop that reads a key or a click and acts on it, and the redraw at
// the end of each step.
#include <algorithm>

#include "keys.h"
#include "zinevue.h"

namespace zinevue {

using namespace keys;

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
            help_over_menu();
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
        help_over_menu();
    }
}

void Zinevue::help_over_menu() {
    save_screen();
    show_help();
    restore_screen();
    // The stored menu holds the clock of before the help page, whose wait has already seen the
    // minutes since: show the time of now, or the clock would stay behind until the next minute.
    draw_clock_now();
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
        // The page was drawn afresh with the bar as its only highlight: the hover starts again
        // from the bar, or a pointer resting on the page would light a second line when it moves.
        hover_row = bar_row;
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

}  // namespace zinevue
