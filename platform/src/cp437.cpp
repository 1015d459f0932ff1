// Code page 437 glyphs: the control range shows the PC's graphic characters, 0x00 a blank.
#include "pc/cp437.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <string_view>
#include <utility>

namespace pc {
namespace {

constexpr std::array<char16_t, 256> glyphs = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9, 0x2642,
    0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC, 0x0020, 0x0021, 0x0022, 0x0023,
    0x0024, 0x0025, 0x0026, 0x0027, 0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037, 0x0038, 0x0039, 0x003A, 0x003B,
    0x003C, 0x003D, 0x003E, 0x003F, 0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F, 0x0050, 0x0051, 0x0052, 0x0053,
    0x0054, 0x0055, 0x0056, 0x0057, 0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067, 0x0068, 0x0069, 0x006A, 0x006B,
    0x006C, 0x006D, 0x006E, 0x006F, 0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302, 0x00C7, 0x00FC, 0x00E9, 0x00E2,
    0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2,
    0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566,
    0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0,
    0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A,
    0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// Code points sorted for the reverse look-up, built once at compile time.
constexpr auto reverse_table() {
    std::array<std::pair<char16_t, std::uint8_t>, 256> r{};
    for (int i = 0; i < 256; ++i) r[i] = {glyphs[i], static_cast<std::uint8_t>(i)};
    std::sort(r.begin(), r.end());
    return r;
}
constexpr auto by_code_point = reverse_table();

}  // namespace

char32_t cp437_to_unicode(std::uint8_t ch) { return glyphs[ch]; }

void append_utf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::string cp437_to_utf8(std::uint8_t ch) {
    std::string s;
    append_utf8(s, glyphs[ch]);
    return s;
}

std::optional<std::uint8_t> unicode_to_cp437(char32_t cp) {
    if (cp == 0x20) return 0x20;  // a blank is a space, not the blank shown for byte 0
    if (cp > 0xFFFF) return std::nullopt;
    auto it = std::lower_bound(by_code_point.begin(), by_code_point.end(),
                               std::pair<char16_t, std::uint8_t>{static_cast<char16_t>(cp), 0});
    if (it == by_code_point.end() || it->first != cp) return std::nullopt;
    return it->second;
}

namespace {

// Look-alikes for code points the code page lacks, sorted by code point. Letters of Latin-1 and
// Latin Extended-A lose their accents through the table further down.
struct NearGlyph {
    char32_t code_point;
    const char* glyphs;  // code page 437 bytes, up to three
};
constexpr NearGlyph near_glyphs[] = {
    {0x00A4, "\x0F"},  // currency sign: the sun has its shape
    {0x00A6, "|"},    {0x00A8, "\""},   {0x00A9, "(c)"},  {0x00AD, "-"},  // soft hyphen
    {0x00AE, "(R)"},  {0x00AF, "-"},    {0x00B3, "3"},    {0x00B4, "'"},    {0x00B8, ","},
    {0x00B9, "1"},    {0x00BE, "3/4"},  {0x00D7, "x"},    {0x00DE, "Th"},   {0x00FE, "th"},
    {0x0132, "IJ"},   {0x0133, "ij"},   {0x0152, "OE"},   {0x0153, "oe"},   {0x0192, "\x9F"},
    {0x02BC, "'"},    {0x02C6, "^"},    {0x02DC, "~"},    {0x0391, "A"},    {0x0392, "B"},
    {0x0395, "E"},    {0x0396, "Z"},    {0x0397, "H"},    {0x0399, "I"},    {0x039A, "K"},
    {0x039C, "M"},    {0x039D, "N"},    {0x039F, "O"},    {0x03A1, "P"},    {0x03A4, "T"},
    {0x03A5, "Y"},    {0x03A7, "X"},    {0x03B2, "\xE1"},  // beta: the code page draws sharp s and
                                                           // beta alike
    {0x03BC, "\xE6"},                                      // mu
    {0x03BF, "o"},    {0x2010, "-"},    {0x2011, "-"},    {0x2012, "-"},    {0x2013, "-"},
    {0x2014, "-"},    {0x2015, "\xC4"}, {0x2018, "'"},    {0x2019, "'"},    {0x201A, ","},
    {0x201B, "'"},    {0x201C, "\""},   {0x201D, "\""},   {0x201E, "\""},   {0x201F, "\""},
    {0x2020, "+"},    {0x2023, "\x10"}, {0x2024, "."},    {0x2026, "..."},  {0x2030, "%"},
    {0x2032, "'"},    {0x2033, "\""},   {0x2039, "<"},    {0x203A, ">"},    {0x2044, "/"},
    {0x20AC, "E"},  // euro sign
    {0x2122, "TM"},   {0x21D0, "\x1B"}, {0x21D1, "\x18"}, {0x21D2, "\x1A"}, {0x21D3, "\x19"},
    {0x21D4, "\x1D"}, {0x2212, "-"},    {0x2215, "/"},    {0x2216, "\\"},   {0x2217, "*"},
    {0x2260, "\xD8"},  // not equal: the crossed double line
    {0x2501, "\xC4"},  // heavy and dashed lines: their single forms
    {0x2503, "\xB3"}, {0x2504, "\xC4"}, {0x2505, "\xC4"}, {0x2506, "\xB3"}, {0x2507, "\xB3"},
    {0x2508, "\xC4"}, {0x2509, "\xC4"}, {0x250A, "\xB3"}, {0x250B, "\xB3"}, {0x250F, "\xDA"},
    {0x2513, "\xBF"}, {0x2517, "\xC0"}, {0x251B, "\xD9"}, {0x2523, "\xC3"}, {0x252B, "\xB4"},
    {0x2533, "\xC2"}, {0x253B, "\xC1"}, {0x254B, "\xC5"}, {0x254C, "\xC4"}, {0x254D, "\xC4"},
    {0x254E, "\xB3"}, {0x254F, "\xB3"}, {0x256D, "\xDA"},  // rounded corners
    {0x256E, "\xBF"}, {0x256F, "\xD9"}, {0x2570, "\xC0"}, {0x2574, "\xC4"}, {0x2575, "\xB3"},
    {0x2576, "\xC4"}, {0x2577, "\xB3"}, {0x2578, "\xC4"}, {0x2579, "\xB3"}, {0x257A, "\xC4"},
    {0x257B, "\xB3"}, {0x2594, "\xDF"}, {0x2595, "\xDE"}, {0x25A1, "\x09"},  // white square: the
                                                                             // ring is the nearest
                                                                             // hollow shape
    {0x25AA, "\xFE"}, {0x25B6, "\x10"}, {0x25B8, "\x10"}, {0x25BA, "\x10"}, {0x25C0, "\x11"},
    {0x25C2, "\x11"}, {0x25CF, "\x07"}, {0x25E6, "\x09"}, {0x2713, "\xFB"},  // check marks: the
                                                                             // root sign
    {0x2714, "\xFB"}, {0x2717, "x"},    {0x2718, "x"},    {0xFB01, "fi"},   {0xFB02, "fl"},
};

// Latin-1 letters the code page lacks, from 0xC0: the letter without its accent, or 0 where the
// code page has the letter itself (or the next table has it).
constexpr char latin1_letters[] =
    "AAAA\0\0\0\0E\0EEIIII"
    "D\0OOOO\0\0OUUU\0Y\0\0"
    "\0\0\0a\0\0\0\0\0\0\0\0\0\0\0\0"
    "d\0\0\0\0o\0\0o\0\0\0\0y\0\0";

// Latin Extended-A, from 0x100: each letter without its accent.
constexpr char latin_extended_a[] =
    "AaAaAaCcCcCcCcDd"
    "DdEeEeEeEeEeGgGg"
    "GgGgHhHhIiIiIiIi"
    "IiIiJjKkkLlLlLlL"
    "lLlNnNnNnnNnOoOo"
    "OoOoRrRrRrSsSsSs"
    "SsTtTtTtUuUuUuUu"
    "UuUuWwYyYZzZzZzs";

static_assert(std::is_sorted(std::begin(near_glyphs), std::end(near_glyphs),
                             [](const NearGlyph& a, const NearGlyph& b) {
                                 return a.code_point < b.code_point;
                             }));

constexpr bool takes_no_room(char32_t cp) {
    return (cp >= 0x0300 && cp <= 0x036F) ||  // combining accents
           (cp >= 0x200B && cp <= 0x200F) ||  // zero-width spaces and direction marks
           (cp >= 0x2060 && cp <= 0x2064) || cp == 0xFEFF || (cp >= 0xFE00 && cp <= 0xFE0F);
}

Cp437Glyphs single(std::uint8_t byte) {
    Cp437Glyphs g;
    g.bytes[0] = byte;
    g.count = 1;
    return g;
}

Cp437Glyphs glyphs_of(std::string_view bytes) {
    Cp437Glyphs g;
    for (char c : bytes.substr(0, 3)) g.bytes[g.count++] = static_cast<std::uint8_t>(c);
    return g;
}

}  // namespace

Cp437Glyphs nearest_cp437(char32_t cp) {
    if (takes_no_room(cp)) return {};
    // Control codes keep their byte, which the code page shows as a glyph, as in a file written
    // in the code page itself.
    if (cp < 0x20 || cp == 0x7F) return single(static_cast<std::uint8_t>(cp));
    if (const auto exact = unicode_to_cp437(cp)) return single(*exact);
    if (cp >= 0x2000 && cp <= 0x200A) return glyphs_of(" ");  // spaces of other widths
    if (cp == 0x202F || cp == 0x205F || cp == 0x3000) return glyphs_of(" ");
    const auto near =
        std::lower_bound(std::begin(near_glyphs), std::end(near_glyphs), cp,
                         [](const NearGlyph& g, char32_t value) { return g.code_point < value; });
    if (near != std::end(near_glyphs) && near->code_point == cp) return glyphs_of(near->glyphs);
    if (cp >= 0xC0 && cp <= 0xFF && latin1_letters[cp - 0xC0] != 0)
        return single(static_cast<std::uint8_t>(latin1_letters[cp - 0xC0]));
    if (cp >= 0x100 && cp <= 0x17F)
        return single(static_cast<std::uint8_t>(latin_extended_a[cp - 0x100]));
    if (cp >= 0xFF01 && cp <= 0xFF5E)  // full-width forms of ASCII
        return nearest_cp437(cp - 0xFF01 + 0x21);
    return glyphs_of("?");
}

}  // namespace pc
