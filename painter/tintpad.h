// The background painter: an 80x24 picture of coloured characters drawn with the mouse, with the
// areas where the menu always draws its boxes marked and protected, saved as BACKG.MNN.
//
// One object owns the whole state of a run: the picture and its two companion images, the drawing
// state, the mouse state and the block corners. It talks to the machine only through the PC.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "art/sauce.h"
#include "pc/pc.h"

namespace tintpad {

constexpr int picture_columns = 80;
constexpr int picture_rows = 24;
constexpr int picture_cells = picture_columns * picture_rows;

using ScreenImage = std::array<pc::Cell, picture_cells>;

// Cell words with a meaning of their own; tools compare whole words with them.
constexpr pc::Cell background_cell = 0x7000;  // empty: character 0 on grey
constexpr pc::Cell immovable_cell = 0x78FE;   // where the menu always draws a box; never changed
constexpr pc::Cell optional_cell = 0x78B0;    // a topic box that exists only with enough topics

// A cell position. Presses store 0-based cells; the pointer placement stores its own 1-based
// arguments, and both meet in the same variable, as the tools expect.
struct Position {
    int column = 0;
    int row = 0;
    bool operator==(const Position&) const = default;
};

// Where the painter leaves a picture that was not saved when it was ended from outside.
constexpr std::string_view unsaved_work_file = "BACKG.SAV";

// The picture as the painter starts it: background with the menu's box areas marked.
ScreenImage initial_layout();

// The saved file: every cell as character byte then attribute byte, 3840 bytes.
std::array<std::uint8_t, picture_cells * 2> picture_bytes(const ScreenImage& image);

class Tintpad {
public:
    explicit Tintpad(pc::PC& pc) : pc_(pc) {}

    // The whole program: start-up, the main loop and the exit sequence. The result is the exit
    // status (1 without a mouse driver, otherwise 0).
    int run(int argc, const char* const* argv);

    // The file named on the command line could not be read, so the picture began from the
    // initial layout; main() says so once the terminal is back.
    bool file_argument_unread() const { return file_argument_unread_; }

private:
    // ---- Screen layer ------------------------------------------------------------------------
    void paint_text(int first_column, int end_column, int row, std::string_view text,
                    std::uint8_t hue, std::uint8_t fill_character);
    void paint_cell(int column, int row, std::uint8_t character, std::uint8_t hue);
    void paint_fill(int first_column, int end_column, int first_row, int end_row,
                    std::uint8_t attribute, std::uint8_t character);
    void paint_attr_run(int column, int count, int row, std::uint8_t attribute);
    void draw_shadow(int left, int right, int top, int bottom);
    void draw_dialog(int top, int height, int left, int right, std::string_view title,
                     std::uint8_t frame_hue);
    void hide_text_cursor();
    void show_text_cursor();
    void set_text_cursor(int column, int row);
    void repaint_picture();
    // One key: a plain byte, or pc::extended(scan code) when DOS announced an extended key with a
    // zero byte, so a letter is never taken for the function key that shares its scan code.
    pc::Key read_key();
    void recolour_cell(int column, int row, std::uint8_t attribute);
    void write_cell(int column, int row, pc::Cell cell);  // clipped to the screen

    // Hides a visible pointer for the life of the guard, so a write never lands under it.
    class PointerOff {
    public:
        explicit PointerOff(Tintpad& t) : t_(t), was_visible_(t.pointer_visible) {
            t_.hide_pointer();
        }
        ~PointerOff() {
            if (was_visible_) t_.show_pointer();
        }
        PointerOff(const PointerOff&) = delete;
        PointerOff& operator=(const PointerOff&) = delete;

    private:
        Tintpad& t_;
        bool was_visible_;
    };

    // ---- Mouse layer -------------------------------------------------------------------------
    void show_pointer();
    void hide_pointer();
    void place_pointer(int column, int row);
    void set_pointer_shape(std::uint8_t character);
    void poll_mouse();
    // On the drawing screen (the main loop) a press of one button waits for the other one.
    void wait_for_event(bool drawing_screen = false);
    bool hold_first_press(const pc::TimeOfDay& now);

