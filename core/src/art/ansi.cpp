/*
 * Turns ANSI art or plain text into a canvas by replaying the bytes on a small console, and writes
 * a canvas back as such bytes. parse_ansi gives characters, line ends and tabs straight to the
 * Console; what follows ESC [ goes to read_sequence, which gathers the parameters and calls
 * Console::sequence. The Console holds cursor, colours and canvas, and finish moves the canvas
 * out, so it comes last. encode_ansi works the other way and tracks the attribute the console
 * would have, so that a colour sequence is written just where the attribute changes.
 */
#include "art/ansi.h"

#include <algorithm>
#include <array>
#include <string>

namespace art {
namespace {

constexpr Byte esc = 0x1B;
// ANSI colour n is PC colour ansi_to_pc[n] (and the reverse: the table is its own inverse).
constexpr std::array<Byte, 8> ansi_to_pc = {0, 4, 2, 6, 1, 5, 3, 7};
constexpr int tab_width = 8;

// The console's state while a file is read.
class Console {
public:
    Console(int width) : width_(width), rows_allowed_(row_limit(width)) { canvas_.width = width; }

    // Writes at the cursor and wraps at once after the last column. After a line end row_ may
    // equal rows_allowed_, one past the last row; characters are then dropped with a warning until
    // a sequence moves the cursor back up.
    void put(Byte ch, std::size_t offset) {
        if (row_ >= rows_allowed_) {
            warn(warnings_, Problem::rows_cut, offset);
            return;
        }
        grow_to(row_ + 1);
        canvas_.at(column_, row_) = make_cell(ch, attribute());
        if (++column_ == width_) new_line();
    }
    void carriage_return() { column_ = 0; }
    // Also returns to column 0, so a bare LF acts as CR LF does. Stopping at rows_allowed_, not at
    // the last row, keeps surplus text from overwriting that row.
    void new_line() {
        column_ = 0;
        row_ = std::min(row_ + 1, rows_allowed_);
    }
    // Goes to the next multiple of 8 without writing: column 3 to 8, 8 to 16. At width 80, column
    // 75 would give 80 and is held at 79, so a tab does not wrap.
    void tab() { column_ = std::min(width_ - 1, (column_ / tab_width + 1) * tab_width); }

    void sequence(std::span<const int> params, bool private_mode, Byte final_byte) {
        // For the cursor moves a missing or zero parameter means 1; param keeps the zero, which J
        // and K need as a mode of its own.
        const int n = params.empty() || params[0] == 0 ? 1 : params[0];
        auto param = [&](std::size_t i) { return i < params.size() ? params[i] : 0; };
        if (private_mode) {
            if (param(0) == 33 && final_byte == 'h') canvas_.ice = true;
            if (param(0) == 33 && final_byte == 'l') canvas_.ice = false;
            return;
        }
        switch (final_byte) {
            case 'A':
                move_to(column_, row_ - n);
                break;
            case 'B':
                move_to(column_, row_ + n);
                break;
            case 'C':
                move_to(column_ + n, row_);
                break;
            case 'D':
                move_to(column_ - n, row_);
                break;
            case 'E':
                move_to(0, row_ + n);
                break;
            case 'F':
                move_to(0, row_ - n);
                break;
            case 'G':
                move_to(n - 1, row_);
                break;
            case 'H':
            case 'f': {
                // Positions count from 1, row first: 5;10 goes to row_ 4 and column_ 9.
                const int row = param(0) == 0 ? 1 : param(0);
                const int column = param(1) == 0 ? 1 : param(1);
                move_to(column - 1, row - 1);
                break;
            }
            case 's':
                saved_column_ = column_, saved_row_ = row_;
                break;
            case 'u':
                move_to(saved_column_, saved_row_);
                break;
            case 'J':
                clear_screen(param(0));
                break;
            case 'K':
                clear_line(param(0));
                break;
            case 'm':
                select_graphics(params);
                break;
            default:
                break;  // a sequence the console does not act on
        }
    }

