// The hue, frame style, shading, blink area and title font editors.
//
// Hues, the frame style, shading and the font change in the document the moment a key is pressed
// and show at once on the builder's own screen, which is drawn like the reader's menu; Esc keeps
// the last value. The blink area is edited on a copy and stored only with F10.
#include <algorithm>
#include <array>

#include "editing.h"
#include "zinekit.h"

namespace zinekit {

using namespace editing;

namespace {

constexpr int hue_page_box = 2;  // the navigator's "Hues,Frame,Font" box
constexpr int frame_type_row = 14;

// Where the blink rectangle may stand: the lower introductory text, rows 16-19 from column 28.
constexpr int blink_first_column = 28;
constexpr int blink_last_column = 75;
constexpr int blink_first_row = 16;
constexpr int blink_last_row = 19;

}  // namespace

// The value a line of the "Hues,Frame,Font" page steps, with its range.
Zinekit::HueLine Zinekit::hue_line(int line) {
    auto& h = doc.hues;
    switch (line) {
        case 8:
            return {&h.outer_hue, 1, 128};
        case 9:
            return {&h.frame_hue, 1, 128};
        case 10:
            return {&h.text_hue, 1, 128};
        case 11:
            return {&h.instruct_hue, 1, 128};
        case 12:
            return {&h.highlight_hue, 1, 254};
        case 13:
            return {&h.highlight_frame_hue, 1, 128};
        default:
            return {&doc.frame_style, 0, 5};
    }
}

// The headings of the hue editor. The texts after the first change differ from the first ones
// by the blank after "<arrows>,".
void Zinekit::show_hue_headings(int line, bool changed) {
    const Word text_hue = doc.hues.text_hue;
    if (line == frame_type_row) {
        screen.put_text(28, 75, 17, "\xC4\xC4 EDITING FRAME: use <arrows>", text_hue, rule);
        screen.put_text(30, 58, 18, "F7 Toggles Shading;ESC saves", text_hue, 0);
    } else if (changed) {
        screen.put_text(28, 75, 17, "\xC4\xC4 EDITING HUES: use <arrows>,ESC keeps", text_hue,
                        rule);
    } else {
        screen.put_text(28, 75, 17, "\xC4\xC4 EDITING HUES: use <arrows>, ESC keeps", text_hue,
                        rule);
    }
    screen.fill_rect(15, 79, 24, 25, doc.hues.instruct_hue, 0);
    screen.put_text(30, 50, 24, "Use arrows/ESC keys ", doc.hues.instruct_hue, 0);
}

void Zinekit::edit_hues(int line) {
    const Word text_hue = doc.hues.text_hue;
    if (screen.mono_display != 0 && line != frame_type_row) {
        // A monochrome display has fixed hues: only the frame type and the font can change.
        screen.put_text(28, 75, 16, "\xC4\xC4 CANNOT EDIT HUES IN MONO", text_hue, rule);
        last_key = static_cast<Byte>(read_key() & 0xFF);
        screen.fill_rect(28, 75, 16, 17, text_hue, 0);
        return;
    }

    screen.box_mode = 0;
    paint_main_screen(0);
    if (doc.custom_background != 0)
        screen.put_text(30, 74, 16, "If Custom Background,Some Hues May Not Apply", text_hue, 0);
    editor_ran = 1;
    show_hue_headings(line, false);

    const HueLine stepped = hue_line(line);
    for (;;) {
        const pc::Key key = read_key();
        if (key == pc::key::esc) break;
        Word& value = *stepped.value;
        bool changed = false;
        switch (key) {
            case pc::key::left:  // steps up
                value = value < stepped.bottom || value >= stepped.top
                            ? stepped.bottom
                            : static_cast<Word>(value + 1);
                changed = true;
                break;
            case pc::key::right:  // steps down
                value = value <= stepped.bottom ? stepped.top : static_cast<Word>(value - 1);
                changed = true;
                break;
            case pc::key::f7:
                if (line == frame_type_row) {
                    doc.shading = doc.shading != 0 ? 0 : 1;
                    changed = true;
                }
                break;
            case pc::key::enter:
                edit_outcome = 1;
                quit_requested = 0;
                break;
            default:
                break;
        }
        if (!changed) continue;

        // Show the new look everywhere without clearing the screen first.
        const auto& h = doc.hues;
        paint_main_screen(1);
        show_hue_headings(line, true);
        // The clock's place says so until the clock shows the time again at its next minute.
        screen.put_text(0, 6, 24, "CLOCK", 0x04, 0);
        screen.draw_box(nav_row, builder_box_titles()[hue_page_box], h.highlight_hue);
        screen.recolour(28, 48, line, h.highlight_hue);
        screen.recolour(3, 20, nav_row + 1, h.highlight_hue);
        if (doc.custom_background == 0)
            screen.put_text(26, 52, 6, doc.edition_line, h.highlight_hue, 0);
    }

    edit_outcome = 1;
    quit_requested = 0;
    paint_main_screen(0);
    screen.recolour(28, 48, line, doc.hues.highlight_hue);
}

int Zinekit::edit_title_font(int line) {
    const Word text_hue = doc.hues.text_hue;
    int k = 0;
    screen.put_text(28, 75, line, "\xC4\xC4 FONT", text_hue, rule);
    screen.put_text(28, 58, 18, "Any key changes font,ESC saves", text_hue, 0);

    // Every byte read that is not Esc advances the font once, so an extended key (two bytes)
    // advances it twice.
    for (Byte ch = pc.read_key(); ch != esc; ch = pc.read_key()) {
        k = (k + 1) % 3;
        menucore::load_builtin_title_font(doc, k);
        // Only the letters are redrawn, not their box.
        const int length = std::min<int>(doc.title_length, menucore::max_title_length);
        const int h = 3 * length / 2;
        for (int i = 0; i < length; ++i)
            screen.draw_title_glyph(doc.title[static_cast<std::size_t>(i)], 40 - h + 3 * i, 2,
                                    doc.hues.text_hue);
        screen.wait_key_with_clock();
    }

    // The navigator's line comes back; the cells after it are emptied so no rule is left over.
    PageLine navigator_line = builder_pages()[hue_page_box][7];
    screen.put_text(28, 76, line, navigator_line, text_hue, 0);
    screen.fill_rect(28, 76, 16, 20, text_hue, 0);
    return k;
}

void Zinekit::edit_blink_area() {
    const auto& h = doc.hues;
    menucore::BlinkArea area = doc.blink_area;
    int left = area.blink_left, right = area.blink_right;
    int top = area.blink_top, bottom = area.blink_bottom;
    int column = left;
    int pinned = 0;

    // Recolours the columns [from, to) of every row of the rectangle.
    auto recolour_columns = [&](int from, int to, Word hue) {
        for (int row = top; row < bottom; ++row) screen.recolour(from, to - from, row, hue);
    };
    auto place_cursor = [&] { screen.move_cursor(column, top, 0, 0, 0); };

    screen.fill_rect(28, 77, 15, 19, h.text_hue, 0);
    screen.put_text(28, 76, 13, "\xC4\xC4 EDITING BLINK AREA", h.text_hue, rule);
    screen.put_text(28, 77, 14, "   Use Left,Right,Up/Dn Arrows", h.text_hue, 0);
    screen.put_text(28, 76, 15, "\xC4\xC4 ENTER pins cursor;F10 save;ESC discard", h.text_hue,
                    rule);
    screen.show_cursor();
    place_cursor();
    for (int i = 0; i < menucore::lower_intro_lines; ++i)
        screen.put_text(28, 76, 16 + i, doc.lower_intro_text[static_cast<std::size_t>(i)],
                        h.text_hue, 0);
    recolour_columns(left, right, h.highlight_hue);

    for (bool editing = true; editing;) {
        const pc::Key key = read_key();
        switch (key) {
            case pc::key::left:
                if (pinned == 0 && column > blink_first_column) {
                    recolour_columns(column, column + 1, h.highlight_hue);
                    --left;
                    column = left;
                } else if (pinned != 0 && column > left) {
                    recolour_columns(column, column + 1, h.text_hue);
                    --right;
                    column = right - 1;
                }
                break;
            case pc::key::right:
                if (pinned == 0 && column < right) {
                    recolour_columns(column, column + 1, h.text_hue);
                    ++left;
                    column = left;
                } else if (pinned != 0 && column < blink_last_column) {
                    recolour_columns(column, column + 1, h.highlight_hue);
                    ++right;
                    column = right - 1;
                }
                break;
            case pc::key::up:
            case pc::key::down: {
                // The whole rectangle moves, so it never leaves the rows of the lower text.
                const int step = key == pc::key::up ? -1 : 1;
                if (step < 0 ? top <= blink_first_row
                             : top >= blink_last_row || bottom > blink_last_row)
                    break;
                recolour_columns(left, right, h.text_hue);
                top += step;
                bottom += step;
                recolour_columns(left, right, h.highlight_hue);
                break;
            }
            case pc::key::enter:
                // The cell under the cursor is marked, and the cursor goes to the other edge.
                screen.recolour(column, 1, top, h.outer_hue);
                pinned = pinned != 0 ? 0 : 1;
                column = pinned != 0 ? right - 1 : left;
                break;
            case pc::key::f10:
                area.blink_left = static_cast<Word>(left);
                area.blink_right = static_cast<Word>(right);
                area.blink_top = static_cast<Word>(top);
                area.blink_bottom = static_cast<Word>(bottom);
                doc.blink_area = area;
                editing = false;
                break;
            case pc::key::esc:
                editing = false;
                break;
            default:
                break;
        }
        if (editing) place_cursor();
    }

    screen.hide_cursor();
    screen.fill_rect(28, 77, 13, 19, h.text_hue, 0);
}

}  // namespace zinekit