    // ---- Program skeleton --------------------------------------------------------------------
    void show_help_screen(std::string_view heading);
    void main_loop();
    void handle_drawing_key(pc::Key key);
    // False when the picture was to be saved and could not be: the drawing goes on.
    bool exit_sequence();

    // ---- Tools -------------------------------------------------------------------------------
    void open_selection_menu();
    void menu_click();
    std::uint8_t pick_hue(int column, int row) const;
    void place_current_cell();
    void delete_last();
    void typing_mode(int column, int row);
    void fill_menu();
    void run_fill_entry(int row);
    void replace_char_global();
    void block_actions();
    void run_block_entry(int row);
    void copy_block();

    // ---- Files -------------------------------------------------------------------------------
    void load_picture();
    // Lays the file's cells over the picture: art converted, a background cell for cell.
    bool take_picture(std::span<const std::uint8_t> bytes);
    // What a save writes: the cells, and the SAUCE record when the picture has one.
    std::vector<std::uint8_t> file_bytes() const;
    bool save_picture();  // false (after saying so and a key) when BACKG.MNN was not written
    void file_menu();
    void not_available_box(int top, std::string_view title);
    void keep_unsaved_work();

    pc::Cell current_cell() const {
        return static_cast<pc::Cell>(current_hue * 256 + current_char);
    }
    static bool in_picture(Position p) {
        return p.column >= 0 && p.column < picture_columns && p.row >= 0 && p.row < picture_rows;
    }
    static std::size_t index_of(Position p) {
        return static_cast<std::size_t>(p.row * picture_columns + p.column);
    }
    // The block clipped to the picture: first column/row and the ones after the last.
    struct Span {
        int left, right, top, bottom;
    };
    Span block_span() const;

    pc::PC& pc_;

    // Images
    ScreenImage picture{};
    ScreenImage undo_picture{};
    ScreenImage replaced_cells{};
    // The picture as it was last loaded or saved: a picture that differs holds unsaved work.
    ScreenImage saved_picture{};

    // Drawing state
    std::uint8_t current_char = 0x18;
    std::uint8_t current_hue = 0x07;
    Position last_press{};
    Position last_drawn{};
    int modal_mode = 0;
    int drawing_started = 0;
    int quit_flag = 0;
    int wake_once = 0;
    int load_requested = 0;
    std::string file_argument;
    bool file_argument_unread_ = false;
    // The SAUCE record of the file the picture came from, written back after its cells, and
    // whether attribute bit 7 is a bright background (iCE colours) rather than blink.
    std::optional<art::Sauce> picture_sauce;
    bool picture_ice = false;

    // Mouse state
    int button_state = 0;  // 0 released, 1 left held, 2 right held, 3 wait for all released
    bool left_press = false;
    bool right_press = false;
    bool both_press = false;
    std::uint8_t pointer_char = 0;
    bool mouse_present = false;
    bool pointer_visible = false;
    // The clock reading when the last left press was delivered; a left press on the drawing
    // screen waits while the clock still shows it, so a drag paints at most one cell per change.
    std::optional<pc::TimeOfDay> pace_reference;
    // The buttons of the last poll and of the one before, and a one-button press held back for
    // one clock reading in case the other button follows (see hold_first_press).
    unsigned polled_buttons = 0;
    unsigned buttons_before = 0;
    struct HeldPress {
        pc::TimeOfDay reading;
        bool left;
        Position at;
    };
    std::optional<HeldPress> held_press;
    // What the clock can change while the painter waits: nothing, except while a held-back
    // press waits for the next tick. It lasts between waits too, since the callers poll again
    // between them.
    pc::WaitPlan wait_plan{pc_};

    // Block corners: the upper-left cell and the cell one past the lower-right one.
    Position block_top_left{};
    Position block_end{};
};

}  // namespace tintpad
