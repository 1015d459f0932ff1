// The menu's background file (BACKG.MNN, BACKG.MEU, BACKG.BAK): the 1920 cells of an 80x24 screen,
// 3840 bytes, character byte then attribute byte. Its readers read those bytes and no more, so a
// SAUCE record after them travels with the file (the painter keeps it; the iCE flag in it makes
// bit 7 a bright background everywhere the background is shown).
#pragma once

#include <optional>
#include <span>

#include "art/canvas.h"
#include "art/sauce.h"

namespace art {

constexpr int background_columns = 80;
constexpr int background_rows = 24;
constexpr std::size_t background_bytes = background_columns * background_rows * 2;
// How much of a background file to read to find its SAUCE record: the cells and the longest
// record, all its comment lines included, after them.
constexpr std::size_t background_file_limit =
    background_bytes + 1 + 5 + sauce_max_comments * sauce_comment_bytes + sauce_record_bytes;

// A picture cut or padded (with `fill`) to width x height, from its top-left cell.
struct Fitted {
    Canvas canvas;
    bool cut = false;  // cells of the picture were left out
};
Fitted fit_canvas(const Canvas& canvas, int width, int height, Cell fill);

struct Background {
    Canvas canvas;  // 80x24; cells a short file lacks are zero (character 0 on black)
    std::optional<Sauce> sauce;
};
// The first 3840 bytes are the cells; a SAUCE record, if any, ends the file.
Background read_background(std::span<const Byte> file);
// The 3840 bytes of an 80x24 canvas (fitted first), then the SAUCE record when one is given.
Bytes write_background(const Canvas& canvas, const std::optional<Sauce>& sauce);
// Whether a background file's SAUCE record asks for bright backgrounds instead of blink.
bool background_ice(std::span<const Byte> file);

}  // namespace art