    Parsed finish() { return Parsed{std::move(canvas_), std::move(warnings_)}; }
    std::vector<Diagnostic>& warnings() { return warnings_; }

private:
    // Foreground goes to bits 0-3, background to 4-6, blink or a bright background to bit 7.
    // Reverse swaps the colours but bold stays with the foreground: 7 on 0 becomes 0x70, or 0x78
    // when bold.
    Byte attribute() const {
        const Byte bold = bold_ ? 0x08 : 0;
        Byte fg = static_cast<Byte>(foreground_ | bold);
        Byte bg = background_;
        if (reverse_) fg = static_cast<Byte>(background_ | bold), bg = foreground_ & 0x07;
        return static_cast<Byte>((fg & 0x0F) | (bg & 0x07) << 4 |
                                 (blink_ || bright_background_ ? 0x80 : 0));
    }
    void move_to(int column, int row) {
        column_ = std::clamp(column, 0, width_ - 1);
        row_ = std::clamp(row, 0, rows_allowed_ - 1);
    }
    // Existing cells keep their index because the width is fixed. Cursor moves do not call this,
    // so the height follows the lowest row a character was put on.
    void grow_to(int rows) {
        if (rows <= canvas_.height) return;
        canvas_.cells.resize(static_cast<std::size_t>(rows) * width_, blank_cell);
        canvas_.height = rows;
    }
    // The cursor may stand below the rows grown so far; the range is then cut to nothing, and
    // clearing adds no rows.
    void clear_cells(std::size_t from, std::size_t to) {
        to = std::min(to, canvas_.cells.size());
        if (from < to)
            std::fill(canvas_.cells.begin() + from, canvas_.cells.begin() + to, blank_cell);
    }
    std::size_t index() const { return static_cast<std::size_t>(row_) * width_ + column_; }
    // Mode 0 clears from the cursor on, 1 up to and including the cursor's cell, 2 everything,
    // also moving the cursor to the top left. The height stays.
    void clear_screen(int mode) {
        if (mode == 0) clear_cells(index(), canvas_.cells.size());
        if (mode == 1) clear_cells(0, index() + 1);
        if (mode == 2) clear_cells(0, canvas_.cells.size()), column_ = 0, row_ = 0;
    }
    void clear_line(int mode) {
        const std::size_t start = static_cast<std::size_t>(row_) * width_;
        if (mode == 0) clear_cells(index(), start + width_);
        if (mode == 1) clear_cells(start, index() + 1);
        if (mode == 2) clear_cells(start, start + width_);
    }
    // Parameters apply from left to right, so 0;1;31 resets and then sets bold red. An empty list
    // counts as a single 0.
    void select_graphics(std::span<const int> params) {
        if (params.empty()) params = std::span<const int>(&zero_, 1);
        for (std::size_t i = 0; i < params.size(); ++i) {
            const int p = params[i];
            if (p == 0) {
                foreground_ = 7, background_ = 0;
                bold_ = blink_ = reverse_ = bright_background_ = false;
            } else if (p == 1) {
                bold_ = true;
            } else if (p == 5 || p == 6) {
                blink_ = true;
            } else if (p == 7) {
                reverse_ = true;
            } else if (p == 22) {
                bold_ = false;
            } else if (p == 25) {
                blink_ = false;
            } else if (p == 27) {
                reverse_ = false;
            } else if (p >= 30 && p <= 37) {
                foreground_ = ansi_to_pc[p - 30];
            } else if (p == 39) {
                foreground_ = 7;
            } else if (p >= 40 && p <= 47) {
                background_ = ansi_to_pc[p - 40], bright_background_ = false;
            } else if (p == 49) {
                background_ = 0, bright_background_ = false;
            } else if (p >= 90 && p <= 97) {
                // The bright bit lives in foreground_, apart from bold_, so 22 leaves it alone
                // while a later 30-37 removes it.
                foreground_ = static_cast<Byte>(ansi_to_pc[p - 90] | 0x08);
            } else if (p >= 100 && p <= 107) {
                background_ = ansi_to_pc[p - 100], bright_background_ = true;
            } else if (p == 38 || p == 48) {
                // 38;5;n and 38;2;r;g;b (and 48): colours outside the 16, skipped whole
                const int kind = i + 1 < params.size() ? params[i + 1] : 0;
                // Skips the colour's own parameters; the loop steps past 38 itself. In 38;5;196;1
                // the next one read is the 1, for bold. Unskipped, the 5 would switch on blink.
                i += kind == 5 ? 2 : kind == 2 ? 4 : 1;
            }
        }
    }

