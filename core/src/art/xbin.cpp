/*
 * Reads and writes XBIN pictures: a fixed header, then an optional palette, an optional font and
 * the cells, raw or run-compressed. The header flags say which parts are present, and since
 * nothing marks where a part begins, each must be consumed in that order to find the next. Reading
 * checks the remaining length before every part and returns a Diagnostic at the first one that is
 * cut short. Writing compresses each row by itself, so runs do not cross row ends, though the
 * reader accepts runs that do.
 */
#include "art/xbin.h"

#include <algorithm>
#include <string_view>

namespace art {
namespace {

constexpr std::string_view xbin_id = "XBIN\x1A";
constexpr int default_font_height = 16;

struct Header {
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    Byte font_height = 0;
    Byte flags = 0;
};

// The header's fields in file order, walked by the reader and the writer alike.
template <class Io, class H>
void walk_header(Io& io, H& h) {
    io.fixed(xbin_id);
    io.u16(h.width);
    io.u16(h.height);
    io.byte(h.font_height);
    io.byte(h.flags);
}

// Reads without bounds checks, so the caller must first make sure a whole header is there.
struct HeaderReader {
    std::span<const Byte> bytes;
    std::size_t at = 0;
    bool id_ok = true;
    // A mismatch is only noted in id_ok and the walk goes on; parse_xbin tests it before using any
    // field.
    void fixed(std::string_view id) {
        id_ok = std::equal(id.begin(), id.end(), bytes.begin(),
                           [](char a, Byte b) { return Byte(a) == b; });
        at += id.size();
    }
    void u16(std::uint16_t& v) {
        v = static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
        at += 2;
    }
    void byte(Byte& v) { v = bytes[at++]; }
};

struct HeaderWriter {
    Bytes& out;
    void fixed(std::string_view id) {
        for (const char c : id) out.push_back(static_cast<Byte>(c));
    }
    void u16(std::uint16_t v) {
        out.push_back(static_cast<Byte>(v));
        out.push_back(static_cast<Byte>(v >> 8));
    }
    void byte(Byte v) { out.push_back(v); }
};

// Reads compressed runs into `cells`; returns an error, or nothing when all cells are filled.
std::optional<Diagnostic> decompress(std::span<const Byte> in, std::size_t at,
                                     std::vector<Cell>& cells) {
    std::size_t filled = 0;
    while (filled < cells.size()) {
        if (at >= in.size()) return Diagnostic{Problem::cut_image, at};
        // Kept so that a run that is too long is reported at its head byte, not at the data after
        // it.
        const std::size_t run_at = at;
        const Byte head = in[at++];
        const int kind = head >> 6;
        // The top two bits are the kind and the low six the length less one: 0xC4 is kind 3 with 5
        // cells, 0x00 is kind 0 with 1 cell.
        const std::size_t count = (head & 0x3F) + 1u;
        if (count > cells.size() - filled) return Diagnostic{Problem::run_past_image, run_at};
        // Bytes stored once for the run, and below it the bytes stored per cell. A run of 5 cells
        // takes 0 + 2 * 5 = 10 data bytes as kind 0, 1 + 5 = 6 as kind 1 or 2, and 2 as kind 3.
        const std::size_t fixed = kind == 3 ? 2 : kind == 0 ? 0 : 1;
        const std::size_t each = kind == 3 ? 0 : kind == 0 ? 2 : 1;
        // Covers the whole run at once, so the loop below can index without checks. The
        // subtraction cannot wrap, as at never exceeds the size here.
        if (in.size() - at < fixed + each * count) return Diagnostic{Problem::cut_image, in.size()};
        const Byte first = fixed > 0 ? in[at] : 0;
        const Byte second = fixed > 1 ? in[at + 1] : 0;
        at += fixed;
        for (std::size_t i = 0; i < count; ++i) {
            Byte ch = 0, attr = 0;
            switch (kind) {
                case 0:
                    ch = in[at], attr = in[at + 1], at += 2;
                    break;
                case 1:
                    ch = first, attr = in[at++];
                    break;
                case 2:
                    attr = first, ch = in[at++];
                    break;
                default:
                    ch = first, attr = second;
                    break;
            }
            cells[filled++] = make_cell(ch, attr);
        }
    }
    return std::nullopt;
}

// How many cells from `i` (before `end`) share what `same` compares, up to a run's length.
template <class Same>
int run_length(const std::vector<Cell>& cells, std::size_t i, std::size_t end, Same same) {
    int n = 1;
    while (i + n < end && n < xbin_max_run && same(cells[i], cells[i + n])) ++n;
    return n;
}

// Packs cells start to end greedily, taking the best run at each position. With one attribute
// throughout, the characters AAAB become a kind 3 run of 3 and a kind 0 run of 1: 3 + 3 = 6 bytes
// where raw cells take 8.
void compress_row(const std::vector<Cell>& cells, std::size_t start, std::size_t end, Bytes& out) {
    auto both = [](Cell a, Cell b) { return a == b; };
    auto chars = [](Cell a, Cell b) { return cell_char(a) == cell_char(b); };
    auto attrs = [](Cell a, Cell b) { return cell_attr(a) == cell_attr(b); };
    // The run worth starting at i, as (kind, length); kind 0 when none is.
    auto best = [&](std::size_t i) -> std::pair<int, int> {
        const int b = run_length(cells, i, end, both);
        // Two equal cells already pay: head, character and attribute make 3 bytes against 4 raw.
        if (b >= 2) return {3, b};
        const int c = run_length(cells, i, end, chars);
        const int a = run_length(cells, i, end, attrs);
        // Sharing one half saves a byte per cell but costs a head and the shared byte, so 3 cells
        // take 5 bytes against 6 raw, while 2 cells would gain nothing.
        if (std::max(a, c) >= 3) return a >= c ? std::pair{2, a} : std::pair{1, c};
        return {0, 1};
    };
    std::size_t i = start;
    while (i < end) {
        auto [kind, length] = best(i);
        if (kind == 0) {
            // Gathers cells with no run worth starting under one head, and stops just before the
            // first cell where best finds one.
            while (i + length < end && length < xbin_max_run && best(i + length).first == 0) {
                ++length;
            }
        }
        out.push_back(static_cast<Byte>(kind << 6 | (length - 1)));
        const Cell first = cells[i];
        if (kind == 3) out.push_back(cell_char(first)), out.push_back(cell_attr(first));
        if (kind == 1) out.push_back(cell_char(first));
        if (kind == 2) out.push_back(cell_attr(first));
        // Kind 3 is complete after its two shared bytes; the other kinds add per cell whatever the
        // head did not share.
        for (int k = 0; k < length && kind != 3; ++k) {
            const Cell c = cells[i + k];
            if (kind != 1) out.push_back(cell_char(c));
            if (kind != 2) out.push_back(cell_attr(c));
        }
        i += length;
    }
}

}  // namespace

Result<Parsed> parse_xbin(std::span<const Byte> content) {
    if (content.size() < xbin_header_bytes) return Diagnostic{Problem::cut_header, content.size()};
    Header header;
    HeaderReader reader{content};
    walk_header(reader, header);
    if (!reader.id_ok) return Diagnostic{Problem::bad_signature, 0};
    // The offsets reported are those of the fields: width at byte 5 after the identifier, height
    // at 7, font height at 9.
    if (header.width == 0 || header.width > max_width) return Diagnostic{Problem::bad_size, 5};
    if (header.height == 0) return Diagnostic{Problem::bad_size, 7};
    const int font_height = header.font_height == 0 ? default_font_height : header.font_height;
    if (font_height > xbin_max_font_height) return Diagnostic{Problem::bad_size, 9};

    Parsed parsed;
    Canvas& canvas = parsed.canvas;
    std::size_t at = xbin_header_bytes;
    if (header.flags & xbin_palette) {
        Palette palette;
        if (content.size() - at < palette.size())
            return Diagnostic{Problem::cut_palette, content.size()};
        for (std::size_t i = 0; i < palette.size(); ++i) {
            // Palette values have six bits, 0 to 63; higher bits are dropped.
            palette[i] = static_cast<Byte>(content[at + i] & 0x3F);
        }
        canvas.palette = palette;
        at += palette.size();
    }
    if (header.flags & xbin_font) {
        const std::size_t glyphs = header.flags & xbin_512_chars ? 512 : 256;
        // 256 glyphs of height 16 take 4096 bytes, one byte for each glyph row.
        const std::size_t bytes = glyphs * font_height;
        if (content.size() - at < bytes) return Diagnostic{Problem::cut_font, content.size()};
        canvas.font = Font{font_height, Bytes(content.begin() + at, content.begin() + at + bytes)};
        at += bytes;
    }

    // Rows past the limit are left unread, and the length checks below ask only for the rows kept.
    const int rows = std::min<int>(header.height, row_limit(header.width));
    if (rows < header.height) warn(parsed.warnings, Problem::rows_cut, 7);
    // Sized through a separate Canvas and copied field by field, because assigning it whole would
    // wipe out the palette and font already read.
    const Canvas sized(header.width, rows);
    canvas.width = sized.width;
    canvas.height = sized.height;
    canvas.cells = sized.cells;
    canvas.ice = (header.flags & xbin_non_blink) != 0;
    if (header.flags & xbin_compressed) {
        if (auto error = decompress(content, at, canvas.cells)) return *error;
    } else {
        if (content.size() - at < canvas.cells.size() * 2) {
            return Diagnostic{Problem::cut_image, content.size()};
        }
        for (std::size_t i = 0; i < canvas.cells.size(); ++i) {
            canvas.cells[i] = make_cell(content[at + 2 * i], content[at + 2 * i + 1]);
        }
    }
    return parsed;
}

// The canvas must hold width * height cells, and both dimensions must fit in 16 bits, since the
// casts would drop higher bits.
Bytes encode_xbin(const Canvas& canvas, const XbinWriteOptions& options) {
    Header header;
    header.width = static_cast<std::uint16_t>(canvas.width);
    header.height = static_cast<std::uint16_t>(canvas.height);
    header.font_height = static_cast<Byte>(canvas.font ? canvas.font->height : default_font_height);
    if (canvas.palette) header.flags |= xbin_palette;
    if (canvas.font) header.flags |= xbin_font;
    // parse_xbin expects exactly 512 glyphs with this flag and 256 without, so a font of another
    // count would shift where the cells begin.
    if (canvas.font && canvas.font->glyph_count() > 256) header.flags |= xbin_512_chars;
    if (options.compress) header.flags |= xbin_compressed;
    if (canvas.ice) header.flags |= xbin_non_blink;

    Bytes out;
    HeaderWriter writer{out};
    walk_header(writer, header);
    if (canvas.palette) out.insert(out.end(), canvas.palette->begin(), canvas.palette->end());
    if (canvas.font) out.insert(out.end(), canvas.font->glyphs.begin(), canvas.font->glyphs.end());
    for (int row = 0; row < canvas.height; ++row) {
        const std::size_t start = static_cast<std::size_t>(row) * canvas.width;
        const std::size_t end = start + canvas.width;
        if (options.compress) {
            compress_row(canvas.cells, start, end, out);
        } else {
            for (std::size_t i = start; i < end; ++i) {
                out.push_back(cell_char(canvas.cells[i]));
                out.push_back(cell_attr(canvas.cells[i]));
            }
        }
    }
    return out;
}

}  // namespace art
