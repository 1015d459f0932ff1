// The menu builder: one object owning the design being edited, the screen it is drawn on, the
// navigator over the builder's own five boxes and the editing state that the navigator and every
// editor hand to each other.
//
// Editors work straight on the text screen; the document changes only when an editor confirms.
// The editing state below is shared by all editors, so its members keep the names every editor
// knows them by.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "menucore/document.h"
#include "menucore/document_file.h"
#include "menucore/text_screen.h"
#include "pc/pc.h"

namespace zinekit {

using menucore::Byte;
using menucore::Field;
using menucore::Word;

using Line = Field<menucore::line_width>;   // a 49-byte text or command line
using PageLine = Field<40>;                 // a line of the builder's own pages
using BoxTitle = Field<menucore::topic_title_width>;

// The builder's own boxes: titles, pages and how many lines of each page the bar can reach.
const std::array<BoxTitle, 5>& builder_box_titles();
const std::array<std::array<PageLine, 8>, 5>& builder_pages();
int builder_page_length(int box);

// Where the builder leaves a design that was not saved when it was ended from outside.
constexpr std::string_view unsaved_work_file = "CFG.SAV";

// Rows of the navigator's boxes: box k starts at row 7 + 3k.
constexpr int first_box_row = 7;
constexpr int save_exit_row = 19;
constexpr int first_line_row = 8;

class Zinekit : public menucore::ScreenHost {
public:
    explicit Zinekit(pc::PC& pc);

    // The whole run: start-up, the first screen, the navigator, the end. Takes no arguments and
    // ends with status 0.
    int run(int argc, char** argv);

    // ---- What the builder owns -----------------------------------------------------------------
    pc::PC& pc;
    menucore::MenuDocument doc;
    menucore::ScreenImage image{};
    bool background_ice = false;  // the loaded background's SAUCE record asks for iCE colours
    menucore::TextScreen screen;

    // ---- Editing state shared by the navigator and every editor --------------------------------
    Byte last_key = 0;              // 27: the current editing has ended
    std::int16_t edit_outcome = 0;  // -3 line confirmed; 1 editor finished and repainted
    std::int16_t page_step = 0;     // -1 PgUp, +1 PgDn, 0 none
    std::int16_t field_mode = 0;    // 0 alone; nonzero one of a sequence; 1 asks for a report (2)
    std::int16_t insert_mode = 0;   // 0 overwrite, 1 insert; kept for the whole run
    std::int16_t quit_requested = 0;
    std::int16_t editor_ran = 0;
    // Box row of the topic whose selection lines are being edited, 0 when none; the text block
    // editor shows the command of the line under its cursor while it is set.
    std::int16_t command_preview_row = 0;

    // ---- Navigator state -----------------------------------------------------------------------
    std::int16_t nav_row = first_box_row;    // top row of the selected box: 7, 10, 13, 16, 19
    std::int16_t nav_line = first_line_row;  // row of the selected page line
    std::int16_t previous_box = 0;           // set by a step that moved the selection, else 0
    std::int16_t previous_line = 0;
    Line dos_command{};  // kept for the whole run, so the last command is offered again
    // The design as it was last loaded or saved (the default design at start), as file bytes: a
    // design that encodes differently holds changes not yet saved.
    std::vector<Byte> saved_design;

    // ---- Start-up, main screen, navigator ------------------------------------------------------
    void show_first_screen();
    void wait_on_first_screen();
    void start_navigator();
    void navigator();
    void navigator_step();
    void paint_main_screen(int keep);
    // The redraw every editor performs before it returns: the box column, the selected box with
    // its page, and the box's title bar.
    void redraw_navigator();
    void redraw_bar();  // the bar on the current page line
    void perform_dos_command();
    void test_command(Word enabled, std::span<const Byte> command,
                      std::string_view missing_message);
    void draw_custom_background();
    void show_message_and_wait(std::string_view message);

    // Waits with the clock running, then reads one key: a plain byte, or pc::extended(scan) for
    // a zero byte followed by its scan code.
    pc::Key read_key();

    // ScreenHost: the page of the builder's own box k, drawn when that box is selected.
    void paint_page(int box) override;

    // ---- Line editor and one-line fields -------------------------------------------------------
    void edit_line(int column, int width, int row);
    void edit_title();
    void edit_edition();
    void edit_popup_command();
    void edit_screensaver_command();

    // ---- Text block editor ---------------------------------------------------------------------
    void edit_text_block(int column, int width, int top_row, int line_count, int start_row);
    void edit_text_page(std::span<Line> lines, int line_count, std::string_view heading);
    void edit_lower_intro(int line_count, std::string_view heading);

    // ---- Topic titles, selection lines and commands --------------------------------------------
    void ask_box_count();
    void edit_topic_titles();
    void edit_topic_lines();
    int count_used_lines(int first_column, int width, int first_line, int line_count,
                         std::span<const Line> lines);

    // ---- Hues, frame, shading, blink area, title font ------------------------------------------
    void edit_hues(int line);
    int edit_title_font(int line);
    void edit_blink_area();

    // ---- Menu test -----------------------------------------------------------------------------
    void menu_test();

private:
    std::span<const Byte, 8> frame() const;  // the document's frame style
    // The topic titles as drawn; drawing blanks their control characters in the document too.
    std::array<BoxTitle, 5> topic_titles();
    void show_editing_help();
    void finish_one_line_edit();
    int box_count() const;      // boxes the navigator cycles through
    int last_line_row() const;  // last row the bar reaches on the current page
    void select_current_box();
    void draw_status_line();
    pc::Key run_entry(pc::Key key);
    std::vector<Byte> design_bytes() const;
    void keep_unsaved_work();

    // Hue editor: the value a line of the "Hues,Frame,Font" page steps, within bottom..top.
    struct HueLine {
        Word* value;
        Word bottom;
        Word top;
    };
    HueLine hue_line(int line);
    void show_hue_headings(int line, bool changed);
};

}  // namespace zinekit
