// The drawing tools: the character and hue selection menu, placing, Delete, typing, the fill
// menu, the block actions and the one-level undo. Every tool changes only cells inside the
// 80x24 picture and leaves the immovable marks alone.
#include <algorithm>

#include "tintpad.h"

namespace tintpad {
namespace {

// The order is tied to the screen rows: the entry at index row - 1 is painted on that row, and
// run_fill_entry switches on the same row number. Moving an entry means moving its case, and Undo
// must stay on row 12, which fill_menu treats specially.
constexpr const char* fill_entries[12] = {
    "Replace Backgnd", "Repl.Bkg.to Top",  "Repl.Bkg.to Bot.", "Repl.Bkg.to Left",
    "Repl.Bkg.to Rt.", "Repl.char.Global", "Fill Screen",      "Clear Screen",
    "Fill Line",       "Fill Column",      "Mark Block",       "Undo",
};

// As with the fill entries, index row - 1 matches the case number in run_block_entry.
constexpr const char* block_entries[5] = {
    "Copy Block", "Clear Block", "Fill Block", "Fill Hue", "Replace Char",
};

// These are the highest valid 0-based positions, 79 and 23, used as limits when clamping.
constexpr int last_column = picture_columns - 1;
constexpr int last_row = picture_rows - 1;

}  // namespace

// ---- Selection menu --------------------------------------------------------------------------

void Tintpad::open_selection_menu() {
    // A second call while the menu is open does nothing, which is why menu_click sets modal_mode
    // to 0 before it reopens the menu.
    if (drawing_started != 1 || modal_mode != 0) return;
    hide_pointer();
    draw_dialog(1, 16, 1, 19, "CHAR,Bkg,Fg", 0x01);
    paint_text(1, 19, 17, "RH.But.Quits Menu", 0x1A, 0);
    // The grid shows all 256 codes, 16 to a row, with the high half of the code choosing the row.
    // Code 0x41 is 4 * 16 + 1, so it appears on row 5 at column 2.
    for (int r = 1; r <= 16; ++r)
        for (int c = 0; c < 16; ++c)
            paint_cell(c + 1, r, static_cast<std::uint8_t>((r - 1) * 16 + c), current_hue);
    // Column 17 samples the sixteen backgrounds and column 18 the sixteen foregrounds. Row 3, for
    // example, shows hues 0x20 and 0x02. pick_hue reverses this mapping, so the two must change
    // together.
    for (int r = 1; r <= 16; ++r) {
        paint_cell(17, r, current_char, static_cast<std::uint8_t>((r - 1) * 16));
        paint_cell(18, r, current_char, static_cast<std::uint8_t>(r - 1));
    }
    // This test needs the old last_press, so it has to come before the assignment below. A pointer
    // already within the menu area is left where it is.
    if (last_press.column > 19 || last_press.row > 17) place_pointer(6, 6);
    show_pointer();
    last_press = {6, 6};
    right_press = false;
    modal_mode = 1;
}

void Tintpad::menu_click() {
    const Position p = last_press;
    // Only rows 1 to 16 of the two hue columns reach pick_hue, which relies on that range for its
    // row arithmetic.
    if ((p.column == 17 || p.column == 18) && p.row >= 1 && p.row <= 16)
        current_hue = pick_hue(p.column, p.row);
    // Redrawn with the new choice; a press outside the menu brings the pointer back into it.
    modal_mode = 0;
    open_selection_menu();
    modal_mode = 1;
}

// Replaces one half of the current hue and keeps the other. Starting from 0x07, a click on column
// 17, row 2 gives 0x17, while column 18, row 5 gives 0x04.
std::uint8_t Tintpad::pick_hue(int column, int row) const {
    const int colour = (row - 1) & 0x0F;
    if (column == 18) return static_cast<std::uint8_t>((current_hue & 0xF0) | colour);
    return static_cast<std::uint8_t>((colour << 4) | (current_hue & 0x0F));
}

// ---- Placing and Delete ----------------------------------------------------------------------

void Tintpad::place_current_cell() {
    const Position p = last_press;
    // The screen has a row 24 below the picture, and a press there must not be turned into an
    // index.
    if (!in_picture(p)) return;
    const std::size_t i = index_of(p);
    const pc::Cell old = picture[i];
    // Placing the same cell again must not touch the saved values. A second click would otherwise
    // record the new cell as its own predecessor, and Delete could no longer bring back the old
    // one.
    if (old != current_cell()) {
        replaced_cells[i] = old;
        // The snapshot is taken before the change, so Undo in the fill menu also reverts a single
        // placed character.
        undo_picture = picture;
        if (old != immovable_cell) picture[i] = current_cell();
    }
    repaint_picture();
    // This position becomes the reference for the directional, line and column fills, even when
    // the cell itself did not change.
    last_drawn = p;
}

// Works on the cell pressed last, with the one earlier value kept for it, so repeating Delete goes
// no further back. undo_picture is not updated here.
void Tintpad::delete_last() {
    if (!in_picture(last_press)) return;
    const std::size_t i = index_of(last_press);
    picture[i] = replaced_cells[i];
    repaint_picture();
}

// ---- Typing ----------------------------------------------------------------------------------

void Tintpad::typing_mode(int column, int row) {
    modal_mode = 1;
    // A press left over from before typing would otherwise be taken as an event in the loop, and a
    // right press would end typing at once.
    left_press = right_press = false;
    // The start comes from the last press, which may lie on row 24. The next line uses it as an
    // index, so it is clamped first.
    Position cursor{std::clamp(column, 0, last_column), std::clamp(row, 0, last_row)};
    pc::Cell under = picture[index_of(cursor)];

    // From column 0 the cursor goes to the end of the row above. On the top row there is none, so
    // it goes to column 79 of row 0.
    auto move_left = [&] {
        if (cursor.column > 0) {
            --cursor.column;
        } else {
            cursor.column = last_column;
            if (cursor.row > 0) --cursor.row;
        }
    };

    pc::Key step_key = 0;
    for (;;) {
        set_text_cursor(cursor.column, cursor.row);
        if (step_key == pc::key::esc) break;
        step_key = 0;
        wait_for_event();
        const bool key = pc_.key_waiting();
        const bool press = left_press || right_press;
        if (!key && press) {
            if (right_press) step_key = pc::key::esc;
        } else if (key && !press) {
            // Reads the raw byte from the PC rather than through the class's own read_key, so the
            // zero byte that announces an extended key is handled here, and the scan code is
            // fetched with a second read.
            const std::uint8_t b = pc_.read_key();
            step_key = b;
            if (b == 0) {
                step_key = pc::extended(pc_.read_key());
                switch (step_key) {
                    case pc::key::up:
                        if (cursor.row > 0) --cursor.row;
                        break;
                    case pc::key::down:
                        if (cursor.row < last_row) ++cursor.row;
                        break;
                    case pc::key::right:
                        if (cursor.column < last_column) {
                            ++cursor.column;
                        } else {
                            cursor.column = 0;
                            if (cursor.row < last_row) ++cursor.row;
                        }
                        break;
                    case pc::key::left:
                        move_left();
                        break;
                    case pc::key::home:
                        cursor.column = 0;
                        break;
                    case pc::key::end:
                        cursor.column = last_column;
                        break;
                    case pc::key::f1:
                        show_help_screen("General Help:");
                        break;
                    default:
                        break;
                }
            } else if (b >= 0x20 && b <= 0x7F) {
                // The target is kept before the cursor advances, because the character belongs
                // where the cursor was. In the last cell, column 79 of row 23, the cursor stays
                // put and the next character overwrites this one.
                const Position p = cursor;
                if (cursor.column < last_column) {
                    ++cursor.column;
                } else if (cursor.row < last_row) {
                    cursor.column = 0;
                    ++cursor.row;
                }
                // The old cell must be read before it is overwritten, since Backspace puts it
                // back. Over an immovable cell nothing is written, but the cursor still moves on.
                under = picture[index_of(p)];
                if (under != immovable_cell)
                    picture[index_of(p)] = static_cast<pc::Cell>(current_hue * 256 + b);
            } else if (b == pc::key::backspace) {
                // Puts back what the last typed character covered, and repeats it leftwards.
                move_left();
                // under is not read again here. After typing x over the B of AB, the first
                // Backspace restores B and the second writes B over A as well.
                if (picture[index_of(cursor)] != immovable_cell) picture[index_of(cursor)] = under;
                step_key = pc::cell_char(under);
            }
        }
        cursor.column = std::clamp(cursor.column, 0, last_column);
        cursor.row = std::clamp(cursor.row, 0, last_row);
        // Repainting after every event shows the change and also removes the help screen that F1
        // leaves behind.
        repaint_picture();
    }
    show_pointer();
    // The pointer goes back to where typing was started, not to where the cursor ended.
    place_pointer(column, row);
    modal_mode = 0;
}

// ---- Fill menu -------------------------------------------------------------------------------

void Tintpad::fill_menu() {
    // Offers the twelve fills and runs at most one. A key, a right press or a chosen entry ends
    // the menu, while a left press elsewhere just waits again. main_loop repaints the picture
    // afterwards.
    draw_dialog(1, 12, 22, 40, "Fill Menu", 0);
    for (int row = 1; row <= 12; ++row) paint_text(23, 40, row, fill_entries[row - 1], 0x70, 0);
    paint_text(23, 40, 13, "END-RHbut.", 0x1A, 0);
    place_pointer(30, 3);
    for (;;) {
        wait_for_event();
        // State 3 waits for all buttons to be released, so the press just delivered is not taken
        // as a new one by the next wait.
        button_state = 3;
        if (pc_.key_waiting()) {
            read_key();
            return;
        }
        if (left_press) {
            const Position p = last_press;
            if (p.column >= 23 && p.column <= 41 && p.row >= 1 && p.row <= 12) {
                // Every entry except Undo gets its snapshot before it runs. Taking one for row 12
                // would overwrite the very picture that Undo is about to restore.
                if (p.row <= 11) undo_picture = picture;
                run_fill_entry(p.row);
                return;
            }
        } else if (right_press) {
            return;
        }
    }
}

void Tintpad::run_fill_entry(int row) {
    const pc::Cell c = current_cell();
    const Position d{std::clamp(last_drawn.column, 0, last_column),
                     std::clamp(last_drawn.row, 0, last_row)};
    // Cells are numbered row by row, so column 5 of row 2 is 2 * 80 + 5 = 165. The fills to top
    // and bottom split the picture at this number.
    const std::size_t drawn_index = index_of(d);
    // Compares the whole cell word, so only character 0 on grey counts as background. A space on
    // the same grey is 0x7020 and stays, as do both kinds of area marks.
    auto replace_background = [&](auto&& chosen) {
        for (std::size_t i = 0; i < picture.size(); ++i) {
            const int col = static_cast<int>(i % picture_columns);
            if (picture[i] == background_cell && chosen(i, col)) picture[i] = c;
        }
    };
    // Overwrites everything but immovable cells, so optional areas are replaced too, also when the
    // screen is cleared.
    auto fill_where = [&](auto&& chosen, pc::Cell value) {
        for (std::size_t i = 0; i < picture.size(); ++i) {
            const int col = static_cast<int>(i % picture_columns);
            const int r = static_cast<int>(i / picture_columns);
            if (picture[i] != immovable_cell && chosen(r, col)) picture[i] = value;
        }
    };
    switch (row) {
        case 1:
            replace_background([](std::size_t, int) { return true; });
            break;
        case 2:
            // Takes all rows above plus the cells to the left on the drawn row. The drawn cell
            // itself belongs to the next case, so the two cases cover the picture without overlap.
            replace_background([&](std::size_t i, int) { return i < drawn_index; });
            break;
        case 3:
            replace_background([&](std::size_t i, int) { return i >= drawn_index; });
            break;
        case 4:
            replace_background([&](std::size_t, int col) { return col < d.column; });
            break;
        case 5:
            replace_background([&](std::size_t, int col) { return col >= d.column; });
            break;
        case 6:
            replace_char_global();
            break;
        case 7:
            fill_where([](int, int) { return true; }, c);
            break;
        case 8:
            fill_where([](int, int) { return true; }, background_cell);
            break;
        case 9:
            fill_where([&](int r, int) { return r == d.row; }, c);
            break;
        case 10:
            fill_where([&](int, int col) { return col == d.column; }, c);
            break;
        case 11:
            block_actions();
            break;
        case 12:
            // The snapshot is copied, not swapped, so a second Undo changes nothing and there is
            // no redo.
            picture = undo_picture;
            break;
        default:
            break;
    }
}

void Tintpad::replace_char_global() {
    // The fill menu still covers part of the screen, and the user must see the picture to click
    // the cell to replace.
    repaint_picture();
    paint_text(0, 21, 0, " Char.to Replace?", 0x1A, 0);
    wait_for_event();
    button_state = 3;
    // A key is left for the drawing screen to handle; any event but a left press cancels.
    if (pc_.key_waiting() || !left_press || !in_picture(last_press)) return;
    // Held as a copy, because the replacement also changes the clicked cell. The match is on
    // character and hue together, so the same character in another hue stays.
    const pc::Cell target = picture[index_of(last_press)];
    // Immovable marks are refused as a target, since replacing that value would remove every
    // protected area at once.
    if (target == immovable_cell) return;
    std::replace(picture.begin(), picture.end(), target, current_cell());
}

// ---- Block actions ---------------------------------------------------------------------------

Tintpad::Span Tintpad::block_span() const {
    // The end is exclusive. A lower corner pressed on row 24 stores 25, which is cut to 24 here.
    // If the end is not past the start, loops over the span do nothing.
    return {std::max(block_top_left.column, 0), std::min(block_end.column, picture_columns),
            std::max(block_top_left.row, 0), std::min(block_end.row, picture_rows)};
}

void Tintpad::block_actions() {
    // Asks for two corners and then an action. A key or a right press at either corner prompt
    // keeps the corner from the previous block, so an old block can be used again.
    repaint_picture();
    paint_text(0, 21, 0, "Mark Upper LH Corner", 0x1F, 0);
    button_state = 3;
    wait_for_event();
    button_state = 3;
    repaint_picture();
    if (pc_.key_waiting())
        read_key();
    else if (left_press)
        block_top_left = last_press;

    paint_text(50, 71, 24, "Mark Lower RH Corner", 0x1F, 0);
    button_state = 3;
    wait_for_event();
    button_state = 3;
    repaint_picture();
    paint_text(50, 71, 24, " ", 0x00, 0);
    if (pc_.key_waiting())
        read_key();
    else if (left_press)
        block_end = {last_press.column + 1, last_press.row + 1};

    const Span b = block_span();
    for (int r = b.top; r < b.bottom; ++r) paint_attr_run(b.left, b.right - b.left, r, 0x08);
    // Corners given in the wrong order end the action without a menu. Pressing the same cell twice
    // is valid, since the stored end is one past it and the block is one cell.
    if (block_end.column <= block_top_left.column || block_end.row <= block_top_left.row) return;

    draw_dialog(1, 5, 22, 40, "Block Action", 0);
    for (int row = 1; row <= 5; ++row) paint_text(23, 40, row, block_entries[row - 1], 0x70, 0);
    button_state = 3;
    wait_for_event();
    button_state = 3;
    if (pc_.key_waiting()) {
        read_key();
        return;
    }
    const Position p = last_press;
    if (left_press && p.column >= 23 && p.column <= 41 && p.row >= 1 && p.row <= 5) {
        // The action menu and the block marking must be off the screen before the action runs,
        // because two of the actions ask for another click on the picture.
        repaint_picture();
        run_block_entry(p.row);
    }
}

void Tintpad::run_block_entry(int row) {
    const Span b = block_span();
    const pc::Cell c = current_cell();
    // Every action except the copy changes cells through this helper, which confines it to the
    // clipped block and skips immovable cells.
    auto each_cell = [&](auto&& change) {
        for (int r = b.top; r < b.bottom; ++r)
            for (int col = b.left; col < b.right; ++col) {
                pc::Cell& cell = picture[index_of({col, r})];
                if (cell != immovable_cell) change(cell);
            }
    };
    switch (row) {
        case 1:
            copy_block();
            break;
        case 2:
            each_cell([](pc::Cell& cell) { cell = background_cell; });
            break;
        case 3:
            each_cell([&](pc::Cell& cell) { cell = c; });
            break;
        case 4:
            // Keeps each character and changes only its colours: with the current hue 0x1E, a cell
            // 0x0741 becomes 0x1E41.
            each_cell(
                [&](pc::Cell& cell) { cell = pc::make_cell(pc::cell_char(cell), current_hue); });
            break;
        case 5: {
            repaint_picture();
            paint_text(0, 21, 0, "Char. to Replace?", 0x1A, 0);
            wait_for_event();
            button_state = 3;
            if (pc_.key_waiting() || !left_press || !in_picture(last_press)) return;
            // The sample may be clicked anywhere in the picture, also outside the block, but only
            // matching cells inside the block are changed.
            const pc::Cell target = picture[index_of(last_press)];
            if (target == immovable_cell) return;
            each_cell([&](pc::Cell& cell) {
                if (cell == target) cell = c;
            });
            break;
        }
        default:
            break;
    }
}

void Tintpad::copy_block() {
    paint_text(0, 21, 0, "Place Upper LH Corner", 0x1A, 0);
    button_state = 3;
    wait_for_event();
    // Anything but a left press cancels before a cell is touched. After this line last_press is
    // the upper-left corner of the target.
    if (pc_.key_waiting() || !left_press) return;

    // Through a buffer, so a target that overlaps the block receives the block as it was.
    const Span b = block_span();
    ScreenImage buffer{};
    for (int r = b.top; r < b.bottom; ++r)
        for (int col = b.left; col < b.right; ++col)
            buffer[index_of({col, r})] = picture[index_of({col, r})];
    for (int r = b.top; r < b.bottom; ++r)
        for (int col = b.left; col < b.right; ++col) {
            // Each cell keeps its distance from the block's corner. With the block starting at
            // column 10, row 5 and a press at column 30, row 12, the cell at 12, 6 goes to 32, 13.
            const Position target{last_press.column + (col - b.left), last_press.row + (r - b.top)};
            // Parts that would fall outside the picture are dropped. Without this test a column
            // past 79 would give the index of a cell on the next row.
            if (!in_picture(target)) continue;
            pc::Cell& cell = picture[index_of(target)];
            if (cell != immovable_cell) cell = buffer[index_of({col, r})];
        }
}

}  // namespace tintpad
