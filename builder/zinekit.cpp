// Start-up, the first screen, the main screen and the navigator of the builder.
#include "zinekit.h"

#include <algorithm>

#include "editing.h"

namespace zinekit {

using namespace editing;

namespace {

template <std::size_t N>
constexpr Field<N> padded(std::string_view text, std::size_t width) {
    Field<N> field{};
    for (std::size_t i = 0; i < width; ++i) field[i] = i < text.size() ? Byte(text[i]) : Byte(' ');
    return field;
}

constexpr BoxTitle box_title(std::string_view text) { return padded<18>(text, 16); }
constexpr PageLine page_line(std::string_view text) { return padded<40>(text, 39); }

constexpr std::array<BoxTitle, 5> box_titles = {
    box_title("How To (Help)"), box_title("Text Editing"), box_title("Hues,Frame,Font"),
    box_title("View and Review"), box_title("Save / Exit")};

// Line i of a page stands on row 8 + i, and run_entry picks its action by that row, so moving a
// line here means moving its case there. The first help line is also tied to paint_page: "Page Up
// and Page Down" begins 6 characters in and is 21 long, hence column 28 + 6 = 34 and width 21
// there.
constexpr std::array<std::array<PageLine, 8>, 5> pages = {{
    {page_line("Using Page Up and Page Down and Up/Dn"),
     page_line("arrow keys you can choose edit menus"),
     page_line("to edit titles, text, hues/borders,"),
     page_line("change the number of boxes (at left),"),
     page_line("add pop up files, test your menu, load"),
     page_line("and edit existing menus, etc."), page_line("NOTE - your work will not be saved"),
     page_line("unless you choose that option.")},
    {page_line("Edit The Introductory Screen"), page_line("Edit Magazine Title"),
     page_line("Edit Month and Year"), page_line("Edit Topic Titles"),
     page_line("Edit Subscreens & Command Line Calls"),
     page_line("Edit Lower Part of Intro Screen"), page_line("Specify Alternative Screensaver"),
     page_line("Edit Pop up Shell between Intro/Menu")},
    {page_line("Outer Frame & Background"), page_line("Text Frames"), page_line("Text Box, Title"),
     page_line("Instruct Line"), page_line("Highlight bar/text"), page_line("Highlight frame"),
     page_line("Frame Type"), page_line("Title Font")},
    {page_line("Reload original settings from old CFG"),
     page_line("Review Operation of your menus"), page_line("Perform a DOS command"),
     page_line("Test Screensaver"), page_line("Test popupfile"),
     page_line("Draw Custom Background(mouse required)"),
     page_line("Restore Non Custom Background"), page_line("")},
    {page_line("Save and Exit"), page_line("Save without Leaving"),
     page_line("Exit without Saving"), page_line(""), page_line(""), page_line(""), page_line(""),
     page_line("")},
}};

// Counts the lines the bar can reach, not the lines shown: the help page shows 8 but has 6 here. A
// new entry on a page also needs its count raised here, or the bar turns back before it.
constexpr std::array<int, 5> page_lengths = {6, 8, 8, 7, 3};

}  // namespace

const std::array<BoxTitle, 5>& builder_box_titles() { return box_titles; }
const std::array<std::array<PageLine, 8>, 5>& builder_pages() { return pages; }
// A box number outside 0 to 4 gets the length of the nearest box instead of reading past the
// table.
int builder_page_length(int box) {
    return page_lengths[static_cast<std::size_t>(std::clamp(box, 0, 4))];
}

// The screen is handed doc and image, and members are built in the order the class declares them,
// so both must stay declared ahead of screen.
Zinekit::Zinekit(pc::PC& machine)
    : pc(machine),
      doc(menucore::default_document()),
      screen(machine, menucore::Flavor::builder, doc, image, doc.custom_background, *this) {}

// A frame_style above 5 falls back to style 5, which keeps the index inside the table whatever
// number the design holds.
std::span<const Byte, 8> Zinekit::frame() const {
    return menucore::frame_styles[std::min<std::size_t>(doc.frame_style, 5)];
}

std::array<BoxTitle, 5> Zinekit::topic_titles() {
    std::array<BoxTitle, 5> titles{};
    for (std::size_t k = 0; k < titles.size(); ++k) {
        menucore::blank_control_characters(doc.topics[k].title);
        titles[k] = doc.topics[k].title;
    }
    return titles;
}

int Zinekit::box_count() const { return std::clamp<int>(doc.box_column_count, 1, 5); }

// The first page line counts as one of the lines, hence the - 1. With nav_row 16 the box is (16 -
// 7) / 3 = 3, its length is 7, and the last row is 8 - 1 + 7 = 14.
int Zinekit::last_line_row() const {
    return first_line_row - 1 + builder_page_length((nav_row - first_box_row) / 3);
}

int Zinekit::run(int, char**) {
    page_step = 0;
    doc.shading = 0;
    // The closing zero goes in before the title is measured, so that the text has an end inside
    // the field when title_length is taken from it.
    doc.title[menucore::max_title_length] = 0;
    doc.title_length = static_cast<Word>(menucore::field_text(doc.title).size());
    screen.detect_display();
    doc.edition_line[menucore::edition_width - 1] = 0;
    doc.box_column_count = 5;
    screen.hide_cursor();
    screen.clear_screen();
    menucore::load_builtin_title_font(doc, 0);
    // Taken after the start-up changes above, so that the cleared shading, the title length, the
    // five boxes and the loaded font do not count as unsaved work later.
    saved_design = design_bytes();

    try {
        show_first_screen();
        wait_on_first_screen();
        // Runs even after Esc on the first screen; quit_requested is then set already, and
        // navigator() returns without taking a step.
        start_navigator();
        navigator();
    } catch (const pc::ProgramExit&) {
        // Reached only when ProgramExit passes through. Leaving by "Exit without Saving" returns
        // normally and so writes no CFG.SAV. The exception is thrown on, because ending the
        // program is left to the caller.
        keep_unsaved_work();
        throw;
    }

    screen.clear_screen();
    screen.show_cursor();
    return 0;
}

std::vector<Byte> Zinekit::design_bytes() const {
    menucore::MenuDocument copy = doc;  // encoding fills the text fields with blanks
    return menucore::encode_document(copy);
}

// Ended from outside (a hang-up, a signal, Ctrl-C) with changes not saved: they go beside the
// real file, which stays as it was.
void Zinekit::keep_unsaved_work() {
    const std::vector<Byte> design = design_bytes();
    // Equal bytes mean nothing would be lost, so no file is written and a CFG.SAV left by an
    // earlier run stays as it is.
    if (design == saved_design) return;
    if (pc.write_file(unsaved_work_file, design))
        pc.set_last_words("The changes not saved were written to CFG.SAV.");
    else
        pc.set_error_message("the changes not saved could not be written to CFG.SAV");
}

// The introductory screen of the current design, as a reader would see it.
void Zinekit::show_first_screen() {
    const auto& h = doc.hues;
    screen.box_mode = 0;
    screen.draw_frame(0, 79, 0, 22, h.outer_hue, frame());
    if (doc.custom_background == 0) screen.draw_title();
    screen.put_text(26, 52, 6, doc.edition_line, h.highlight_hue, 0);
    // box_mode is a setting of the screen that lasts until it is changed, so it is raised just for
    // the text frame and its fill and then put back to 0 for the drawing that follows.
    screen.box_mode = 1;
    screen.draw_frame(26, 77, 7, 20, h.frame_hue, frame());
    screen.fill_rect(27, 76, 8, 20, h.text_hue, 0);
    screen.box_mode = 0;
    screen.put_text(28, 74, 15, std::string_view{}, h.text_hue, rule);
    for (int i = 0; i < menucore::lower_intro_lines; ++i)
        screen.put_text(28, 77, 16 + i, doc.lower_intro_text[static_cast<std::size_t>(i)],
                        h.text_hue, 0);
    const auto& blink = doc.blink_area;
    // The top row and left column belong to the area, the bottom row and right column do not: top
    // 10 and bottom 12 recolour rows 10 and 11, left 30 and right 40 recolour ten columns. Rows
    // are clipped to the screen, and an area whose bottom is not below its top draws nothing.
    const int top = std::max<int>(blink.blink_top, 0);
    const int bottom = std::min<int>(blink.blink_bottom, pc::screen_rows);
    for (int row = top; row < bottom; ++row)
        screen.recolour(blink.blink_left, blink.blink_right - blink.blink_left, row, 0xF0);
    for (int i = 0; i < menucore::intro_lines; ++i)
        screen.put_text(28, 76, 8 + i, doc.intro_text[static_cast<std::size_t>(i)], h.text_hue, 0);
    screen.draw_boxes(doc.box_column_count, h.text_hue, topic_titles());
    screen.put_text(30, 42, 24, "<ESC> QUITS", h.instruct_hue, 0);
    // Adding 0x80 to a hue below 0x80 keeps its colours and sets attribute bit 7, the blink bit:
    // 0x1F becomes 0x9F.
    screen.put_text(26, 49, 21, "   <hit any key>", static_cast<Word>(h.highlight_hue + 0x80), 0);
}

void Zinekit::wait_on_first_screen() {
    Byte key = pc.read_key();
    if (key == 0) {
        // A zero byte announces an extended key. Its scan code is read and dropped here, or the
        // navigator would take it for its first key.
        pc.read_key();
    } else if (key == esc) {
        // Returning at once leaves the first screen as it is; the flag alone ends the run, since
        // last_key is not set here.
        quit_requested = 1;
        return;
    }
    // Wipes what belongs to the introductory screen alone, the lower text on rows 16 to 19 and the
    // blinking prompt on row 21, since the builder's pages do not cover those rows.
    screen.fill_rect(28, 77, 16, 20, doc.hues.text_hue, 0);
    screen.fill_rect(26, 57, 21, 22, doc.hues.outer_hue, shade);
}

void Zinekit::start_navigator() {
    doc.box_column_count = 5;
    nav_row = first_box_row;
    nav_line = first_line_row;
    // Zero means that nothing has moved, so the first step repaints neither a box nor the bar
    // unless its key moves the selection.
    previous_box = 0;
    previous_line = 0;
    screen.draw_boxes(5, doc.hues.text_hue, box_titles);
    // The page area is wiped before the box is selected, because selecting the box also draws its
    // page into this area.
    screen.fill_rect(27, 77, 8, 20, doc.hues.text_hue, 0);
    select_current_box();
}

// Box rows are three apart, so row 13 gives (13 - 7) / 3 = 2, "Hues,Frame,Font". nav_row must
// therefore stay one of 7, 10, 13, 16 and 19. The title itself stands one row below the top of its
// box.
void Zinekit::select_current_box() {
    screen.draw_box(nav_row, box_titles[static_cast<std::size_t>((nav_row - first_box_row) / 3)],
                    doc.hues.highlight_hue);
    screen.recolour(3, 20, nav_row + 1, doc.hues.highlight_hue);
}

void Zinekit::redraw_navigator() {
    screen.draw_boxes(5, doc.hues.text_hue, box_titles);
    select_current_box();
}

// Colours columns 28 to 75 and leaves the text alone. A bar on another row is not taken away; the
// caller repaints the page or recolours the old row itself.
void Zinekit::redraw_bar() { screen.recolour(28, 48, nav_line, doc.hues.highlight_hue); }

void Zinekit::draw_status_line() {
    const Word hue = doc.hues.instruct_hue;
    if (box_count() > 1) {
        screen.put_text(17, 40, 24, "PageUp/Down=Other Menu;", hue, 0);
        screen.put_text(40, 61, 24, " Arrows/Enter=Select ", hue, 0);
    } else {
        screen.put_text(30, 52, 24, " Arrows/Enter=Select ", hue, 0);
    }
}

pc::Key Zinekit::read_key() {
    screen.wait_key_with_clock();
    const Byte first = pc.read_key();
    if (first != 0) return first;
    return pc::extended(pc.read_key());
}

// navigator_step turns an Esc into a space unless quit_requested is set, so pressing Esc does not
// end this loop; it takes an entry or an editor that sets quit_requested.
void Zinekit::navigator() {
    while (last_key != esc && quit_requested == 0) navigator_step();
}

// Works in three stages: the key only changes nav_row, nav_line and their previous_ partners, or
// runs an entry; then Esc is turned into a move to the last box; at the end the screen is brought
// up to date from previous_box and previous_line. A new key therefore has to set the matching
// previous_ member, or its move stays unseen.
void Zinekit::navigator_step() {
    const Word text_hue = doc.hues.text_hue;
    const Word highlight = doc.hues.highlight_hue;
    draw_status_line();
    // Rows 17 to 19 lie below the last page line on row 15, so this wipe on every step leaves the
    // page untouched.
    screen.fill_rect(27, 77, 17, 20, text_hue, 0);
    screen.put_text(68, 79, 24, "<ESC> QUITS", 0x04, 0);

    // Cleared before the key is handled, so that the check after the switch sees only an editor
    // started by this step.
    editor_ran = 0;
    pc::Key key = read_key();
    const int count = box_count();
    // With five boxes this is 7 + 3 * 4 = 19, the same row as save_exit_row.
    const int last_row = first_box_row + 3 * (count - 1);
    auto next_box = [&] {
        previous_box = nav_row;
        if (count > 1) {
            nav_row = static_cast<std::int16_t>(nav_row + 3);
            if (nav_row > last_row) nav_row = first_box_row;
        }
    };
    switch (key) {
        case pc::key::up:
            previous_line = nav_line;
            // Wraps from the top line to the last one the bar can reach: on the "Save / Exit"
            // page, Up on row 8 goes to 7 and then to row 10.
            if (--nav_line < first_line_row) nav_line = static_cast<std::int16_t>(last_line_row());
            break;
        case pc::key::down:
            previous_line = nav_line;
            if (++nav_line > last_line_row()) nav_line = first_line_row;
            break;
        case pc::key::home:
            previous_line = nav_line;
            nav_line = first_line_row;
            break;
        case pc::key::end:
            previous_line = nav_line;
            nav_line = static_cast<std::int16_t>(last_line_row());
            break;
        case pc::key::pgup:
            previous_box = nav_row;
            if (count > 1) {
                nav_row = static_cast<std::int16_t>(nav_row - 3);
                // From the first box 7 - 3 = 4 is above the column, so the selection wraps to the
                // last box.
                if (nav_row < first_box_row) nav_row = static_cast<std::int16_t>(last_row);
            }
            nav_line = first_line_row;
            break;
        case pc::key::pgdn:
            next_box();
            nav_line = first_line_row;
            break;
        case pc::key::space:
        case pc::key::tab:
            next_box();
            if (count > 1) nav_line = first_line_row;
            break;
        case pc::key::enter:
            // The key is replaced by the one the entry returns, so an entry can send the step
            // through the Esc handling below.
            key = run_entry(key);
            break;
        default:
            break;
    }

    // Esc inside the navigator never ends the builder: it moves to the "Save / Exit" box.
    if (key == esc && quit_requested == 0) {
        key = pc::key::space;
        edit_outcome = 1;
        // When the selection is on "Save / Exit" already, previous_box equals nav_row; the page is
        // then repainted but no box is unselected.
        previous_box = nav_row;
        nav_row = save_exit_row;
        previous_line = nav_line;
        nav_line = first_line_row;
    }
    // An extended key is kept as 0: its scan code could read as Esc (Alt-] is 0x1B) and end the
    // builder without saving.
    last_key = pc::is_extended(key) ? Byte{0} : static_cast<Byte>(key);

    if (edit_outcome == 1 && editor_ran == 1) {
        // Naming the current row as the previous one makes the block below repaint the page
        // without unselecting a box. Clearing previous_line leaves the bar to that block too.
        previous_box = nav_row;
        previous_line = 0;
        edit_outcome = 0;
    }
    if (previous_box != 0 && count > 1) {
        // The order matters: wipe the page area, select the new box, which draws its page, then
        // unselect the old box, and colour the bar last so that the page is not drawn over it. The
        // help box gets no bar, since Enter does nothing there.
        screen.fill_rect(27, 77, 8, 20, text_hue, 0);
        select_current_box();
        if (previous_box != nav_row)
            screen.draw_box(
                previous_box,
                box_titles[static_cast<std::size_t>((previous_box - first_box_row) / 3)], text_hue);
        screen.recolour(28, 48, nav_line, text_hue);
        if (nav_row != first_box_row) screen.recolour(28, 48, nav_line, highlight);
        previous_box = 0;
    }
    if (previous_line != 0 && nav_row != first_box_row) {
        // The old row is recoloured before the new one because they can be the same. Home on row 8
        // sets both to 8, and the other order would leave the line without its bar.
        screen.recolour(28, 48, previous_line, text_hue);
        screen.recolour(28, 48, nav_line, highlight);
        previous_line = 0;
    }
}

// Enter on the current page line. Returns the key the step goes on with: Esc when the entry
// ends the builder or sends the selection to the "Save / Exit" box.
pc::Key Zinekit::run_entry(pc::Key key) {
    // The box and the screen row together name the entry: nav_row 13 and nav_line 14 are box 2,
    // row 14, which is "Frame Type", the seventh line of its page. The cases below are such rows,
    // starting at 8.
    const int box = (nav_row - first_box_row) / 3;
    const int line = nav_line;
    const std::int16_t saved_row = nav_row;
    switch (box) {
        case 1:
            switch (line) {
                case 8:
                    edit_text_page(doc.intro_text, menucore::intro_lines,
                                   "\xC4\xC4 EDITING INTRODUCTORY SCREEN");
                    // nav_row is shared with the editors, so the selection is put back to the box
                    // that Enter was pressed in, whatever the editor did with it.
                    nav_row = saved_row;
                    break;
                case 9:
                    edit_title();
                    nav_row = saved_row;
                    break;
                case 10:
                    edit_edition();
                    nav_row = saved_row;
                    break;
                case 11:
                    edit_topic_titles();
                    break;
                case 12:
                    edit_topic_lines();
                    break;
                case 13:
                    edit_lower_intro(menucore::lower_intro_lines, "EDITING LOWER INTROSCREEN");
                    redraw_bar();
                    break;
                case 14:
                    edit_screensaver_command();
                    redraw_bar();
                    break;
                case 15:
                    edit_popup_command();
                    break;
                default:
                    break;
            }
            break;
        case 2:
            if (line >= 8 && line <= 14) {
                // A refusal leaves edit_outcome as it was; clear what an earlier Esc on the
                // navigator left there, so a refusal is never taken for a finished edit.
                edit_outcome = 0;
                editor_ran = 1;
                edit_hues(line);
                if (edit_outcome == 1) {
                    last_key = 0;
                    quit_requested = 0;
                    // A finished hue edit has repainted the screen itself, so the flag is dropped
                    // to keep the step from repainting the page once more.
                    editor_ran = 0;
                } else if (last_key != 0) {
                    // The editor refused and did not run: go to "Save / Exit" as after Esc, so
                    // the step unselects the "Hues,Frame,Font" box instead of repainting the
                    // page of the box it lands on with both boxes selected.
                    editor_ran = 0;
                    key = esc;
                }
            } else if (line == 15) {
                edit_title_font(15);
                screen.recolour(28, 48, 15, doc.hues.highlight_hue);
            }
            break;
        case 3:
            switch (line) {
                case 8:
                    // Only a load that succeeds moves the mark that unsaved work is measured from;
                    // after a failed one, earlier changes still count as unsaved. The screen is
                    // repainted in both cases.
                    if (menucore::load_document(screen, doc)) saved_design = design_bytes();
                    paint_main_screen(0);
                    redraw_bar();
                    break;
                case 9:
                    editor_ran = 1;
                    // menu_test is run again for as long as it leaves editor_ran nonzero. The flag
                    // is 0 when the loop ends, so the step does not treat the test as a finished
                    // edit.
                    do menu_test();
                    while (editor_ran != 0);
                    redraw_bar();
                    break;
                case 10:
                    perform_dos_command();
                    break;
                case 11:
                    test_command(doc.screensaver_enabled, doc.screensaver_command,
                                 "No Screensaver Found");
                    break;
                case 12:
                    test_command(doc.popup_enabled, doc.popup_command, "No Popupfile Found");
                    break;
                case 13:
                    draw_custom_background();
                    break;
                case 14:
                    // Cleared before the repaint, because paint_main_screen draws the plain frame,
                    // title and edition line, and turns blinking back on, only when it finds 0
                    // here.
                    doc.custom_background = 0;
                    paint_main_screen(0);
                    redraw_bar();
                    break;
                default:
                    break;
            }
            break;
        case 4:
            switch (line) {
                case 8:
                    if (menucore::save_document(screen, doc)) {
                        saved_design = design_bytes();
                        // With quit_requested set, the Esc returned below passes the step
                        // unchanged and ends the navigator. In the failed case it is 0, so the
                        // same Esc becomes a space and the bar lands on "Save and Exit" again,
                        // ready for another try.
                        quit_requested = 1;
                        edit_outcome = 0;
                    } else {
                        // The design could not be written: keep it and stay in the navigator.
                        paint_main_screen(0);
                        quit_requested = 0;
                        edit_outcome = 0;
                    }
                    last_key = esc;
                    key = esc;
                    break;
                case 9:
                    if (menucore::save_document(screen, doc)) saved_design = design_bytes();
                    paint_main_screen(0);
                    quit_requested = 0;
                    edit_outcome = 0;
                    last_key = 0;
                    // Esc without quit_requested moves the bar from row 9 up to "Save and Exit"
                    // and has the page repainted; the builder goes on.
                    key = esc;
                    break;
                case 10:
                    // Nothing is written and saved_design is left alone; the changes are dropped
                    // when the run ends.
                    quit_requested = 1;
                    edit_outcome = 0;
                    last_key = esc;
                    key = esc;
                    break;
                default:
                    break;
            }
            break;
        default:  // the help box has no entries
            break;
    }
    return key;
}

void Zinekit::perform_dos_command() {
    const auto& h = doc.hues;
    screen.put_text(28, 76, 18, "\xC4\xC4 Type your DOS Command", h.text_hue, rule);
    // Shows the last command again, so that it can be run once more or changed.
    screen.put_text(28, 77, 19, dos_command, h.text_hue, 0);
    screen.recolour(28, 48, 19, h.highlight_hue);
    screen.move_cursor(28, 19, 0, 0, 0);
    // 1 asks edit_line to report back by setting field_mode to 2. The command runs only when that
    // report comes together with a confirmed line and an ended edit; otherwise dos_command keeps
    // its former text.
    field_mode = 1;
    edit_line(28, 47, 19);
    if (edit_outcome == -3 && last_key == esc && field_mode == 2) {
        screen.read_field(28, 47, 19, dos_command);
        screen.clear_screen();
        screen.show_cursor();
        pc.run_command(menucore::field_text(dos_command));
        // Holds the command's output on the screen until a key is pressed, since the repaint below
        // would wipe it.
        pc.run_command("pause");
        screen.hide_cursor();
    }
    // Must be 0 before paint_main_screen, because paint_page draws nothing while field_mode is set
    // and the page would stay empty.
    field_mode = 0;
    edit_outcome = 0;
    last_key = 0;
    paint_main_screen(0);
    redraw_bar();
}

void Zinekit::test_command(Word enabled, std::span<const Byte> command,
                           std::string_view missing_message) {
    // Only the value 1 runs the command; any other value shows the message. The message path wipes
    // its own row, so it needs no full repaint.
    if (enabled == 1) {
        screen.clear_screen();
        pc.run_command(menucore::field_text(command));
        paint_main_screen(0);
        redraw_bar();
    } else {
        show_message_and_wait(missing_message);
    }
}

void Zinekit::draw_custom_background() {
    if (!pc.find_first("TINTPAD.EXE", pc::dos_attr_directory)) {
        show_message_and_wait("Cannot Find TINTPAD.EXE");
        return;
    }
    pc.run_command("TINTPAD BACKG.MNN");
    // An image that cannot be loaded sets custom_background to 0, and the repaint below then shows
    // the plain screen. The iCE question is asked only after a successful load, so this line has
    // to come first.
    doc.custom_background = menucore::load_screen_image(pc, "BACKG.MNN", image) ? 1 : 0;
    background_ice = doc.custom_background != 0 && menucore::screen_image_ice(pc, "BACKG.MNN");
    screen.hide_cursor();
    paint_main_screen(0);
    redraw_bar();
}

// A short message on row 15 of the page, one key, then the message is wiped. The message field
// is columns 28-48, widened for a message that would not fit, so none is cut short.
void Zinekit::show_message_and_wait(std::string_view message) {
    // A message of 20 characters would end at 48, so the usual end of 49 holds; "Cannot Find
    // TINTPAD.EXE" has 23 and moves the end to 51. The wipe uses the same end, so no letters are
    // left behind.
    const int end = std::max(49, 28 + static_cast<int>(message.size()));
    screen.put_text(28, end, 15, message, doc.hues.highlight_hue, 0);
    read_key();
    screen.fill_rect(28, end, 15, 16, doc.hues.text_hue, 0);
}

// Draws the selected box and its page but not the bar, so callers follow with redraw_bar unless
// the step repaints the bar anyway. A nonzero keep skips the clearing of the screen and matters
// only without a custom background.
void Zinekit::paint_main_screen(int keep) {
    const auto& h = doc.hues;
    // An iCE background shows attribute bit 7 as bright backgrounds while it is on the screen.
    pc.set_blink(!(doc.custom_background != 0 && background_ice));
    if (doc.custom_background == 0) {
        if (keep == 0) screen.clear_screen();
        screen.box_mode = 0;
        screen.draw_frame(0, 79, 0, 22, h.outer_hue, frame());
        screen.draw_title();
        screen.put_text(26, 52, 6, doc.edition_line, h.highlight_hue, 0);
        screen.box_mode = 1;
        screen.draw_frame(26, 77, 7, 20, h.frame_hue, frame());
        screen.box_mode = 0;
    }
    screen.put_text(17, 40, 24, "PageUp/Down=Other Menu;", h.instruct_hue, 0);
    screen.put_text(40, 61, 24, " Arrows/Enter=Select ", h.instruct_hue, 0);
    screen.put_text(68, 79, 24, "<ESC> QUITS", 0x04, 0);
    screen.clock_refresh = 1;
    screen.wait_key_with_clock();
    screen.draw_boxes(5, h.text_hue, box_titles);
    screen.fill_rect(27, 77, 8, 20, h.text_hue, 0);
    select_current_box();
}

// The builder's own page of box k. An editor that keeps the page area for itself (field_mode
// set) redraws a box without its page.
void Zinekit::paint_page(int box) {
    if (field_mode != 0 || box < 0 || box > 4) return;
    screen.draw_page(pages[static_cast<std::size_t>(box)], first_line_row, doc.hues.text_hue);
    // Pick out the words "Page Up and Page Down" of the first help line.
    if (box == 0 && doc.hues.text_hue < 0xAF)
        screen.recolour(34, 21, 8, static_cast<Word>(doc.hues.text_hue + 5));
}

}  // namespace zinekit
