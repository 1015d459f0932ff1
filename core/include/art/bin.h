// BIN: the cells of a picture one after another, character byte then attribute byte, with no
// header; the width comes from outside (a SAUCE record, or the user), 80 columns by default.
//
// Reading is lenient: a last row that is not full is padded with blank cells, a lone last byte
// is left out, rows past the row limit are cut; each with a warning. Only an empty file is an
// error.
#pragma once

#include <span>

#include "art/canvas.h"

namespace art {

constexpr int bin_default_width = 80;

Result<Parsed> parse_bin(std::span<const Byte> content, int width);
Bytes encode_bin(const Canvas& canvas);

}  // namespace art
