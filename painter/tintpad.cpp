// Start-up, the help and introduction screen, the main loop and the exit sequence.
#include "tintpad.h"

#include <iterator>

namespace tintpad {
namespace {

// Both tables must keep the same number of entries. show_help_screen picks one with a conditional
// expression that needs equal array types, then takes the line count from the result.
constexpr const char* introduction_text[13] = {
    "",
    "  [12 Feb 95]",
    "- With TINTPAD, draw a tinted screen of ASCII characters",
    "  using your mouse, for background in ZINEVUE/ZINEKIT.",
    " ",
    " -Press F1 for help when in the program.",
    " -Use character/col. selection menu to pick char &",
    " hue from available selections. Use Fill menu for",
    "  fill operations or block operations.",
    "",
    " -Preloaded with immovable areas to match zinevue.",
    " ",
    " HIT MOUSE BUTTON FOR SCREEN or ESC TO EXIT.",
};

constexpr const char* help_text[13] = {
    "FILL:Both Buttons to choose Fill desired from FILL MENU.",
    "  -Fills areas with current char.,hue from Char/Col.",
    "  -LHS button picks,RHS stops.-UNDO undoes last block action",
    "  (Any non block action wipes out UNDO memory.)",
    "CHAR/COL:RHS button invokes Character/hue Selection Menu.",
    "  -LHS button picks,RHS button stops. Blank at 0,0=null",
    "  character;at 2,0=space.LH hue column=background,RH=char",
    "TYPE:Insert key=type onscreen,Arr moves,ESC=stop typing.",
    "  -Backspace to copy underlying char backward.",
    "DRAW:LHS button places char,Delete key=removes last char;",
    "  if not,place char again to show Delete what to delete.",
    "Note-grey squares=immovable areas,hatched areas=optional",
    "ESC to quit program and save/discard.",
};

}  // namespace

// Start-up prepares the images, then control alternates between main_loop and exit_sequence until
// the latter returns true. The steps up to the images stay outside the try block, so
// keep_unsaved_work compares pictures that have been filled in.
int Tintpad::run(int argc, const char* const* argv) {
    // Monochrome adapters get mode 7; every other equipment code is driven as colour.
    const bool mono = ((pc_.equipment_word() >> 4) & 3) == 3;
    // Bits 4 and 5 of the equipment word give the adapter, so 0x0030 shifted by 4 is 3 and selects
    // mode 7.
    pc_.set_video_mode(mono ? 7 : 3);

    // The reset is called only when a mouse vector is set, because the condition stops at its
    // first false part. 0xFFFF is the driver's answer that it is installed.
    mouse_present = pc_.mouse_vector_set() && pc_.mouse_reset() == 0xFFFF;
    if (!mouse_present) {
        paint_fill(0, 80, 0, 24, 0x07, 0);
        paint_text(20, 44, 13, "No Mouse Driver Found", 0x0B, 0);
        set_text_cursor(0, 24);
        pc_.set_error_message("No Mouse Driver Found");
        return 1;
    }
    place_pointer(0, 0);
    show_pointer();

    // The name is only noted here; main_loop loads the file on its first entry. With more than one
    // argument nothing is loaded.
    if (argc == 2 && argv[1] != nullptr) {
        file_argument = argv[1];
        load_requested = 1;
    }

    // All four images start equal, so Undo changes nothing yet and the picture does not count as
    // unsaved work.
    picture = initial_layout();
    undo_picture = picture;
    replaced_cells = picture;
    saved_picture = picture;

    try {
        hide_text_cursor();
        wake_once = 1;
        show_help_screen("Welcome to TINTPAD!");

        wait_for_event();
        bool skip_drawing = false;
        if (!pc_.key_waiting()) {
            // Entered with a mouse button: that button makes no press until it has been released.
            wake_once = 1;
            left_press = false;
            button_state = 3;
        } else if (read_key() == pc::key::esc) {
            // Skipping main_loop leaves drawing_started at 0, so exit_sequence asks no question
            // about saving and the while loop ends at once.
            skip_drawing = true;
        }
        if (!skip_drawing) main_loop();
        while (!exit_sequence()) {
            // The save failed: back to the drawing, which exists nowhere else.
            quit_flag = 0;
            hide_text_cursor();
            show_pointer();
            repaint_picture();
            // drawing_started is still 1 here, so this entry skips the first-time setup and does
            // not load the file over the drawing.
            main_loop();
        }
    } catch (const pc::ProgramExit&) {
        keep_unsaved_work();
        throw;
    }
    return 0;
}

// Ended from outside (a hang-up, a signal, Ctrl-C) with a picture not saved: it goes beside the
// real file, which stays as it was.
void Tintpad::keep_unsaved_work() {
    // The test compares contents, so an edit that was undone again leaves nothing to write.
    if (picture == saved_picture) return;
    if (pc_.write_file(unsaved_work_file, picture_bytes(picture)))
        pc_.set_last_words("The picture not saved was written to BACKG.SAV.");
    else
        pc_.set_error_message("the picture not saved could not be written to BACKG.SAV");
}

void Tintpad::show_help_screen(std::string_view heading) {
    draw_dialog(3, 18, 8, 72, "TINTPAD DRAWING UTILITY", 0);
    paint_text(12, 33, 4, heading, 0x71, 0);
    const auto& lines = drawing_started ? help_text : introduction_text;
    // Thirteen lines starting at row 6 end at row 18, inside the dialog that starts at row 3.
    for (int i = 0; i < static_cast<int>(std::size(lines)); ++i)
        paint_text(10, 70, 6 + i, lines[i], 0x70, 0);
    wait_for_event();
    // The key that ends the wait is taken out here; otherwise the caller's next wait would find it
    // and act on it.
    if (pc_.key_waiting()) read_key();
}

void Tintpad::main_loop() {
    if (drawing_started == 0) {
        paint_fill(0, 80, 0, 24, 0x70, 0);
        repaint_picture();
        if (load_requested) {
            load_picture();
            repaint_picture();
        }
        // The drawing screen opens with the selection menu, which needs the drawing screen.
        drawing_started = 1;
        open_selection_menu();
    }
    // modal_mode decides what an event means: 0 is drawing, 1 is the open selection menu. A
    // waiting key is handled before any press, and each turn handles one kind of event.
    while (quit_flag == 0) {
        wait_for_event(true);
        if (pc_.key_waiting()) {
            const pc::Key key = read_key();
            if (modal_mode == 1) {
                repaint_picture();
                modal_mode = 0;  // any key only closes the menu
            } else {
                handle_drawing_key(key);
            }
        } else if (left_press) {
            if (modal_mode == 0)
                place_current_cell();
            else
                menu_click();
            // The press flags stay set until their consumer clears them, so without this the same
            // click would be handled again on the next turn.
            left_press = false;
        } else if (right_press) {
            right_press = false;
            if (modal_mode == 0) {
                repaint_picture();
                set_pointer_shape(0);
                open_selection_menu();
            } else {
                // The right button works as a switch: it opens the menu while drawing and closes
                // it here.
                modal_mode = 0;
                repaint_picture();
            }
        } else if (both_press && modal_mode == 0) {
            fill_menu();
            both_press = false;
            repaint_picture();
        }
    }
}

void Tintpad::handle_drawing_key(pc::Key key) {
    switch (key) {
        case pc::key::f1:
            show_help_screen("GENERAL HELP:");
            repaint_picture();
            break;
        case pc::key::ins:
            show_text_cursor();
            typing_mode(last_press.column, last_press.row);
            hide_text_cursor();
            break;
        case pc::key::del:
            delete_last();
            repaint_picture();
            break;
        case pc::key::f10:
            file_menu();
            repaint_picture();
            break;
        case pc::key::esc:
            quit_flag = 1;
            // Only the flag is set. main_loop ends at its next test, and run then goes on to
            // exit_sequence.
            break;
        default:
            break;
    }
}

// Returns true when the program may end. The save question appears only if the drawing screen was
// ever opened.
bool Tintpad::exit_sequence() {
    paint_fill(0, 80, 0, 24, 0x07, 2);
    hide_pointer();
    show_text_cursor();
    if (drawing_started == 1) {
        draw_dialog(6, 12, 8, 72, "Save and Exit", 0);
        paint_text(10, 38, 9, "Do You Want to Save to File?", 0x70, 0);
        paint_text(10, 50, 11, "Hit Y for yes,any other key for no", 0x70, 0);
        const pc::Key answer = read_key();
        // Any key other than y or Y leaves without saving. A failed save returns before the
        // farewell text, so run can go back to drawing.
        if ((answer == 'y' || answer == 'Y') && !save_picture()) return false;
    }
    paint_text(0, 80, 24, "Thanks for Using TINTPAD!", 0x07, 0);
    set_text_cursor(0, 24);
    pc_.set_last_words("Thanks for Using TINTPAD!");
    return true;
}

}  // namespace tintpad
