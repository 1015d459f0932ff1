// Getting the picture in and out: the file named on the command line, the save to BACKG.MNN with
// its backup BACKG.BAK, and the F10 file menu.
#include <algorithm>

#include "art/art.h"
#include "art/background.h"
#include "tintpad.h"

namespace tintpad {

namespace {

// The largest art file the painter reads: far beyond any text-mode picture, still bounded.
constexpr std::size_t art_file_limit = std::size_t{4} << 20;

// Art the painter converts rather than reads as cells: ANSI, XBin and text always, a BIN when a
// SAUCE record says how wide it is.
std::optional<art::Format> art_format(std::string_view name, std::span<const std::uint8_t> head) {
    const auto format = art::format_from_name(name);
    if (!format || *format != art::Format::bin) return format;
    return art::split_sauce(head).sauce ? format : std::nullopt;
}

}  // namespace

void Tintpad::load_picture() {
    const auto bytes = pc_.read_file(file_argument, art::format_from_name(file_argument)
                                                        ? art_file_limit
                                                        : art::background_file_limit);
    if (!bytes || !take_picture(*bytes)) {
        load_requested = 0;
        file_argument_unread_ = true;
        return;
    }
    undo_picture = picture;
    replaced_cells = picture;
    saved_picture = picture;
    pc_.set_blink(!picture_ice);
}

bool Tintpad::take_picture(std::span<const std::uint8_t> bytes) {
    if (const auto format = art_format(file_argument, bytes)) {
        // Art: its top-left 80x24 cells, as far as it reaches; the rest keeps the layout.
        auto read = art::read_art(*format, bytes, {});
        if (!read.ok()) return false;
        const art::Canvas& art = read.value().canvas;
        for (int row = 0; row < std::min(art.height, picture_rows); ++row) {
            for (int column = 0; column < std::min(art.width, picture_columns); ++column)
                picture[row * picture_columns + column] = art.at(column, row);
        }
        picture_ice = art.ice;
        picture_sauce = std::move(read.value().sauce);
        return true;
    }
    // A background: only whole cells are taken, the cells past a short file keep the initial
    // layout, and a SAUCE record after the cells is kept.
    const art::Background background = art::read_background(bytes);
    const std::size_t whole_cells = std::min(bytes.size(), art::background_bytes) / 2;
    for (std::size_t i = 0; i < whole_cells; ++i) picture[i] = background.canvas.cells[i];
    picture_ice = background.canvas.ice;
    picture_sauce = background.sauce;
    return true;
}

std::vector<std::uint8_t> Tintpad::file_bytes() const {
    const auto cells = picture_bytes(picture);
    std::vector<std::uint8_t> bytes(cells.begin(), cells.end());
    // A record read with the picture goes back with it; iCE colours need one to survive.
    std::optional<art::Sauce> sauce = picture_sauce;
    if (!sauce && picture_ice) sauce = art::Sauce{};
    if (sauce) {
        art::Canvas canvas(picture_columns, picture_rows);
        canvas.ice = picture_ice;
        const art::Bytes tail = art::encode_sauce(
            art::describe_picture(art::Format::bin, canvas, *sauce), bytes.size());
        bytes.insert(bytes.end(), tail.begin(), tail.end());
    }
    return bytes;
}

bool Tintpad::save_picture() {
    paint_text(10, 20, 13, "File Name:", 0x70, 0);
    paint_text(10, 25, 14, "BACKG.MNN", 0x70, 0);
    set_text_cursor(0, 24);
    const auto bytes = file_bytes();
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
