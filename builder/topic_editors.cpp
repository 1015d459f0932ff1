// The topic box count, the topic titles, the selection lines and the command behind each line.
//
// Both topic editors show the topics where the reader will see them: the builder's own box column
// gives way to the topic boxes while they run and comes back when they end.
#include <algorithm>

#include "editing.h"
#include "zinekit.h"

namespace zinekit {

using namespace editing;

namespace {

// Sets how many topics the menu has and edits their titles, lines and commands, storing each
// confirmed piece directly in the document. Both editors begin with ask_box_count, and an Esc
// there skips the editing and goes straight to redrawing the navigator. Otherwise they loop,
// running the line or block editor for one topic at a time and reading edit_outcome, field_mode,
// page_step and last_key to learn how it ended. These members are shared by the editors, so each
// pass has to clear them before the next one starts.
constexpr int title_row_of(int topic) { return first_line_row + 3 * topic; }
// Topics count from 0 and take three rows each, so topic 2 starts at first_box_row + 6. The block
// editor divides by the same 3 to get the topic back, so the two must change together.
constexpr int box_row_of(int topic) { return first_box_row + 3 * topic; }

}  // namespace

int Zinekit::count_used_lines(int first_column, int width, int first_line, int line_count,
                              std::span<const Line> lines) {
    const int begin_line = std::max(first_line, 0);
    const int end_line = std::min(first_line + line_count, static_cast<int>(lines.size()));
    const int begin_column = std::max(first_column, 0);
    const int end_column = std::min(first_column + width, menucore::line_width);
    for (int line = end_line - 1; line >= begin_line; --line) {
        const auto& text = lines[static_cast<std::size_t>(line)];
        for (int column = end_column - 1; column >= begin_column; --column) {
            const Byte c = text[static_cast<std::size_t>(column)];
            // Zero, space and carriage return count as blank. Zero matters because the block
            // editor's Backspace writes it into the cells it empties.
            if (c != 0 && c != 0x20 && c != 0x0D) return std::min(line - first_line + 1, 10);
        }
    }
    // Lines that are all blank still count as one. A topic stored with F10 therefore never goes
    // back to a line_count of 0, which edit_topic_lines takes to mean that nothing is stored yet.
    return 1;
}

// Shows the number of topics and lets the user replace it. Only the count changes; titles, lines
// and commands stay in their slots. When it returns without Esc in last_key the count is at least
// 1, and the callers rely on this when they divide by it.
void Zinekit::ask_box_count() {
    const Word text_hue = doc.hues.text_hue;
    // Only an Esc read here may end the callers, not one left over from before.
    last_key = 0;
    // Brings a larger stored count down to the slots that exist, because the editors use it to
    // index the topics.
    doc.topic_count = static_cast<Word>(std::min<int>(doc.topic_count, menucore::topic_slots));

    screen.fill_rect(27, 77, 8, 20, text_hue, 0);
    screen.put_char(28, 9, static_cast<Byte>('0' + doc.topic_count), text_hue);
    screen.put_text(30, 77, 9, "topic titles/boxes are presently defined", text_hue, 0);

    Byte key = 0;
    if (doc.topic_count > 0) {
        screen.put_text(28, 77, 10, "Do you wish to change # of boxes? y/n", text_hue, 0);
        // An extended key is read whole, so its scan code cannot reach the next field.
        const pc::Key answer = read_key();
        // An extended key becomes 0, which is neither y nor Esc, so it keeps the present count
        // just as n does.
        key = pc::is_extended(answer) ? 0 : static_cast<Byte>(answer);
        if (key == 'y' || key == 'Y') doc.topic_count = 0;
    }
    // With no topics yet, the first question was skipped and key is still 0, so the number is
    // asked for at once.
    if (doc.topic_count == 0 && key != esc) {
        screen.put_text(28, 77, 10, "Number of Boxes? Type number from 1 to 5", text_hue, 0);
        while (doc.topic_count == 0 && key != esc) {
            key = pc::scan_code(read_key());  // the scan code stands for an extended key
            screen.put_char(28, 11, key, text_hue);
            // Digits 1 to 5 are taken as typed and 6 to 9 give the largest count. For 0 or a
            // letter the count stays 0 and the loop reads another key.
            if (key >= '1' && key <= '5')
                doc.topic_count = static_cast<Word>(key - '0');
            else if (key >= '6' && key <= '9')
                doc.topic_count = menucore::topic_slots;
        }
    }
    if (key == esc) {
        edit_outcome = 1;
        page_step = 0;
        last_key = esc;
    }
}

// Edits the titles one after another in their boxes. A confirmed title is stored and leads to the
// next, the page keys move between topics, and the editor ends with Esc or after the last title is
// confirmed.
void Zinekit::edit_topic_titles() {
    const auto& h = doc.hues;
    ask_box_count();
    if (last_key != esc) {
        const int count = doc.topic_count;
        screen.fill_rect(2, 24, 7, 22, h.outer_hue, shade);
        screen.draw_boxes(count, h.text_hue, topic_titles());
        screen.fill_rect(27, 77, 8, 15, h.text_hue, 0);
        editor_ran = 1;
        field_mode = 4;
        screen.put_text(28, 75, 15, "\xC4\xC4 EDITING TOPIC TITLES", h.text_hue, rule);
        put_help(screen, 77, h.text_hue);

        edit_outcome = 0;
        int topic = 0;
        while (last_key != esc) {
            auto& title = doc.topics[static_cast<std::size_t>(topic)].title;
            const int row = title_row_of(topic);
            screen.box_mode = 1;
            screen.draw_frame(2, 23, row - 1, row + 1, h.text_hue, frame());
            screen.box_mode = 0;
            screen.put_text(4, 22, row, title, h.text_hue, 0);
            // Cleared before the line editor runs, so that a step found afterwards comes from this
            // title.
            page_step = 0;
            screen.recolour(3, 18, row, h.highlight_hue);
            screen.move_cursor(4, row, 0, 0, 0);

            // The width has to match the one in read_field below, so that exactly the edited cells
            // are stored.
            edit_line(4, menucore::topic_title_width - 1, row);

            if (edit_outcome == -3) {
                screen.read_field(4, menucore::topic_title_width - 1, row, title);
                screen.recolour(3, 20, row, h.text_hue);
                // The loop ends on Esc in last_key, so it is cleared to go on to the next title.
                last_key = 0;
                edit_outcome = 0;
                // Confirming does not wrap round: with three topics, storing topic 2 ends the
                // editor.
                if (++topic >= count) break;
            } else if (page_step != 0) {
                // The typed title is not stored; its box shows it until the editor ends.
                screen.recolour(3, 20, row, h.text_hue);
                // Adding count keeps the sum from going negative: with three topics, paging back
                // from topic 0 gives (0 - 1 + 3) % 3 = 2.
                topic = (topic + page_step + count) % count;
                page_step = 0;
                edit_outcome = 0;
                last_key = 0;
            }
        }
    }

    field_mode = 0;
    screen.fill_rect(27, 77, 8, 20, h.text_hue, 0);
    redraw_navigator();
    screen.recolour(28, 48, 11, h.highlight_hue);
}

// Each pass runs the block editor on one topic and then acts on how it ended: F10 stores the
// lines, F7 edits the command behind the cursor's line, a page key changes topic, and Esc leaves.
void Zinekit::edit_topic_lines() {
    const auto& h = doc.hues;
    ask_box_count();
    if (last_key != esc) {
        const int count = doc.topic_count;
        int topic = 0;
        int start_row = first_line_row;
        int shown_topic = -1;      // the topic drawn by the previous pass
        bool keep_screen = false;  // the previous pass left the screen as this pass needs it

        for (bool editing = true; editing;) {
            auto& current = doc.topics[static_cast<std::size_t>(topic)];
            const int box_row = box_row_of(topic);
            if (!keep_screen) {
                screen.fill_rect(2, 24, 7, 22, h.outer_hue, shade);
                screen.draw_boxes(count, h.text_hue, topic_titles());
                screen.draw_box(box_row, current.title, h.highlight_hue);
                screen.recolour(3, 20, box_row + 1, h.highlight_hue);
                screen.fill_rect(27, 77, 8, 19, h.text_hue, 0);
            }
            shown_topic = topic;
            keep_screen = false;

            editor_ran = 1;
            screen.put_text(28, 75, 18, "\xC4\xC4  EDITING SUBMENU SELECTIONS", h.text_hue, rule);
            // In this branch the line rows are not blanked, so lines typed before F7 are still on
            // the screen when keep_screen was set. The other branch repaints them from the
            // document.
            if (current.line_count == 0) {
                screen.put_text(28, 75, 18, "\xC4 No titles yet;Type/Esc/PgUpDn/Arr;F10=save",
                                h.text_hue, rule);
                screen.fill_rect(27, 77, 19, 20, h.text_hue, 0);
            } else {
                screen.fill_rect(27, 77, 8, 19, h.text_hue, 0);
                const int shown = std::min<int>(current.line_count, menucore::lines_per_topic);
                for (int i = 0; i < shown; ++i)
                    screen.put_text(28, 75, 8 + i, current.selections[static_cast<std::size_t>(i)],
                                    h.text_hue, 0);
                screen.put_text(28, 75, 18, "\xC4\xC4 Edit Currently Defined Titles/F7=DosCalls",
                                h.text_hue, rule);
                screen.fill_rect(27, 77, 19, 20, h.text_hue, 0);
            }

            field_mode = 1;
            // Set only while the lines are being edited, because the block editor also serves the
            // intro pages, which have no commands to preview.
            command_preview_row = static_cast<std::int16_t>(box_row);
            edit_text_block(28, 47, 8, menucore::lines_per_topic, start_row);
            command_preview_row = 0;

            if (field_mode == 2) {
                // F10: all ten lines are stored at once.
                for (int i = 0; i < menucore::lines_per_topic; ++i)
                    screen.read_field(28, 48, 8 + i,
                                      current.selections[static_cast<std::size_t>(i)]);
                current.line_count =
                    static_cast<Word>(count_used_lines(0, 48, 0, 10, current.selections));
                // After F10 page_step is a row, not a direction, so it is moved to start_row and
                // cleared before the paging test below.
                start_row = page_step;  // the row where F10 was pressed
                page_step = 0;
            } else if (field_mode >= first_line_row) {
                // Saved now because field_mode is set back to 1 before the command is edited.
                const int cursor_row = field_mode;
                if (current.line_count == 0) {
                    // Nothing stored yet, so there is no command to edit: carry on editing
                    // the lines as typed.
                    keep_screen = true;
                    start_row = cursor_row;
                } else {
                    // Lines and commands share an index: the first line row is command 0.
                    auto& command =
                        current.commands[static_cast<std::size_t>(cursor_row - first_line_row)];
                    screen.put_text(28, 75, 18,
                                    "\xC4\xC4"
                                    "EDITING ASSOCIATED DOS CALLS",
                                    h.text_hue, rule);
                    screen.recolour(28, 48, cursor_row, h.highlight_hue);
                    field_mode = 1;
                    screen.fill_rect(27, 77, 19, 20, h.text_hue, 0);
                    screen.put_text(28, 75, 19, command, h.text_hue, 0);
                    // The block editor ended with edit_outcome 1 and last_key Esc. Both are
                    // cleared so that the test below sees only what the line editor did.
                    edit_outcome = 0;
                    last_key = 0;
                    screen.recolour(28, 48, 19, h.highlight_hue);
                    screen.move_cursor(28, 19, 0, 0, 0);

                    edit_line(28, 47, 19);

                    // Without both signs of a confirmed edit, the stored command stays unchanged.
                    if (edit_outcome == -3 && field_mode == 2) {
                        screen.read_field(28, 47, 19, command);
                        screen.recolour(28, 48, 19, h.text_hue);
                        screen.fill_rect(27, 77, 19, 20, h.text_hue, 0);
                    }
                    // The next pass repaints the lines from the document, so line text typed
                    // before F7 and not stored with F10 is gone.
                    start_row = cursor_row;
                }
            } else if (page_step == 0) {
                editing = false;  // Esc: lines not stored with F10 are dropped
            }

            if (editing && (page_step == -1 || page_step == 1)) {
                // Unstored edits of this topic are dropped.
                topic = (topic + page_step + count) % count;
                start_row = first_line_row;
                // With a single topic, paging leads back to the same one, (0 + 1 + 1) % 1 = 0, and
                // the boxes need no redrawing.
                keep_screen = topic == shown_topic;
            }
            // The block editor leaves Esc here however it ends, so it is cleared for the next
            // pass.
            last_key = 0;
            page_step = 0;
            quit_requested = 0;
        }
    }

    screen.fill_rect(27, 77, 8, 20, h.text_hue, 0);
    redraw_navigator();
    screen.recolour(28, 48, 12, h.highlight_hue);
    field_mode = 0;
    edit_outcome = 1;
    editor_ran = 1;
}

}  // namespace zinekit
