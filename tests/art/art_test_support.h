// Small helpers the art library's tests share.
#pragma once

#include <string>
#include <string_view>

#include "art/canvas.h"

namespace art_test {

inline art::Bytes bytes(std::string_view text) { return art::Bytes(text.begin(), text.end()); }

// A canvas with every attribute and nearly every character somewhere, blank cells at the end of
// some rows, full rows, and character 0 (the painter's empty cell). `avoid` says whether the five
// bytes an ANSI console acts on are left out.
inline art::Canvas varied_canvas(int width, int height, bool avoid_console_bytes) {
    art::Canvas canvas(width, height);
    unsigned seed = 12345;
    for (int row = 0; row < height; ++row) {
        const int blank_tail = row % 3 == 0 ? 0 : (row * 7) % width;
        for (int column = 0; column < width; ++column) {
            seed = seed * 1103515245u + 12345u;
            auto ch = static_cast<art::Byte>(seed >> 16);
            const auto attr = static_cast<art::Byte>(seed >> 24);
            if (avoid_console_bytes &&
                (ch == 0x09 || ch == 0x0A || ch == 0x0D || ch == 0x1A || ch == 0x1B)) {
                ch = 0;
            }
            canvas.at(column, row) =
                column >= width - blank_tail ? art::blank_cell : art::make_cell(ch, attr);
        }
    }
    return canvas;
}

}  // namespace art_test
