// The program's frame: start-up, the order of its screens, the closing screen and the small
// questions about the document the other parts ask.
#include "zinevue.h"

#include <algorithm>

#include "menucore/document_file.h"

namespace zinevue {

Zinevue::Zinevue(pc::PC& pc)
    : pc_(pc), screen(pc, menucore::Flavor::runtime, doc, image, custom_background, *this) {
    // A fatal message before the document is read shows in the built-in instruct hue.
    doc.hues.instruct_hue = 0x03;
}

int Zinevue::run(int, char**) {
    try {
        start_up();
        const bool quit = show_intro();
        if (quit) quit_confirmed = 1;
        draw_menu_screen();
        menu_loop();
        show_farewell();
        return 0;
    } catch (const pc::ProgramExit& e) {
        if (e.signal != 0) throw;  // ends by its signal once the terminal is restored
        return e.status;
    }
}

int Zinevue::topic_count() const { return std::clamp<int>(doc.topic_count, 0, 5); }

int Zinevue::line_count_of(int box) const {
    if (box < 7) return 0;
    const int t = (box - 7) / 3;
    if (t >= menucore::topic_slots) return 0;
    return std::clamp<int>(doc.topics[static_cast<std::size_t>(t)].line_count, 0, 10);
}

std::array<menucore::Field<menucore::topic_title_width>, 5> Zinevue::topic_titles() {
    std::array<menucore::Field<menucore::topic_title_width>, 5> titles{};
    for (std::size_t k = 0; k < titles.size(); ++k) {
        menucore::blank_control_characters(doc.topics[k].title);
        titles[k] = doc.topics[k].title;
    }
    return titles;
}

void Zinevue::start_up() {
    screen.detect_display();
    screen.hide_cursor();
    screen.clear_screen();
    mouse_init();
    if (!pc_.find_first("CFG.MEU", pc::dos_attr_directory))
        screen.fatal_message("CFG.MEU Not Found");
    custom_background = 0;
    if (pc_.find_first("BACKG.MEU", pc::dos_attr_directory) &&
        menucore::load_screen_image(pc_, "BACKG.MEU", image)) {
        custom_background = 1;
        // An iCE background: attribute bit 7 gives bright backgrounds instead of blink.
        if (menucore::screen_image_ice(pc_, "BACKG.MEU")) pc_.set_blink(false);
    }
    show_pointer();
    if (!menucore::load_runtime_document(screen, doc))
        screen.fatal_message("Can't Find CFG.*** file");
    command_buffer.fill(0);
}

void Zinevue::show_farewell() {
    hide_pointer();
    pointer_locked = 1;
    screen.clear_screen();
    custom_background = 0;
    pc_.set_blink(true);  // the background, and with it any iCE colours, is gone
    const Word hue = doc.hues.instruct_hue;
    screen.box_mode = 0;
    screen.draw_frame(0, 79, 7, 17, hue, menucore::frame_styles[0]);
    screen.fill_rect(22, 57, 9, 13, 0x00, 0);
    screen.put_text(29, 50, 9, " Thanks For Reading", hue, 0);
    screen.put_text(31, 46, 11, doc.edition_line, hue, 0);
    const int n = std::clamp<int>(doc.title_length, 0, menucore::max_title_length);
    screen.put_text(38 - n / 2, 49, 12, doc.title, hue, 0);
    screen.put_char(39 + n / 2, 12, '!', hue);
    screen.put_text(32, 46, 24, "<Hit Any Key>", hue, 0);
    if (pc_.read_key() == 0) pc_.read_key();
    screen.clear_screen();
    screen.show_cursor();
}

}  // namespace zinevue
