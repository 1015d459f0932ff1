// The line editor and the one-line fields of the "Text Editing" page.
//
// A field is edited straight on the screen: while the user types, the text exists only in the
// cells of the field, and the caller reads the row back when the edit is confirmed.
#include <algorithm>

#include "editing.h"
#include "zinekit.h"

namespace zinekit {

using namespace editing;

namespace {

// Whether a read-back field holds anything but blanks.
bool holds_text(std::span<const Byte> field) {
    // Zero bytes and spaces both count as blank, so a command made only of spaces is treated like
    // an empty one; the two command editors set their enabled flags from this.
    return std::any_of(field.begin(), field.end(), [](Byte c) { return !is_blank(c); });
}

}  // namespace

// Edits the cells from `column` to `column + width - 1`; column 28 with width 27 gives 28 to 54.
// The caller must have put the old text there first. Enter and F10 report a confirmed edit by
// setting `edit_outcome` to -3. Esc leaves `edit_outcome` as the caller set it, so a caller that
// tests it afterwards depends on the value it had before.
void Zinekit::edit_line(int column, int width, int row) {
    const int first = column;
    const int last = column + width - 1;
    const Word highlight = doc.hues.highlight_hue;
    int cursor = first;
    // Every move after the first placement goes through here, which keeps `cursor` and the cursor
    // on the screen in step. The old position is passed along with the new one.
    auto move_to = [&](int target) {
        if (target == cursor) return;
        screen.move_cursor(target, row, cursor, row, 0);
        cursor = target;
    };
    auto confirm = [&] {
        quit_requested = 0;
        if (field_mode == 1) field_mode = 2;
        edit_outcome = -3;
    };

    // Cleared on entry so that a step left by an earlier edit is not taken for a page key pressed
    // in this one.
    page_step = 0;
    quit_requested = 0;
    screen.show_cursor();
    // The insert mode is a member and outlasts a single edit, so the cursor shape has to be set to
    // match it each time.
    screen.set_cursor_shape(static_cast<Word>(insert_mode));
    screen.move_cursor(cursor, row, 0, 0, 0);

    for (bool editing = true; editing;) {
        const pc::Key key = read_key();
        if (pc::is_extended(key)) {
            switch (key) {
                case pc::key::left:
                    if (cursor > first) move_to(cursor - 1);
                    break;
                case pc::key::right:
                    if (cursor < last) move_to(cursor + 1);
                    break;
                case pc::key::home:
                    move_to(first);
                    break;
                case pc::key::end:
                    // Clamped to the last cell, so End cannot put the cursor outside the field.
                    move_to(std::min(screen.text_end(first, last, row), last));
                    break;
                case pc::key::ctrl_right:
                    move_to(next_word_column(screen, cursor, last, row));
                    break;
                case pc::key::ctrl_left:
                    move_to(previous_word_column(screen, cursor, first, last, row));
                    break;
                case pc::key::del:
                    screen.shift_cells_left(cursor, last + 1, row, highlight);
                    break;
                case pc::key::ins:
                    insert_mode = insert_mode != 0 ? 0 : 1;
                    screen.set_cursor_shape(static_cast<Word>(insert_mode));
                    break;
                case pc::key::pgup:
                case pc::key::pgdn:
                    // The step is recorded in either case, but only a nonzero `field_mode` ends
                    // the edit. It then ends without `confirm`, so `edit_outcome` is not set to
                    // -3.
                    page_step = key == pc::key::pgup ? -1 : 1;
                    if (field_mode != 0) editing = false;
                    break;
                case pc::key::f10:
                    confirm();
                    editing = false;
                    break;
                default:
                    break;
            }
            if (cursor > last) move_to(last);
            continue;
        }

        // Extended keys have all been handled above, so what remains fits in one byte: a printable
        // character from 0x20 up, or a control key.
        const Byte ch = static_cast<Byte>(key);
        if (ch >= 0x20) {
            if (cursor < last) {
                // In insert mode the character in the last cell is pushed out of the field.
                if (insert_mode != 0) screen.shift_cells_right(cursor - 1, row, last);
                screen.put_char(cursor, row, ch, highlight);
                move_to(cursor + 1);
            } else {
                // In the last cell a character replaces the one there, in insert mode too, and the
                // cursor stays.
                screen.put_char(last, row, ch, highlight);
            }
            continue;
        }
        switch (ch) {
            case pc::key::backspace: {
                // The cursor steps back first and the cell it lands on is emptied. Insert mode
                // then closes the gap, while overwrite mode leaves a zero cell in the text.
                move_to(std::max(cursor - 1, first));
                screen.put_char(cursor, row, 0, highlight);
                if (insert_mode != 0)
                    screen.shift_cells_left(cursor, last + 1, row, doc.hues.outer_hue);
                break;
            }
            case ctrl_y:
                screen.fill_rect(first, last + 1, row, row + 1, doc.hues.text_hue, 0);
                // The fill leaves the row in the normal text hue, so the field gets its highlight
                // back here.
                screen.recolour(first, width, row, highlight);
                move_to(first);
                break;
            case pc::key::tab:
                // The limit keeps a jump of five inside the field. With column 28 and width 27, a
                // Tab at 48 goes to 53, one short of the last cell; from 49 on the cursor does not
                // move.
                if (cursor < first + width - 6) move_to(cursor + 5);
                screen.recolour(first, width, row, highlight);
                break;
            case pc::key::enter:
                confirm();
                editing = false;
                break;
            case esc:
                editing = false;
                break;
            default:
                break;
        }
    }

    screen.hide_cursor();
    // Set after every exit, Enter and F10 included, so `last_key` cannot tell a kept edit from a
    // discarded one; `edit_outcome` does that. It also ends the loops around this call in the
    // command editors.
    last_key = esc;
}

// The help text beside the title and month fields, and an empty page area above it.
void Zinekit::show_editing_help() {
    const Word text_hue = doc.hues.text_hue;
    put_help(screen, 77, text_hue);
    // Row 8, where the callers show their field, lies in this area, so they must call this before
    // they put their text.
    screen.fill_rect(27, 77, 8, 15, text_hue, 0);
}

// Overwrites the -3 of a confirmed edit, so callers must test `edit_outcome` and store the text
// before they call this.
void Zinekit::finish_one_line_edit() {
    edit_outcome = 1;
    quit_requested = 0;
    redraw_navigator();
}

void Zinekit::edit_title() {
    const auto& h = doc.hues;
    show_editing_help();
    screen.put_text(28, 48, 8, doc.title, h.text_hue, 0);
    screen.put_text(28, 75, 15, "\xC4\xC4 EDITING MAGAZINE TITLE", h.text_hue, rule);
    editor_ran = 1;
    screen.recolour(28, 19, 8, h.highlight_hue);
    screen.move_cursor(28, 8, 0, 0, 0);

    edit_line(28, menucore::max_title_length, 8);

    if (edit_outcome == -3) {
        Field<menucore::title_width> read{};
        screen.read_field(28, menucore::max_title_length, 8, read);
        doc.title = read;
        // The length must follow every change of the title, because the font editor centres and
        // draws the letters by it: 10 letters start at column 40 - 15 = 25.
        doc.title_length = static_cast<Word>(menucore::field_text(doc.title).size());
    }
    // The title block is repainted whether or not the edit was kept.
    screen.fill_rect(5, 75, 1, 6, h.outer_hue, 0xB0);
    screen.draw_title();
    finish_one_line_edit();
}

void Zinekit::edit_edition() {
    constexpr int width = 27;
    const auto& h = doc.hues;
    show_editing_help();
    screen.put_text(28, 60, 8, doc.edition_line, h.highlight_hue, 0);
    screen.put_text(28, 75, 15, "\xC4\xC4 EDITING MONTH AND YEAR", h.text_hue, rule);
    editor_ran = 1;
    screen.recolour(28, width, 8, h.highlight_hue);
    screen.move_cursor(28, 8, 0, 0, 0);

    edit_line(28, width, 8);

    if (edit_outcome == -3) {
        // Only the field's 27 characters are kept; the rest of a longer line is dropped, so it
        // cannot come back when the line is blank-filled on saving.
        Field<menucore::edition_width> read{};
        // The span is 28 bytes, the 27 cells plus the one extra byte the read needs. The rest of
        // `read` stays zero from its initialisation.
        screen.read_field(28, width, 8, std::span<Byte>(read).first(width + 1));
        doc.edition_line = read;
    }
    screen.put_text(26, 52, 6, doc.edition_line, h.highlight_hue, 0);
    finish_one_line_edit();
}

void Zinekit::edit_popup_command() {
    constexpr int width = 47;
    const auto& h = doc.hues;
    // `edit_line` writes `edit_outcome` only on a confirmed edit, so it starts at 0 here for the
    // loop and the test after it to work.
    edit_outcome = 0;
    screen.fill_rect(28, 77, 8, 19, h.text_hue, 0);
    screen.put_text(28, 76, 15, "\xC4\xC4 EDITING POP UP SHELL DOS-STRING", h.text_hue, rule);
    screen.put_text(28, 76, 16, "Type,Bkspce;Ent,F10=Save;Esc=discard", h.text_hue, 0);
    screen.put_text(28, 76, 17, "Adds an auto shell-to-DOS command between intro", h.text_hue, 0);
    screen.put_text(28, 76, 18, "screen and the menu, if desired.", h.text_hue, 0);
    screen.put_text(28, 28 + width, 8, doc.popup_command, h.text_hue, 0);
    screen.recolour(28, width, 8, h.highlight_hue);
    screen.move_cursor(28, 8, 0, 0, 0);

    while (edit_outcome == 0 && last_key != esc) edit_line(28, width, 8);

    if (edit_outcome == -3) {
        Field<menucore::popup_width> read{};
        screen.read_field(28, width, 8, std::span<Byte>(read).first(width + 1));
        doc.popup_command = read;
        edit_outcome = 0;
        // After a kept edit both values are 0 again. After Esc `last_key` is still `esc`, which is
        // the difference left for the caller to see.
        last_key = 0;
        // Confirming a blank field is how the command is switched off.
        doc.popup_enabled = holds_text(doc.popup_command) ? 1 : 0;
    }
    // Row 8, the field's own row, is emptied as well, so this must come after `read_field`.
    screen.fill_rect(27, 76, 8, 20, h.text_hue, 0);
    editor_ran = 1;
    redraw_navigator();
    screen.recolour(28, 48, 15, h.highlight_hue);
    editor_ran = 0;
}

void Zinekit::edit_screensaver_command() {
    constexpr int width = menucore::screensaver_width;
    const auto& h = doc.hues;
    edit_outcome = 0;
    screen.put_text(28, 76, 15, "\xC4\xC4 ENTER EXT SCREENSAVER COMMAND", h.text_hue, rule);
    screen.put_text(28, 28 + width, 19, doc.screensaver_command, h.text_hue, 0);
    screen.recolour(28, width, 19, h.highlight_hue);
    screen.move_cursor(28, 19, 0, 0, 0);

    while (edit_outcome == 0 && last_key != esc) edit_line(28, width, 19);

    if (edit_outcome == -3) {
        // The read-back string needs one byte more than the 32-byte field: read it aside and
        // keep the field's 32 bytes, so nothing after the field is overwritten.
        Field<width + 1> read{};
        screen.read_field(28, width, 19, read);
        // A command of the full 32 characters leaves no zero byte at the end of the field, so code
        // that reads it must stop at the field's width.
        std::copy_n(read.begin(), width, doc.screensaver_command.begin());
        doc.screensaver_enabled = holds_text(doc.screensaver_command) ? 1 : 0;
        edit_outcome = 0;
        last_key = 0;
    }
    editor_ran = 1;
    // Rows 8 to 19 include the field on row 19, so the text has to be read back before this.
    screen.fill_rect(27, 76, 8, 20, h.text_hue, 0);
    redraw_navigator();
    editor_ran = 0;
}

}  // namespace zinekit
