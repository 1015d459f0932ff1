// What the reader shows: an article as a sequence of rows of 80 cells. A line of the article that
// is wider than the page goes on in the rows after it (it wraps); every row but the last of such
// a line is full.
//
// A row is found from where it starts (`RowStart`): an offset into the article and the number of
// the line it belongs to. Documents read rows one after another from any row start they handed
// out; the row index (row_index.h) remembers some of them so any row can be found again.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "pc/pc.h"

namespace zineread {

constexpr int page_columns = pc::screen_columns;
constexpr int page_rows = 24;  // rows 0-23; row 24 is the status line

struct RowStart {
    std::uint64_t offset = 0;  // into the article's content (bytes of text, cells of a picture)
    std::uint64_t line = 0;    // the line this row belongs to, from 0
    bool operator==(const RowStart&) const = default;
};

struct Row {
    std::array<pc::Cell, page_columns> cells;  // filled in only when asked for
    int used = 0;                              // columns the line fills in this row
    bool ends_line = true;                     // false: the line goes on in the next row
    RowStart next;                             // where the next row starts
};

// The cell of a row where the article holds nothing.
constexpr pc::Cell empty_cell = pc::make_cell(' ', 0x07);

class Document {
public:
    virtual ~Document() = default;
    // The row starting at `at`, or nothing when the article ends there. With `cells` false only
    // `used`, `ends_line` and `next` are filled in (enough to count rows).
    virtual std::optional<Row> row_at(const RowStart& at, bool cells = true) = 0;
    // Offsets run from 0 to this; the reader's percentage is the share shown so far.
    virtual std::uint64_t content_size() const = 0;
    // Attribute bit 7 is a bright background rather than blink.
    virtual bool ice_colours() const { return false; }
};

}  // namespace zineread