    int width_;
    int rows_allowed_;
    Canvas canvas_;
    std::vector<Diagnostic> warnings_;
    int column_ = 0, row_ = 0;
    int saved_column_ = 0, saved_row_ = 0;
    Byte foreground_ = 7, background_ = 0;
    bool bold_ = false, blink_ = false, reverse_ = false, bright_background_ = false;
    static constexpr int zero_ = 0;
};

// Reads the sequence that starts after ESC [ at `at`; returns the offset after it.
std::size_t read_sequence(std::span<const Byte> in, std::size_t at, Console& console,
                          std::size_t esc_offset) {
    std::array<int, max_parameters> params{};
    std::size_t count = 0;
    bool private_mode = false;
    for (std::size_t i = at; i < in.size(); ++i) {
        const Byte b = in[i];
        if (i - esc_offset >= max_sequence_bytes) {
            // Too long to be a real sequence: drop it, and the rest of it up to its final byte.
            warn(console.warnings(), Problem::sequence_too_long, esc_offset);
            while (i < in.size() && !(in[i] >= 0x40 && in[i] <= 0x7E)) ++i;
            return std::min(i + 1, in.size());
        }
        if (b >= '0' && b <= '9') {
            if (count == 0) count = 1;
            // Parameters beyond the array are counted but not stored. Capping after each digit
            // keeps a long number from growing without bound.
            if (count <= params.size()) {
                int& p = params[count - 1];
                p = std::min(max_parameter, p * 10 + (b - '0'));
            }
        } else if (b == ';') {
            // A leading semicolon stands for an empty first parameter: ;5 gives 0 and 5.
            if (count == 0) count = 1;
            ++count;
        } else if (b >= 0x3C && b <= 0x3F) {
            private_mode = private_mode || (i == at);
        } else if (b == ':' || (b >= 0x20 && b <= 0x2F)) {
            // sub-parameter separators and intermediates: kept out of the parameters
        } else if (b >= 0x40 && b <= 0x7E) {
            const std::size_t n = std::min(count, params.size());
            console.sequence(std::span<const int>(params.data(), n), private_mode, b);
            return i + 1;
        } else {
            // A byte that cannot be part of a sequence ends it unfinished; the byte is text.
            return i;
        }
    }
    return in.size();
}

// Replaces characters whose codes parse_ansi takes as controls; written raw they would move the
// cursor, end the file or start a sequence. ESC stays when sequences are off, because it is then
// read as a character.
constexpr Byte substitute(Byte ch, bool sequences) {
    switch (ch) {
        case 0x09:
            return 'o';  // ○
        case 0x0A:
            return 0x08;  // ◙ as ◘
        case 0x0D:
            return 0x0E;  // ♪ as ♫
        case 0x1A:
            return 0x10;  // → as ►
        case 0x1B:
            return sequences ? Byte{0x11} : ch;  // ← as ◄
        default:
            return ch;
    }
}

void append(Bytes& out, std::string_view text) { out.insert(out.end(), text.begin(), text.end()); }

// The SGR sequence that changes the console's attribute `from` to `to`.
std::string graphics_change(Byte from, Byte to) {
    // The two attributes must differ: equal ones would leave params empty, and ESC [ m is a reset.
    std::string params;
    auto add = [&](int p) {
        if (!params.empty()) params += ';';
        params += std::to_string(p);
    };
    // Losing bold or blink is done by a full reset, after which from is 0x07 so that the wiped
    // colours are sent again: 0x1E to 0x17 gives 0;44.
    if (((from & 0x08) && !(to & 0x08)) || ((from & 0x80) && !(to & 0x80))) {
        add(0);
        from = 0x07;
    }
    if ((to & 0x08) && !(from & 0x08)) add(1);
    if ((to & 0x80) && !(from & 0x80)) add(5);
    if ((to & 0x07) != (from & 0x07)) add(30 + ansi_to_pc[to & 0x07]);
    if ((to & 0x70) != (from & 0x70)) add(40 + ansi_to_pc[(to >> 4) & 0x07]);
    return "\x1b[" + params + "m";
}

}  // namespace

Parsed parse_ansi(std::span<const Byte> content, const AnsiReadOptions& options) {
    Console console(std::clamp(options.width, 1, max_width));
    for (std::size_t i = 0; i < content.size(); ++i) {
        const Byte b = content[i];
        if (b == end_of_file) break;
        if (b == '\r') {
            console.carriage_return();
        } else if (b == '\n') {
            console.new_line();
        } else if (b == '\t') {
            console.tab();
        } else if (b == esc && options.sequences) {
            if (i + 1 < content.size() && content[i + 1] == '[') {
                // The loop adds the one taken off here. A control byte that broke a sequence off
                // is thus handled by this loop as usual.
                i = read_sequence(content, i + 2, console, i) - 1;
            }
            // a lone ESC is dropped
        } else {
            console.put(b, i);
        }
    }
    return console.finish();
}

Encoded encode_ansi(const Canvas& canvas, const AnsiWriteOptions& options) {
    Encoded out;
    const bool seq = options.sequences;
    if (seq) append(out.bytes, "\x1b[0m");
    if (seq && canvas.ice) append(out.bytes, "\x1b[?33h");
    Byte current = 0x07;
    for (int row = 0; row < canvas.height; ++row) {
        const bool last_row = row == canvas.height - 1;
        int end = canvas.width;
        auto blank = [&](Cell c) {
            // With sequences the attribute must match too, since a coloured space is visible.
            // Without them the colour is lost anyway.
            return seq ? c == blank_cell : (cell_char(c) == ' ' || cell_char(c) == 0);
        };
        // The last row keeps its trailing blanks, so that a reader still reaches the picture's
        // full height.
        if (!last_row) {
            while (end > 0 && blank(canvas.at(end - 1, row))) --end;
        } else if (options.screen) {
            // Writing the bottom right cell would wrap the cursor onto a line below the picture.
            end = canvas.width - 1;
        }
        for (int column = 0; column < end; ++column) {
            const Cell cell = canvas.at(column, row);
            if (seq && cell_attr(cell) != current) {
                append(out.bytes, graphics_change(current, cell_attr(cell)));
                current = cell_attr(cell);
            }
            Byte ch = cell_char(cell);
            if (!seq && ch == 0) ch = ' ';
            const Byte written = substitute(ch, seq);
            if (written != ch) {
                warn(out.warnings, Problem::unwritable_character,
                     static_cast<std::size_t>(row) * canvas.width + column);
            }
            out.bytes.push_back(written);
        }
        // A row written to its full width has already wrapped, and a line end would add an empty
        // row: at width 80, 79 characters get CR LF, 80 do not.
        if (end < canvas.width && !last_row) append(out.bytes, "\r\n");
    }
    if (seq) append(out.bytes, "\x1b[0m");
    return out;
}

}  // namespace art
