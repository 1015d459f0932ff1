// zinevue, the reader's program: the introductory screen, the menu of topic boxes and their pages,
// the help page, the running of a line's command, the status-line clock, the idle screensaver, the
// screen store and the mouse.
//
// The whole program is one object over a PC. Its variables are members under the names the menu
// design uses; its operations are member functions. The shared drawing code calls back into it to
// hide and show the mouse pointer and to paint a topic's page.
#pragma once

#include <array>
#include <cstdint>

#include "menucore/document.h"
#include "menucore/text_screen.h"
#include "pc/pc.h"

namespace zinevue {

using menucore::Byte;
using menucore::Word;

// The screensaver's picture: six rows of 26 cells, the last column of each blank.
constexpr int saver_logo_width = 26;
constexpr int saver_logo_height = 6;
extern const std::array<std::array<Byte, saver_logo_width>, saver_logo_height> saver_logo;

// The help page: ten lines of 49 bytes.
extern const std::array<std::array<Byte, menucore::line_width>, 10> help_text;

// How long "File Not Found" stays up when nothing ends it sooner: 55 ticks, about three seconds.
constexpr std::uint32_t not_found_ticks = 55;

class Zinevue : public menucore::ScreenHost {
public:
    explicit Zinevue(pc::PC& pc);

    // The program: no arguments are read. 0 after the closing screen, 1 after a fatal message.
    int run(int argc, char** argv);

    // ---- ScreenHost ----------------------------------------------------------------------------
    void hide_pointer() override;
    void show_pointer() override;
    void paint_page(int box) override;

    // ---- Start-up, menu and closing screen -----------------------------------------------------
    void start_up();
    void draw_menu_screen();
    void menu_loop();
    void show_farewell();

    // ---- Screens and commands ------------------------------------------------------------------
    bool show_intro();  // true when the reader chose to quit
    void show_help();
    void run_selection(int selected_box_row, int selected_bar_row);

    // ---- Waiting, clock, screensaver, screen store ---------------------------------------------
    void wait_for_input();
    void draw_clock(int hour, int minute);
    void run_screensaver();
    void save_screen();
    void restore_screen();

    // ---- Mouse ---------------------------------------------------------------------------------
    void mouse_init();
    void park_pointer(int column, int row);
    void poll_mouse();
    void set_pointer_shape(Byte ch);

    // ---- The program's state -------------------------------------------------------------------
    pc::PC& pc_;
    menucore::MenuDocument doc{};
    menucore::ScreenImage image{};
    Word custom_background = 0;
    menucore::TextScreen screen;

    // Menu state.
    int box_row = 0;
    int bar_row = 0;
    int previous_box_row = 0;
    int previous_bar_row = 0;
    Word quit_confirmed = 0;
    Word skip_next_escape = 0;
    int search_start = 0;
    // The rows the menu published before its last wait, read by the hover highlight.
    int published_box_row = 0;
    int published_bar_row = 0;

    // Screens and commands.
    std::array<Byte, 49> command_buffer{};
    Word help_showing = 0;

    // Waiting and the screen store.
    std::array<std::array<pc::Cell, pc::screen_columns>, pc::screen_rows> screen_store{};
    int last_minute = 0;  // minute of the last time reading; 0 before the first
    Word idle_minutes = 0;
    Word saver_ran = 0;

    // Mouse.
    Word mouse_present = 0;
    Word pointer_shown = 0;
    Word pointer_locked = 0;
    Word button_held = 0;
    Word click_pending = 0;
    int click_col = 0;
    int click_row = 0;
    int hover_row = 0;
    Word pointer_shaped = 0;
    Word quit_by_mouse = 0;
    // A left press that ended the not-found message, still to be taken as a click.
    Word press_waiting = 0;
    int press_col = 0;
    int press_row = 0;

private:
    int topic_count() const;
    int line_count_of(int box) const;  // lines of the topic whose box starts at that row
    // The topic titles as drawn; drawing blanks their control characters in the document too.
    std::array<menucore::Field<menucore::topic_title_width>, 5> topic_titles();
    // F1 or the help spot: the help page over the menu, then the menu and the clock of now.
    void help_over_menu();
    // The clock from a fresh reading, which the next wait counts its minutes from.
    void draw_clock_now();
    void act_on_extended_key(Byte scan);
    void act_on_character_key(Byte key);
    void act_on_click();
    void first_character_search(Byte key);
    void escape_rule();
    void next_box();
    void end_of_step();
    void hold_not_found_message();
    void bounce_logo();
};

}  // namespace zinevue
