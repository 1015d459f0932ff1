// The art library's common model: a picture of text-mode cells, and errors as values.
//
// The art library reads and writes the art scene's text-mode formats. Every reader is a pure
// function from bytes to a Canvas, every writer a pure function from a Canvas to bytes; nothing
// here touches a file, a screen or the clock, and nothing throws.
//
//   art/canvas.h  Canvas, Cell, Diagnostic, Result   (this file)
//   art/sauce.h   the SAUCE record at the end of a file: split_sauce, encode_sauce
//   art/ansi.h    ANSI art and plain code page 437 text: parse_ansi, encode_ansi
//   art/bin.h     raw cells, two bytes each: parse_bin, encode_bin
//   art/xbin.h    XBin with its palette, font and compressed form: parse_xbin, encode_xbin
//   art/art.h     one entry for all: format_from_name, read_art (SAUCE included), write_art
//
// A program usually needs only art/art.h:
//
//   auto read = art::read_art(art::Format::ansi, bytes, {});
//   if (!read.ok()) { print(read.error().describe()); return; }
//   const art::Canvas& canvas = read.value().canvas;   // canvas.at(column, row) is a Cell
//   bytes = art::write_art(art::Format::bin, canvas, read.value().sauce, {});
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace art {

using Byte = std::uint8_t;
using Bytes = std::vector<Byte>;

// One cell: code page 437 character in the low byte, attribute in the high byte (foreground in
// bits 0-3, background in bits 4-6, bit 7 blink, or bright background when the picture is iCE).
// The same word as a cell of the PC's text video memory.
using Cell = std::uint16_t;
constexpr Cell make_cell(Byte ch, Byte attr) { return static_cast<Cell>(ch | (attr << 8)); }
constexpr Byte cell_char(Cell c) { return static_cast<Byte>(c & 0xFF); }
constexpr Byte cell_attr(Cell c) { return static_cast<Byte>(c >> 8); }
// Ctrl-Z: the end of a file read as text, and the byte before a SAUCE record.
constexpr Byte end_of_file = 0x1A;

// What a cell holds before anything is drawn in it: a blank, light grey on black.
constexpr Cell blank_cell = make_cell(' ', 0x07);

// Limits every reader keeps, whatever a file says, so no input takes unbounded memory or time.
constexpr int max_width = 4096;
constexpr int max_rows = 4000;
constexpr std::size_t max_cells = std::size_t{1} << 22;  // 4 Mi cells, 8 MiB
// The rows a picture of this width may have within max_rows and max_cells.
constexpr int row_limit(int width) {
    const std::size_t by_cells = max_cells / static_cast<std::size_t>(width < 1 ? 1 : width);
    return by_cells < static_cast<std::size_t>(max_rows) ? static_cast<int>(by_cells) : max_rows;
}

// 16 colours as red, green, blue in the VGA's 6-bit steps (0-63), colour 0 first.
using Palette = std::array<Byte, 48>;
// A text-mode font: `height` bytes a glyph (one bit a pixel, 8 pixels wide), 256 or 512 glyphs.
struct Font {
    int height = 16;
    Bytes glyphs;
    int glyph_count() const { return height > 0 ? static_cast<int>(glyphs.size()) / height : 0; }
    bool operator==(const Font&) const = default;
};

struct Canvas {
    int width = 80;
    int height = 0;
    std::vector<Cell> cells;  // row by row from the top-left cell, width * height of them
    bool ice = false;         // attribute bit 7 is a bright background, not blink
    std::optional<Palette> palette;
    std::optional<Font> font;

    Canvas() = default;
    Canvas(int w, int h, Cell fill = blank_cell)
        : width(w),
          height(h),
          cells(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), fill) {}
    Cell at(int column, int row) const {
        return cells[static_cast<std::size_t>(row) * static_cast<std::size_t>(width) + column];
    }
    Cell& at(int column, int row) {
        return cells[static_cast<std::size_t>(row) * static_cast<std::size_t>(width) + column];
    }
    bool operator==(const Canvas&) const = default;
};

// What went wrong, or what a reader had to change, and where in its input.
enum class Problem {
    // errors: the input cannot be read as this format
    cut_header,      // the file ends inside its header
    bad_signature,   // the header's identifying bytes are wrong
    bad_size,        // width or height is zero, or out of the limits
    cut_palette,     // the file ends inside the palette
    cut_font,        // the file ends inside the font
    cut_image,       // the file ends before the picture's cells
    run_past_image,  // a compressed run holds more cells than the picture has left
    no_cells,        // the file holds no cell at all
    // warnings: the input was read, with this change
    rows_cut,             // the picture was cut at the row limit
    odd_byte,             // a cell's second byte is missing; the byte was left out
    comments_missing,     // SAUCE counts comment lines the file does not hold
    sequence_too_long,    // an escape sequence ran past its length limit and was dropped
    unwritable_character  // a character the format cannot hold was written as a lookalike
};

struct Diagnostic {
    Problem problem;
    std::size_t offset = 0;  // byte of the input (or cell of the canvas, for a writer) it concerns
    std::size_t count = 1;   // how many times it happened, for warnings gathered into one
    std::string describe() const;
    bool operator==(const Diagnostic&) const = default;
};

// A reader's answer: the value and its warnings, or an error.
template <class T>
class Result {
public:
    Result(T value) : state_(std::move(value)) {}
    Result(Diagnostic error) : state_(error) {}
    bool ok() const { return std::holds_alternative<T>(state_); }
    const T& value() const { return std::get<T>(state_); }
    T& value() { return std::get<T>(state_); }
    const Diagnostic& error() const { return std::get<Diagnostic>(state_); }

private:
    std::variant<T, Diagnostic> state_;
};

// A canvas as a reader made it, with the warnings it gathered.
struct Parsed {
    Canvas canvas;
    std::vector<Diagnostic> warnings;
};

// Adds a warning, or counts it once more when the last warning was the same problem.
void warn(std::vector<Diagnostic>& warnings, Problem problem, std::size_t offset);

}  // namespace art
