// The multi-line text block editor and the two intro-screen editors built on it.
//
// Like the line editor, the block editor works straight on the screen cells and keeps no text
// buffer: the caller reads the rows back only when the user confirms. The row under the cursor is
// shown in the highlight hue, every other row of the block in the text hue.
#include <algorithm>

#include "editing.h"
#include "zinekit.h"

namespace zinekit {

using namespace editing;

// Lets the user type over a block of rows and hands the result to two intro editors, which paint
// the stored lines, run the block editor on those cells and read the rows back once confirmed. The
// block editor returns nothing and reports through members: edit_outcome becomes 1 on F10 or F7,
// page_step holds a page direction or, after F10, the cursor row, and field_mode tells F10 from
// F7. That last report works only if the caller sets field_mode to 1 before the call.
void Zinekit::edit_text_block(int column, int width, int top_row, int line_count, int start_row) {
    const int first = column;
    const int last = column + width - 1;
    // A line_count of 0 or less still gives one row. Column 28, width 48, top row 8 and 10 lines
    // make a block of columns 28 to 75 and rows 8 to 17, both ends included.
    const int bottom = top_row + std::max(line_count, 1) - 1;
    const Word highlight = doc.hues.highlight_hue;
    const Word text_hue = doc.hues.text_hue;

    int cursor_column = first;
    // Zero asks for the top row. Other values are clamped into the block, so a caller can pass
    // back the row where an earlier run ended.
    int cursor_row = start_row == 0 ? top_row : std::clamp(start_row, top_row, bottom);
    // Moves the cursor; the cell it leaves takes the highlight hue, as in the line editor.
    auto move_to = [&](int to_column, int to_row) {
        if (to_column == cursor_column && to_row == cursor_row) return;
        screen.move_cursor(to_column, to_row, cursor_column, cursor_row, 0);
        cursor_column = to_column;
        cursor_row = to_row;
    };

    screen.show_cursor();
    screen.set_cursor_shape(static_cast<Word>(insert_mode));
    screen.recolour(first, width, cursor_row, highlight);
    screen.move_cursor(cursor_column, cursor_row, 0, 0, 0);
    // Callers read page_step after the return, so a step left by an earlier editor must not
    // survive into this run.
    page_step = 0;
    quit_requested = 0;

    for (bool editing = true; editing;) {
        const int row_before = cursor_row;
        // The box row is turned back into a topic index, three rows to a topic: first_box_row + 6
        // gives topic 2. This runs before each key is read, so the preview follows the cursor from
        // line to line.
        if (command_preview_row != 0) {
            // The command behind the selection line under the cursor.
            const int topic =
                std::clamp((command_preview_row - first_box_row) / 3, 0, menucore::topic_slots - 1);
            const int line = cursor_row - top_row;
            auto& commands = doc.topics[static_cast<std::size_t>(topic)].commands;
            if (line >= 0 && line < menucore::lines_per_topic)
                screen.put_text(28, 75, 19, commands[static_cast<std::size_t>(line)], highlight, 0);
        }
        // The clock is brought up to date once per key instead of ticking while the editor
        // waits.
        screen.clock_refresh = 1;
        const pc::Key key = read_key();

        if (pc::is_extended(key)) {
            switch (key) {
                case pc::key::up:
                    move_to(cursor_column, std::max(cursor_row - 1, top_row));
                    break;
                case pc::key::down:
                    move_to(cursor_column, std::min(cursor_row + 1, bottom));
                    break;
                // Left and Right run on across row ends, from the first cell to the last cell of
                // the row above and back. In the block's two outer corners they do nothing.
                case pc::key::left:
                    if (cursor_column > first)
                        move_to(cursor_column - 1, cursor_row);
                    else if (cursor_row > top_row)
                        move_to(last, cursor_row - 1);
                    break;
                case pc::key::right:
                    if (cursor_column < last)
                        move_to(cursor_column + 1, cursor_row);
                    else if (cursor_row < bottom)
                        move_to(first, cursor_row + 1);
                    break;
                case pc::key::home:
                    move_to(first, cursor_row);
                    break;
                case pc::key::end:
                    move_to(std::min(screen.text_end(first, last, cursor_row), last), cursor_row);
                    break;
                case pc::key::ctrl_home:
                    move_to(first, top_row);
                    break;
                case pc::key::ctrl_end:
                    move_to(last, bottom);
                    break;
                case pc::key::ctrl_right:
                    move_to(next_word_column(screen, cursor_column, last, cursor_row), cursor_row);
                    break;
                case pc::key::ctrl_left:
                    move_to(previous_word_column(screen, cursor_column, first, last, cursor_row),
                            cursor_row);
                    break;
                // The end column is passed as one past the last cell, as in the fills below, while
                // recolour takes a width instead.
                case pc::key::del:
                    screen.shift_cells_left(cursor_column, last + 1, cursor_row,
                                            doc.hues.outer_hue);
                    break;
                case pc::key::ins:
                    // The mode is not local to this call, so it carries over to the next block
                    // that is edited.
                    insert_mode = insert_mode != 0 ? 0 : 1;
                    screen.set_cursor_shape(static_cast<Word>(insert_mode));
                    break;
                case pc::key::pgup:
                case pc::key::pgdn:
                    // A page key ends the edit only for callers that set field_mode. With
                    // field_mode 0 the user stays in the block.
                    page_step = key == pc::key::pgup ? -1 : 1;
                    if (field_mode != 0) editing = false;
                    break;
                case pc::key::f10:
                    quit_requested = 0;
                    // Changing 1 to 2 is how the caller learns that F10 ended the edit. The cursor
                    // row travels in page_step, so a caller must take it out before it reads
                    // page_step as a direction again.
                    if (field_mode == 1) {
                        field_mode = 2;
                        page_step = static_cast<std::int16_t>(cursor_row);
                    }
                    edit_outcome = 1;
                    editing = false;
                    break;
                case pc::key::f7:
                    quit_requested = 0;
                    // The row itself is the signal for F7. It can be told from 1 and 2 only
                    // because the callers place their blocks at row 8 or lower on the screen.
                    if (field_mode == 1) field_mode = static_cast<std::int16_t>(cursor_row);
                    edit_outcome = 1;
                    editing = false;
                    break;
                default:
                    break;
            }
            // Keeps the cursor inside the row whatever column a word jump returned; the typing
            // branch relies on it when it tests for the last cell.
            if (cursor_column > last) move_to(last, cursor_row);
        } else {
            const Byte ch = static_cast<Byte>(key);
            if (ch >= 0x20) {
                if (cursor_column < last) {
                    // In insert mode the character in the last cell is pushed out of the row.
                    if (insert_mode != 0)
                        screen.shift_cells_right(cursor_column - 1, cursor_row, last);
                    screen.put_char(cursor_column, cursor_row, ch, highlight);
                    move_to(cursor_column + 1, cursor_row);
                } else {
                    // No word wrap: the next row's text stays where it is.
                    screen.put_char(last, cursor_row, ch, highlight);
                    // On the bottom row the cursor stays in the last cell, so further typing keeps
                    // replacing that one character.
                    if (cursor_row < bottom) move_to(first, cursor_row + 1);
                }
            } else {
                switch (ch) {
                    case pc::key::backspace:
                        if (cursor_column > first) {
                            // The cursor moves first, so the emptied cell is the one before it. In
                            // insert mode the rest of the row closes the gap; in overwrite mode
                            // the gap stays and the text to the right keeps its columns.
                            move_to(cursor_column - 1, cursor_row);
                            screen.put_char(cursor_column, cursor_row, 0, highlight);
                            if (insert_mode != 0)
                                screen.shift_cells_left(cursor_column, last + 1, cursor_row,
                                                        doc.hues.outer_hue);
                        } else if (cursor_row > top_row) {
                            // Rows are not joined: only the last cell of the row above empties.
                            move_to(last, cursor_row - 1);
                            screen.put_char(cursor_column, cursor_row, 0, highlight);
                        }
                        break;
                    case ctrl_e:
                        screen.fill_rect(first, last + 1, top_row, bottom + 1, text_hue, 0);
                        // The fill put the whole block in the text hue, and move_to does nothing
                        // if the cursor is already on the first cell, so the top row gets its
                        // highlight here.
                        screen.recolour(first, width, top_row, highlight);
                        move_to(first, top_row);
                        break;
                    case ctrl_y:
                        // Only this row is blanked; the rows below do not move up.
                        screen.fill_rect(first, last + 1, cursor_row, cursor_row + 1, text_hue, 0);
                        screen.recolour(first, width, cursor_row, highlight);
                        move_to(first, cursor_row);
                        break;
                    case pc::key::tab:
                        // The limit keeps the jump inside the row: with first 28 and width 48,
                        // column 69 still goes to 74, while from column 70 the cursor stays put.
                        if (cursor_column < first + width - 6)
                            move_to(cursor_column + 5, cursor_row);
                        screen.recolour(first, width, cursor_row, highlight);
                        break;
                    case pc::key::enter:
                        // Enter neither splits the row nor ends the edit. On the bottom row it
                        // just returns to the first column.
                        move_to(first, std::min(cursor_row + 1, bottom));
                        break;
                    case esc:
                        // Esc changes neither edit_outcome nor field_mode, and that is how callers
                        // know that nothing was confirmed.
                        editing = false;
                        break;
                    default:
                        break;
                }
            }
        }

        // Each way out leaves Esc in last_key, F10, F7 and the page keys included. A caller that
        // loops on last_key or starts another editor has to clear it first.
        if (!editing) last_key = esc;
        // The old row is recoloured last because move_to has just left a highlighted cell on it.
        // Done before the move, that cell would keep the wrong hue.
        if (cursor_row != row_before) {
            screen.recolour(first, width, cursor_row, highlight);
            screen.move_cursor(cursor_column, cursor_row, 0, 0, 0);
            screen.recolour(first, width, row_before, text_hue);
        }
    }

    screen.hide_cursor();
}

// Edits the first line_count of the given lines and stores them in place. The span must hold at
// least one line, since the count is clamped between 1 and its size.
void Zinekit::edit_text_page(std::span<Line> lines, int line_count, std::string_view heading) {
    const Word text_hue = doc.hues.text_hue;
    const int count = std::clamp(line_count, 1, static_cast<int>(lines.size()));
    // Only F10 or F7 in this edit may store the text, whatever an earlier editor left here.
    edit_outcome = 0;

    screen.fill_rect(27, 77, count + 7, 15, text_hue, 0);
    put_help(screen, 77, text_hue);
    for (int i = 0; i < count; ++i)
        screen.put_text(28, 77, 8 + i, lines[static_cast<std::size_t>(i)], text_hue, 0);
    // The text fills rows 8 to count + 7, so five lines end on row 12 and the heading goes on row
    // 13.
    if (!heading.empty()) screen.put_text(28, 75, count + 8, heading, text_hue, rule);
    editor_ran = 1;

    edit_text_block(28, 48, 8, count, 0);

    // After Esc the outcome is still 0 and the stored lines stay as they were.
    if (edit_outcome == 1)
        for (int i = 0; i < count; ++i)
            screen.read_field(28, 48, 8 + i, lines[static_cast<std::size_t>(i)]);

    // The box column and the box; the navigator repaints the page itself.
    const auto& titles = builder_box_titles();
    screen.draw_boxes(5, text_hue, titles);
    screen.draw_box(nav_row, titles[static_cast<std::size_t>((nav_row - first_box_row) / 3)],
                    doc.hues.frame_hue);
    screen.recolour(3, 20, nav_row + 1, doc.hues.highlight_hue);
    // Set after Esc as well, so the caller cannot tell from it whether the text was stored.
    edit_outcome = 1;
    quit_requested = 0;
}

// Works like edit_text_page on the lower intro text, but uses field_mode to give F10 and F7
// different meanings.
void Zinekit::edit_lower_intro(int line_count, std::string_view heading) {
    const Word text_hue = doc.hues.text_hue;
    auto& lines = doc.lower_intro_text;
    const int count = std::clamp(line_count, 1, static_cast<int>(lines.size()));

    screen.fill_rect(27, 76, count + 7, 15, text_hue, 0);
    put_help(screen, 76, text_hue);
    for (int i = 0; i < count; ++i)
        screen.put_text(28, 76, 8 + i, lines[static_cast<std::size_t>(i)], text_hue, 0);
    if (!heading.empty()) screen.put_text(28, 75, count + 10, heading, text_hue, rule);
    screen.put_text(28, 76, count + 11, "\xC4\xC4 F7 Edits Blink Highlight", text_hue, rule);
    editor_ran = 1;
    // Must be 1 before the block editor runs: F10 then turns it into 2 and F7 into a row number,
    // while Esc and the page keys leave it at 1 and nothing is stored.
    field_mode = 1;

    edit_text_block(28, 48, 8, count, 0);

    if (field_mode == 2 && edit_outcome == 1) {
        for (int i = 0; i < count; ++i)
            screen.read_field(28, 48, 8 + i, lines[static_cast<std::size_t>(i)]);
    } else if (field_mode > 7) {
        // F7: the typed text is dropped and the blink area is edited over the stored lines.
        screen.recolour(28, 48, field_mode, text_hue);
        // F7 left edit_outcome at 1 and last_key at Esc. Both are cleared so that the blink editor
        // does not start with the block editor's result.
        edit_outcome = 0;
        last_key = 0;
        quit_requested = 0;
        edit_blink_area();
    }

    editor_ran = 0;
    field_mode = 0;
    screen.fill_rect(28, 76, 8, 20, text_hue, 0);
    redraw_navigator();
}

}  // namespace zinekit
