// Trying the designed menu inside the builder: the document's topic boxes in the box column, the
// selected topic's lines on the page, a bar moved with the keyboard, and Enter running the command
// behind a line for real. Esc brings the navigator back.
#include <algorithm>

#include "editing.h"
#include "zinekit.h"

namespace zinekit {

using namespace editing;

void Zinekit::menu_test() {
    const auto& h = doc.hues;
    if (doc.topic_count == 0) {
        screen.put_text(28, 49, 15, "MENU is not built!", h.highlight_hue, 0);
        read_key();
        screen.fill_rect(28, 49, 15, 16, h.text_hue, 0);
        // The navigator calls the test again for as long as it leaves editor_ran set; with no
        // menu there is nothing to try, so one key must bring the navigator back.
        editor_ran = 0;
        return;
    }

    Line command{};
    field_mode = 1;
    if (doc.popup_enabled == 1) {
        screen.show_cursor();
        pc.run_command(menucore::field_text(doc.popup_command));
        screen.hide_cursor();
        paint_main_screen(0);
    }

    const int topics = std::min<int>(doc.topic_count, menucore::topic_slots);
    std::int16_t box_row = first_box_row;
    std::int16_t bar_row = first_line_row;
    std::int16_t previous_bar_row = first_line_row;
    std::int16_t drawn_box_row = 0;  // differs from box_row, so the first step draws

    auto selected = [&]() -> menucore::Topic& {
        return doc.topics[static_cast<std::size_t>((box_row - first_box_row) / 3)];
    };
    auto draw_test_screen = [&] {
        editor_ran = 1;
        screen.fill_rect(2, 24, 7, 22, h.outer_hue, shade);
        // With field_mode 0 the selected box also paints a page of the builder's own; the page
        // area is blanked right after, so only the topic's lines show.
        field_mode = 0;
        screen.draw_boxes(topics, h.text_hue, topic_titles());
        screen.draw_box(box_row, selected().title, h.highlight_hue);
        screen.recolour(3, 20, box_row + 1, h.highlight_hue);
        screen.fill_rect(27, 77, 8, 19, h.text_hue, 0);
        field_mode = 1;
        screen.put_text(28, 75, 19, "\xC4\xC4 TESTING MENUS", h.text_hue, rule);
        auto& topic = selected();
        // Trailing blank lines of a full topic drop out of the page, and of the document.
        if (topic.line_count >= 10)
            topic.line_count = static_cast<Word>(count_used_lines(0, 48, 0, 10, topic.selections));
        const int lines = std::min<int>(topic.line_count, menucore::lines_per_topic);
        for (int i = 0; i < lines; ++i)
            screen.put_text(28, 75, first_line_row + i,
                            topic.selections[static_cast<std::size_t>(i)], h.text_hue, 0);
        drawn_box_row = box_row;
    };
    auto last_bar_row = [&] {
        return static_cast<std::int16_t>(first_line_row - 1 +
                                         std::min<int>(selected().line_count, 10));
    };
    auto run_line = [&] {
        const auto& topic = selected();
        const auto& line = topic.commands[static_cast<std::size_t>(bar_row - first_line_row)];
        if (line[0] == ' ') return;
        std::copy_n(line.begin(), 48, command.begin());
        screen.show_cursor();
        pc.run_command(menucore::field_text(command));
        screen.hide_cursor();
        paint_main_screen(0);
        drawn_box_row = 0;
    };

    for (;;) {
        if (box_row != drawn_box_row) draw_test_screen();
        screen.recolour(28, 48, bar_row, h.highlight_hue);
        if (previous_bar_row != bar_row) screen.recolour(28, 48, previous_bar_row, h.text_hue);

        const pc::Key key = read_key();
        if (key == pc::key::esc) break;
        switch (key) {
            case pc::key::up:
                previous_bar_row = bar_row;
                if (--bar_row < first_line_row) bar_row = last_bar_row();
                if (bar_row < first_line_row) bar_row = first_line_row;
                break;
            case pc::key::down:
                previous_bar_row = bar_row;
                if (++bar_row > last_bar_row()) bar_row = first_line_row;
                break;
            case pc::key::home:
                previous_bar_row = bar_row;
                bar_row = first_line_row;
                break;
            case pc::key::end:
                previous_bar_row = bar_row;
                bar_row = std::max<std::int16_t>(last_bar_row(), first_line_row);
                break;
            case pc::key::pgup:
                previous_bar_row = bar_row;
                if (topics >= 2) {
                    box_row = static_cast<std::int16_t>(box_row - 3);
                    if (box_row < first_box_row)
                        box_row = static_cast<std::int16_t>(first_box_row + 3 * (topics - 1));
                }
                bar_row = first_line_row;
                break;
            case pc::key::pgdn:
            case pc::key::space:
                previous_bar_row = bar_row;
                if (topics >= 2) {
                    box_row = static_cast<std::int16_t>(box_row + 3);
                    if (box_row >= first_box_row + 3 * topics) box_row = first_box_row;
                }
                bar_row = first_line_row;
                break;
            case pc::key::enter:
                run_line();
                break;
            default:
                break;
        }
    }

    field_mode = 0;
    editor_ran = 0;
    screen.fill_rect(28, 77, 8, 19, h.text_hue, 0);
    screen.fill_rect(2, 24, 7, 22, h.outer_hue, shade);
    redraw_navigator();
}

}  // namespace zinekit
