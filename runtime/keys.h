// Key codes and the status line's colour, shared by the runtime's files.
#pragma once

#include "menucore/document.h"

namespace zinevue::keys {

using menucore::Byte;
using menucore::Word;

constexpr Byte upper(Byte ch) { return ch >= 'a' && ch <= 'z' ? static_cast<Byte>(ch - 0x20) : ch; }

constexpr Byte esc = 27;
constexpr Byte enter = 13;
constexpr Byte scan_f1 = 59, scan_home = 71, scan_up = 72, scan_pgup = 73, scan_end = 79,
               scan_down = 80, scan_pgdn = 81;

// The status line's red attribute (clock and "<ESC> QUITS").
constexpr Word red_on_black = 0x04;

}  // namespace zinevue::keys
