/*
 * Converts between canvases and the fixed-size background file, which is plain BIN cells with an
 * optional SAUCE record. Reading decodes the cells directly, whereas writing fits the canvas to
 * the background's size and leaves the rest to write_art.
 */
#include "art/background.h"

#include <algorithm>

#include "art/art.h"

namespace art {

// Keeps the top left corner: a larger canvas is cropped, a smaller one padded with fill. The
// second member of the result tells whether the canvas was too large in either direction.
Fitted fit_canvas(const Canvas& canvas, int width, int height, Cell fill) {
    Fitted fitted{Canvas(width, height, fill), canvas.width > width || canvas.height > height};
    fitted.canvas.ice = canvas.ice;
    fitted.canvas.palette = canvas.palette;
    fitted.canvas.font = canvas.font;
    for (int row = 0; row < std::min(height, canvas.height); ++row) {
        for (int column = 0; column < std::min(width, canvas.width); ++column) {
            fitted.canvas.at(column, row) = canvas.at(column, row);
        }
    }
    return fitted;
}

Background read_background(std::span<const Byte> file) {
    Background background{Canvas(background_columns, background_rows, 0), std::nullopt};
    const SauceSplit split = split_sauce(file);
    // A record sits after the cells; a file whose cells merely end in "SAUCE" keeps them.
    const bool tagged = split.sauce && file.size() >= background_bytes + sauce_record_bytes;
    const std::span<const Byte> cells = file.first(std::min(file.size(), background_bytes));
    // A short file leaves the remaining cells 0, and an odd last byte is ignored.
    for (std::size_t i = 0; i < cells.size() / 2; ++i) {
        background.canvas.cells[i] = make_cell(cells[2 * i], cells[2 * i + 1]);
    }
    if (tagged) {
        background.sauce = split.sauce;
        background.canvas.ice = split.sauce->ice();
    }
    return background;
}

Bytes write_background(const Canvas& canvas, const std::optional<Sauce>& sauce) {
    const Canvas fitted =
        fit_canvas(canvas, background_columns, background_rows, blank_cell).canvas;
    return write_art(Format::bin, fitted, sauce, {}).bytes;
}

bool background_ice(std::span<const Byte> file) { return read_background(file).canvas.ice; }

}  // namespace art
