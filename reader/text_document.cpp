#include "text_document.h"

#include <algorithm>
#include <array>

#include "pc/cp437.h"

namespace zineread {
namespace {

constexpr std::uint32_t malformed = 0xFFFFFFFF;

// The bytes that do something other than show a glyph: line ends, the tab, Ctrl-Z.
constexpr std::array<bool, 256> acts_in_text = [] {
    std::array<bool, 256> t{};
    t['\n'] = t['\r'] = t['\t'] = t[ctrl_z] = true;
    return t;
}();

// The length of a UTF-8 sequence its lead byte announces, 0 for a byte that cannot lead one.
int sequence_length(std::uint8_t lead) {
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

// The code point of a complete sequence, or `malformed` (overlong forms, surrogates, past
// U+10FFFF, a byte that does not continue it).
std::uint32_t code_point_of(const std::uint8_t* bytes, int length) {
    std::uint32_t cp = length == 1 ? bytes[0] : bytes[0] & (0x7F >> length);
    for (int i = 1; i < length; ++i) {
        if ((bytes[i] & 0xC0) != 0x80) return malformed;
        cp = cp << 6 | (bytes[i] & 0x3F);
    }
    static constexpr std::uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < smallest[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return malformed;
    return cp;
}

}  // namespace

int TextDocument::content_byte(std::uint64_t at) {
    if (at >= end_) return -1;
    const int b = file_.byte_at(at);
    if (b == ctrl_z || b < 0) {
        end_ = at;
        return -1;
    }
    return b;
}

TextDocument::Character TextDocument::decode_utf8(std::uint64_t at) {
    const int lead = content_byte(at);
    const int length = sequence_length(static_cast<std::uint8_t>(lead));
    if (length <= 1) return {length == 1 ? static_cast<std::uint32_t>(lead) : malformed, 1};
    std::uint8_t bytes[4] = {static_cast<std::uint8_t>(lead)};
    for (int i = 1; i < length; ++i) {
        const int b = content_byte(at + static_cast<std::uint64_t>(i));
        if (b < 0 || (b & 0xC0) != 0x80) return {malformed, 1};
        bytes[i] = static_cast<std::uint8_t>(b);
    }
    const std::uint32_t cp = code_point_of(bytes, length);
    return {cp, cp == malformed ? 1 : length};
}

std::optional<Row> TextDocument::row_at(const RowStart& at, bool cells) {
    std::uint64_t pos = at.offset;
    if (content_byte(pos) < 0) return std::nullopt;
    Row row;
    if (cells) row.cells.fill(empty_cell);
    int column = 0;
    auto put = [&](std::uint8_t glyph) {
        if (cells) row.cells[static_cast<std::size_t>(column)] = pc::make_cell(glyph, text_attr);
        ++column;
    };
    // The bytes are read a cached block at a time; `window` holds those from `pos` on.
    std::span<const std::uint8_t> window;
    std::size_t used = 0;
    row.ends_line = true;
    for (;;) {
        if (used == window.size()) {
            pos += used;
            used = 0;
            window = end_ > pos ? file_.block_from(pos) : std::span<const std::uint8_t>{};
            if (window.size() > end_ - pos)
                window = window.first(static_cast<std::size_t>(end_ - pos));
            if (window.empty()) {
                content_byte(pos);  // notes where the content ends
                break;              // the last line, without a line end
            }
        }
        if (!cells && encoding_ == TextEncoding::cp437) {
            // Counting rows: a run of bytes that are one glyph each needs only its length.
            const std::size_t run = std::min<std::size_t>(
                static_cast<std::size_t>(page_columns - column), window.size() - used);
            std::size_t k = 0;
            while (k < run && !acts_in_text[window[used + k]]) ++k;
            column += static_cast<int>(k);
            used += k;
            if (used == window.size()) continue;
        }
        const std::uint8_t b = window[used];
        if (b == ctrl_z) {
            end_ = pos + used;
            break;
        }
        if (b == '\n') {
            ++used;
            break;
        }
        if (b == '\r') {
            ++used;
            if (content_byte(pos + used) == '\n') ++used;
            break;
        }
        if (column == page_columns) {
            row.ends_line = false;
            break;
        }
        if (b == '\t') {
            const int stop = (column / tab_columns + 1) * tab_columns;
            while (column < stop) put(' ');
            ++used;
            continue;
        }
        if (encoding_ == TextEncoding::cp437 || b < 0x80) {
            put(b);
            ++used;
            continue;
        }
        const Character c = decode_utf8(pos + used);
        const pc::Cp437Glyphs glyphs = c.code_point == malformed
                                           ? pc::Cp437Glyphs{{'?'}, 1}
                                           : pc::nearest_cp437(static_cast<char32_t>(c.code_point));
        // A look-alike of several glyphs stays whole: it goes to the next row when it does not
        // fit.
        if (column > 0 && column + glyphs.count > page_columns) {
            row.ends_line = false;
            break;
        }
        for (int i = 0; i < glyphs.count; ++i) put(glyphs.bytes[i]);
        // The character may run on into the next block: read on from after it.
        pos += used + static_cast<std::uint64_t>(c.length);
        used = 0;
        window = {};
    }
    pos += used;
    row.used = column;
    row.next = {pos, at.line + (row.ends_line ? 1 : 0)};
    return row;
}

TextEncoding detect_encoding(const std::vector<std::uint8_t>& sample, bool sample_is_whole_file) {
    if (sample.size() >= 3 && sample[0] == 0xEF && sample[1] == 0xBB && sample[2] == 0xBF)
        return TextEncoding::utf8;
    bool beyond_ascii = false;
    for (std::size_t i = 0; i < sample.size();) {
        const int length = sequence_length(sample[i]);
        if (length == 0) return TextEncoding::cp437;
        if (i + static_cast<std::size_t>(length) > sample.size()) {
            // Cut by the end of the sample: what came is enough, unless the file ends there.
            if (sample_is_whole_file) return TextEncoding::cp437;
            break;
        }
        if (length > 1) {
            if (code_point_of(&sample[i], length) == malformed) return TextEncoding::cp437;
            beyond_ascii = true;
        }
        i += static_cast<std::size_t>(length);
    }
    return beyond_ascii ? TextEncoding::utf8 : TextEncoding::cp437;
}

}  // namespace zineread
