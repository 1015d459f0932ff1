/*
 * Cuts the canvas's flat cell array into page rows, treating each canvas-width run of cells as a
 * line and continuing wider lines on further rows.
 */
#include "canvas_document.h"

#include <algorithm>

namespace zineread {

std::optional<Row> CanvasDocument::row_at(const RowStart& at, bool cells) {
    const auto width = static_cast<std::uint64_t>(std::max(canvas_.width, 1));
    if (at.offset >= canvas_.cells.size()) return std::nullopt;
    // With width 160 and offset 240, the line spans cells 160 to 320, so this row can't run past
    // 320.
    const std::uint64_t line_start = at.offset - at.offset % width;
    const std::uint64_t line_end = line_start + width;
    const std::uint64_t end = std::min(line_end, at.offset + page_columns);
    Row row;
    row.used = static_cast<int>(end - at.offset);
    row.ends_line = end == line_end;
    row.next = {end, at.line + (row.ends_line ? 1 : 0)};
    if (cells) {
        row.cells.fill(empty_cell);
        std::copy(canvas_.cells.begin() + static_cast<std::ptrdiff_t>(at.offset),
                  canvas_.cells.begin() + static_cast<std::ptrdiff_t>(end), row.cells.begin());
    }
    return row;
}

}  // namespace zineread
