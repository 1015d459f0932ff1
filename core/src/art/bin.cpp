/*
 * Turns a headerless run of character and attribute byte pairs into a Canvas and back. The data
 * carries no size, so the caller supplies the width and the row count follows from the length.
 */
#include "art/bin.h"

#include <algorithm>

namespace art {

Result<Parsed> parse_bin(std::span<const Byte> content, int width) {
    if (width < 1 || width > max_width) return Diagnostic{Problem::bad_size, 0};
    if (content.size() < 2) return Diagnostic{Problem::no_cells, 0};
    Parsed parsed;
    const std::size_t cells = content.size() / 2;
    if (content.size() % 2 != 0) warn(parsed.warnings, Problem::odd_byte, content.size() - 1);
    // 325 bytes at width 80 give 162 cells, a warning at byte 324, and (162 + 79) / 80 = 3 rows.
    const std::size_t rows_held = (cells + width - 1) / width;
    const int rows = static_cast<int>(std::min<std::size_t>(rows_held, row_limit(width)));
    if (static_cast<std::size_t>(rows) < rows_held) {
        warn(parsed.warnings, Problem::rows_cut, static_cast<std::size_t>(rows) * width * 2);
    }
    parsed.canvas = Canvas(width, rows);
    // A partly filled last row keeps the cells Canvas built; rows beyond the limit are not read.
    const std::size_t kept = std::min(cells, parsed.canvas.cells.size());
    for (std::size_t i = 0; i < kept; ++i) {
        parsed.canvas.cells[i] = make_cell(content[2 * i], content[2 * i + 1]);
    }
    return parsed;
}

Bytes encode_bin(const Canvas& canvas) {
    Bytes out;
    out.reserve(canvas.cells.size() * 2);
    for (const Cell c : canvas.cells) {
        out.push_back(cell_char(c));
        out.push_back(cell_attr(c));
    }
    return out;
}

}  // namespace art
