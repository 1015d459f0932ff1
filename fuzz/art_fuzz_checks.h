// Properties every art reader must keep on any input, shared by the art fuzz targets: a picture
// inside the limits whose cells fill it exactly, and a writer that gives it back unchanged.
#pragma once

#include <cstdlib>
#include <span>

#include "art/art.h"

namespace art_fuzz {

inline void check(bool ok) {
    if (!ok) std::abort();
}

inline void check_canvas(const art::Canvas& c) {
    check(c.width >= 1 && c.width <= art::max_width);
    check(c.height >= 0 && c.height <= art::row_limit(c.width));
    check(c.cells.size() == static_cast<std::size_t>(c.width) * static_cast<std::size_t>(c.height));
}

// Reads `file` as `format`; when it reads, writes it in the same format and reads it again, which
// must give the same picture.
inline void read_write_read(art::Format format, std::span<const std::uint8_t> file, int width) {
    const auto first = art::read_art(format, file, {width});
    if (!first.ok()) {
        check(!first.error().describe().empty());
        return;
    }
    const art::Canvas& canvas = first.value().canvas;
    check_canvas(canvas);
    const auto written = art::write_art(format, canvas, first.value().sauce, {});
    const auto again = art::read_art(format, written.bytes, {canvas.width});
    check(again.ok());
    check(again.value().canvas == canvas);
}

}  // namespace art_fuzz
