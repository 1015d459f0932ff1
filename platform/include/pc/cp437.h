// Code page 437, the display font of the PC's text mode, to Unicode and back.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace pc {

// The Unicode code point shown for a code page 437 byte; 0x00 shows as a blank.
char32_t cp437_to_unicode(std::uint8_t ch);
// The same as UTF-8 bytes.
std::string cp437_to_utf8(std::uint8_t ch);
// The code page 437 byte that shows this code point, if any (typed characters: é gives 0x82).
std::optional<std::uint8_t> unicode_to_cp437(char32_t code_point);

// What a code point looks like in code page 437, for showing text written in Unicode: its own
// glyph where the code page has it, else the nearest look-alike (a letter without its accent,
// straight quotes for curly ones, single lines for heavy or rounded ones, "..." for an
// ellipsis), "?" where nothing fits, and nothing for marks that take no room of their own
// (combining accents, zero-width spaces, the byte-order mark).
struct Cp437Glyphs {
    std::uint8_t bytes[3] = {};
    std::uint8_t count = 0;
};
Cp437Glyphs nearest_cp437(char32_t code_point);

// Appends a code point as UTF-8.
void append_utf8(std::string& out, char32_t code_point);

}  // namespace pc
