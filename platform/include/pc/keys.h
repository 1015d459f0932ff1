// Key codes as the programs read them through DOS: an ordinary key is one byte; an extended key
// arrives as a zero byte followed by its scan code. `Key` packs both forms into one value so the
// decoder table, the scripted backend and the tests name keys the same way.
#pragma once

#include <cstdint>

namespace pc {

using Key = std::uint16_t;

// An extended key: 0x100 | scan code. Plain keys are their byte value (0x01-0xFF).
constexpr Key extended(std::uint8_t scan) { return static_cast<Key>(0x100 | scan); }
constexpr bool is_extended(Key k) { return (k & 0x100) != 0; }
constexpr std::uint8_t scan_code(Key k) { return static_cast<std::uint8_t>(k & 0xFF); }

namespace key {
constexpr Key backspace = 0x08;
constexpr Key tab = 0x09;
constexpr Key enter = 0x0D;
constexpr Key esc = 0x1B;
constexpr Key space = 0x20;
constexpr Key ctrl(char letter) { return static_cast<Key>((letter | 0x20) - 'a' + 1); }

constexpr Key shift_tab = extended(0x0F);
constexpr Key f1 = extended(0x3B);
constexpr Key f2 = extended(0x3C);
constexpr Key f3 = extended(0x3D);
constexpr Key f4 = extended(0x3E);
constexpr Key f5 = extended(0x3F);
constexpr Key f6 = extended(0x40);
constexpr Key f7 = extended(0x41);
constexpr Key f8 = extended(0x42);
constexpr Key f9 = extended(0x43);
constexpr Key f10 = extended(0x44);
constexpr Key f11 = extended(0x85);
constexpr Key f12 = extended(0x86);
constexpr Key home = extended(0x47);
constexpr Key up = extended(0x48);
constexpr Key pgup = extended(0x49);
constexpr Key left = extended(0x4B);
constexpr Key right = extended(0x4D);
constexpr Key end = extended(0x4F);
constexpr Key down = extended(0x50);
constexpr Key pgdn = extended(0x51);
constexpr Key ins = extended(0x52);
constexpr Key del = extended(0x53);
constexpr Key ctrl_left = extended(0x73);
constexpr Key ctrl_right = extended(0x74);
constexpr Key ctrl_end = extended(0x75);
constexpr Key ctrl_pgdn = extended(0x76);
constexpr Key ctrl_home = extended(0x77);
constexpr Key ctrl_pgup = extended(0x84);
constexpr Key ctrl_up = extended(0x8D);
constexpr Key ctrl_down = extended(0x91);
}  // namespace key

}  // namespace pc
