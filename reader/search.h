// Finding text in an article: forward from a place, on past the end to the top again, in either
// case (the letters of code page 437 with and without accents: "É" finds "é"). A match may run
// from one row into the next where its line wraps.
//
// A search goes a slice at a time, so the reader can look at the keyboard between slices and the
// user can stop a search through a file of any size.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "row_index.h"

namespace zineread {

// The longest text the search prompt takes; shorter than any row a line fills before it wraps,
// so a match spans at most two rows.
constexpr std::size_t max_search_length = 60;

// The letter in lower case, in code page 437; any other byte is itself.
std::uint8_t fold_case(std::uint8_t ch);

struct Match {
    std::uint64_t row = 0;
    int column = 0;
    int length = 0;     // cells
    int first_row = 0;  // of them in `row`; the rest begin the next row
    bool operator==(const Match&) const = default;
};

class Search {
public:
    enum class Outcome { going, found, not_found };

    // From the cell after `after` (a previous match), or from row `from_row`, column 0.
    Search(RowIndex& index, std::string pattern, std::uint64_t from_row,
           std::optional<Match> after);

    // Reads up to `rows` more rows.
    Outcome step(std::uint64_t rows);
    const Match& match() const { return match_; }
    bool wrapped() const { return wrapped_; }  // went on from the top to find it

private:
    bool before_origin(std::uint64_t row, int column) const;

    RowIndex& index_;
    std::string pattern_;  // folded
    std::uint64_t origin_row_;
    int origin_column_;  // matches must start after this cell on the first pass
    bool strictly_after_;
    RowIndex::Walker walker_;
    bool wrapped_ = false;
    // The end of the previous row of the same line: its cells and where they stand.
    std::string carry_;
    std::uint64_t carry_row_ = 0;
    int carry_column_ = 0;
    int carry_row_used_ = 0;
    Match match_;
};

}  // namespace zineread
