// Where each row of an article starts, learnt as the article is read.
//
// The index walks the article from the top, a budget of bytes at a time (the reader gives it
// some whenever it waits with nothing to do, and more when the user asks for a row it has not
// reached), and keeps the start of every `spacing`-th row. Any row it has passed is found again
// from the nearest kept start. The kept starts are capped: when there would be more, every
// other one is dropped and the spacing doubles, so memory stays bounded for any file size.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "document.h"

namespace zineread {

constexpr std::size_t max_row_marks = 1 << 16;
constexpr std::uint64_t first_mark_spacing = 32;

class RowIndex {
public:
    explicit RowIndex(Document& document) : document_(document) { marks_.push_back({}); }

    // Every row is known: `rows()` and `lines()` are the article's totals.
    bool complete() const { return complete_; }
    std::uint64_t rows() const { return frontier_row_; }  // rows known so far
    std::uint64_t lines() const { return lines_; }        // lines known so far
    std::uint64_t frontier_offset() const { return frontier_.offset; }

    // Walks on by about `budget` bytes of the article (at least one row).
    void extend(std::uint64_t budget);
    // Walks on until `row` is known or the article ends; false when it has fewer rows.
    bool reach(std::uint64_t row);

    // The start of a known row (row < rows()).
    RowStart start_of(std::uint64_t row);

    // Reads rows one after another from a known row, teaching the index those past its end.
    class Walker {
    public:
        // `row` at most rows(): a known row, or the first unknown one.
        Walker(RowIndex& index, std::uint64_t row)
            : index_(&index), row_(row), at_(index.start_of(row)) {}
        // The next row, or nothing at the end of the article.
        std::optional<Row> next(bool cells = true);
        std::uint64_t row() const { return row_; }  // the number of the row `next` reads
        const RowStart& start() const { return at_; }

    private:
        RowIndex* index_;
        std::uint64_t row_;
        RowStart at_;
    };

    std::size_t marks_kept() const { return marks_.size(); }

private:
    void learn(const Row& row);  // the row at the frontier was read

    Document& document_;
    std::vector<RowStart> marks_;  // marks_[i] starts row i * spacing_
    std::uint64_t spacing_ = first_mark_spacing;
    RowStart frontier_{};  // where the first unknown row starts
    std::uint64_t frontier_row_ = 0;
    std::uint64_t lines_ = 0;
    bool complete_ = false;
    // The last row found by start_of, so reading on from it needs no walk.
    std::uint64_t recent_row_ = 0;
    RowStart recent_{};
};

}  // namespace zineread
