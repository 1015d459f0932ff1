// ANSI art: code page 437 characters and the escape sequences of the DOS console driver; plain
// code page 437 text is the same without sequences.
//
// Reading is lenient, as a console is: nothing is an error. The rules are the console's:
// - A character written in the last column moves the cursor to the start of the next row at once,
//   so a full row needs no CR LF (one after it leaves an empty row).
// - CR goes to column 0, LF to the start of the next row, TAB to the next multiple of 8, Ctrl-Z
//   ends the file; every other byte, control codes included, is a glyph.
// - SGR: 0 reset, 1 bold = bright foreground, 5 (and 6) blink = attribute bit 7, 7 reverse,
//   22/25/27 end them, 30-37 and 40-47 in ANSI colour order (red is 1, the PC's 4), 39/49 the
//   defaults, 90-97 and 100-107 the bright colours; 38/48 colour forms are skipped whole.
// - Cursor: A B C D E F G H f move, clamped to the picture (the row to the row limit, so a
//   sequence asking for row 10^9 lands on the last row allowed); s saves and u restores it;
//   J clears the screen (2J also homes), K clears the line; ESC[?33h turns iCE colours on.
// Parameters are capped (max_parameter), and a sequence longer than max_sequence_bytes is dropped.
//
// Writing gives the reverse: SGR only where the attribute changes (bold for bright foregrounds,
// blink for bit 7, ESC[?33h first for an iCE picture), CR LF only after a row that is not full,
// with the row's trailing blank cells left out (never in the last row, so every row is there).
// The five bytes the console acts on (TAB, LF, CR, Ctrl-Z, ESC) cannot be written as glyphs; they
// are written as lookalikes, with a warning.
#pragma once

#include <span>

#include "art/canvas.h"

namespace art {

constexpr std::size_t max_sequence_bytes = 64;
constexpr int max_parameters = 16;
constexpr int max_parameter = 9999;

struct AnsiReadOptions {
    int width = 80;         // columns, 1..max_width
    bool sequences = true;  // false: plain text, ESC is a glyph
};
Parsed parse_ansi(std::span<const Byte> content, const AnsiReadOptions& options);

struct AnsiWriteOptions {
    bool sequences = true;  // false: plain text, characters only
    // A screen shot for a terminal of exactly canvas.height rows: the last cell of the last row
    // is left out, as writing it would scroll the terminal.
    bool screen = false;
};
struct Encoded {
    Bytes bytes;
    std::vector<Diagnostic> warnings;
};
Encoded encode_ansi(const Canvas& canvas, const AnsiWriteOptions& options);

}  // namespace art
