// Getting the picture in and out: the file named on the command line, the save to BACKG.MNN with
// its backup BACKG.BAK, and the F10 file menu.
#include "tintpad.h"

namespace tintpad {

void Tintpad::load_picture() {
    const auto bytes = pc_.read_file(file_argument, picture_cells * 2);
    if (!bytes) {
        load_requested = 0;
        file_argument_unread_ = true;
        return;
    }
    // Only whole cells are taken; the cells past a short file keep the initial layout, and
    // anything past the last cell is not looked at.
    const std::size_t whole_cells = bytes->size() / 2;
    for (std::size_t i = 0; i < picture.size(); ++i) {
        if (i < whole_cells) picture[i] = pc::make_cell((*bytes)[2 * i], (*bytes)[2 * i + 1]);
        undo_picture[i] = picture[i];
        replaced_cells[i] = picture[i];
    }
    saved_picture = picture;
}

bool Tintpad::save_picture() {
    paint_text(10, 20, 13, "File Name:", 0x70, 0);
    paint_text(10, 25, 14, "BACKG.MNN", 0x70, 0);
    set_text_cursor(0, 24);
    const auto bytes = picture_bytes(picture);
    if (pc_.save_with_backup("BACKG.MNN", "BACKG.BAK", bytes) == pc::SaveResult::saved) {
        saved_picture = picture;
        return true;
    }
    // The picture exists nowhere else: say so, and let the user read it before going on.
    paint_text(10, 40, 16, "Could not write BACKG.MNN!", 0x70, 0);
    paint_text(10, 40, 17, "<Hit Any Key>", 0x70, 0);
    read_key();
    return false;
}

void Tintpad::file_menu() {
    const Position remembered = last_press;
    draw_dialog(1, 4, 54, 75, "File Menu", 0);
    paint_text(55, 75, 1, "Save File", 0x78, 0);
    paint_text(55, 75, 2, "Load File", 0x78, 0);
    paint_text(55, 75, 3, "Save and Exit", 0x70, 0);
    paint_text(55, 75, 4, "Discard & Exit", 0x70, 0);
    place_pointer(72, 1);
    for (;;) {
        wait_for_event();
        button_state = 3;
        if (pc_.key_waiting()) {
            read_key();
            break;
        }
        if (left_press) {
            const Position p = last_press;
            if (p.column < 54 || p.column > 75 || p.row < 1 || p.row > 4) continue;
            switch (p.row) {
                case 1:
                    not_available_box(3, "Save Menu");
                    break;
                case 2:
                    not_available_box(4, "Load Menu");
                    break;
                case 3:
                    draw_dialog(8, 12, 4, 74, "Writing File...", 0);
                    // A failed save leaves the artist drawing, to try again or discard on purpose.
                    if (save_picture()) {
                        drawing_started = 0;  // the exit does not ask again
                        quit_flag = 1;
                    }
                    break;
                default:
                    quit_flag = 1;  // the exit question still comes
                    break;
            }
            break;
        }
        if (right_press) break;
    }
    place_pointer(remembered.column, remembered.row);
}

void Tintpad::not_available_box(int top, std::string_view title) {
    draw_dialog(top, 3, 34, 55, title, 0);
    paint_text(35, 55, top, "Not Available", 0x70, 0);
    paint_text(35, 55, top + 1, "<Hit Any Key>", 0x70, 0);
    read_key();
}

}  // namespace tintpad
