// What the builder's editors share: the control keys they read, the glyphs of their headings, the
// help text beside an edited field and the word movements within one row of screen cells.
#pragma once

#include <array>
#include <string_view>

#include "menucore/text_screen.h"

namespace zinekit::editing {

using menucore::Byte;
using menucore::Word;

constexpr Byte esc = 27;
constexpr Byte ctrl_e = 5;
constexpr Byte ctrl_y = 25;
constexpr Byte rule = 0xC4;   // "─"
constexpr Byte shade = 0xB0;  // "░"

constexpr std::array<std::string_view, 4> help_lines = {
    "Edit: Type,Bckspc,Ins,Tab,Arrows,Home,End,Enter  ",
    "Control-Home,End,Arrow; Ctrl-E clears text area; ",
    "Ctrl-Y clears current line. F10 Saves changes &  ",
    "returns to menu. ESC discards & returns to menu. ",
};

inline bool is_blank(Byte c) { return c == 0 || c == 0x20; }

// The editing help on rows 16 to 19, from column 28 up to `right`.
inline void put_help(menucore::TextScreen& screen, int right, Word hue) {
    for (std::size_t i = 0; i < help_lines.size(); ++i)
        screen.put_text(28, right, 16 + static_cast<int>(i), help_lines[i], hue, 0);
}

// Ctrl-Right: the first letter of the next word, within the cells first..last of `row`.
inline int next_word_column(const menucore::TextScreen& screen, int cursor, int last, int row) {
    if (cursor >= last) return cursor;
    int target = cursor;
    while (true) {
        ++target;
        if (target >= last) break;
        if (is_blank(screen.char_at(target, row)) && screen.char_at(target + 1, row) > 0x20) break;
    }
    if (target <= last - 2) ++target;  // onto the word's first letter
    return target;
}

// Ctrl-Left: the first letter of the previous word.
inline int previous_word_column(const menucore::TextScreen& screen, int cursor, int first, int last,
                                int row) {
    if (cursor < first + 2) return cursor;
    int target = cursor - 1;
    while (true) {
        if (target > first) --target;
        if (target <= first) break;
        if (is_blank(screen.char_at(target, row)) && screen.char_at(target + 1, row) > 0x20) break;
    }
    if (target > first && target <= last - 2) ++target;
    return target;
}

}  // namespace zinekit::editing
