// XBin: an 11-byte header ("XBIN", Ctrl-Z, width, height, font height, flags), then an optional
// 16-colour palette, an optional font of 256 or 512 glyphs, then the cells, raw or compressed.
//
// Compressed cells come in runs of 1-64 cells; the top two bits of a run's first byte say what
// repeats: 0 nothing (char, attribute pairs follow), 1 the character (then the attributes),
// 2 the attribute (then the characters), 3 both (one pair). The writer never lets a run cross a
// row; the reader accepts runs that do.
//
// Reading is strict: a header, palette, font or cell data cut short, a run past the picture's
// end, a zero or oversized width or height, or a font taller than 32 lines is an error. A font
// height of 0 is read as 16. Only the row limit is applied leniently (rows past it are cut, with a
// warning). Bytes after the cells are ignored.
#pragma once

#include <span>

#include "art/canvas.h"

namespace art {

constexpr std::size_t xbin_header_bytes = 11;
constexpr int xbin_max_font_height = 32;
constexpr int xbin_max_run = 64;

enum XbinFlag : Byte {
    xbin_palette = 0x01,
    xbin_font = 0x02,
    xbin_compressed = 0x04,
    xbin_non_blink = 0x08,  // iCE colours
    xbin_512_chars = 0x10,
};

Result<Parsed> parse_xbin(std::span<const Byte> content);

struct XbinWriteOptions {
    bool compress = true;
};
Bytes encode_xbin(const Canvas& canvas, const XbinWriteOptions& options);

}  // namespace art
