/*
 * Reads rows at the frontier to learn where they start, and finds known rows again by walking on
 * from a kept start. Both `extend` and a `Walker` that arrives at the frontier pass their rows to
 * `learn`, so the counts and marks grow in one place and in row order.
 */
#include "row_index.h"

namespace zineread {

void RowIndex::learn(const Row& row) {
    // Taken before the frontier moves: the row just read belongs to the old frontier's line, and a
    // wrapped line keeps its number, so it counts once.
    lines_ = frontier_.line + 1;
    frontier_ = row.next;
    ++frontier_row_;
    if (frontier_row_ % spacing_ != 0) return;
    if (marks_.size() == max_row_marks) {
        // With 65536 marks 32 rows apart, row 2097152 is due. Halving leaves 32768 marks 64 apart,
        // and that row becomes mark 32768, as 32768 * 64 requires.
        for (std::size_t i = 0; i < marks_.size() / 2; ++i) marks_[i] = marks_[2 * i];
        marks_.resize(marks_.size() / 2);
        spacing_ *= 2;
        if (frontier_row_ % spacing_ != 0) return;
    }
    marks_.push_back(frontier_);
}

void RowIndex::extend(std::uint64_t budget) {
    const std::uint64_t stop = frontier_.offset + budget;
    while (!complete_) {
        const auto row = document_.row_at(frontier_, false);
        if (!row) {
            complete_ = true;
            break;
        }
        learn(*row);
        if (frontier_.offset >= stop) break;
    }
}

bool RowIndex::reach(std::uint64_t row) {
    while (!complete_ && frontier_row_ <= row) extend(4096);
    return row < frontier_row_;
}

RowStart RowIndex::start_of(std::uint64_t row) {
    if (row >= frontier_row_) {
        // Only the frontier itself is asked for beyond the known rows (a walk that goes on).
        return frontier_;
    }
    std::uint64_t from_row = (row / spacing_) * spacing_;
    RowStart at = marks_[static_cast<std::size_t>(row / spacing_)];
    // The last row found helps only when it lies between the mark and the target: for row 100,
    // starting from 99 saves three of the four reads from mark 96.
    if (recent_row_ <= row && recent_row_ > from_row) {
        from_row = recent_row_;
        at = recent_;
    }
    for (; from_row < row; ++from_row) {
        const auto r = document_.row_at(at, false);
        if (!r) break;  // cannot happen for a known row
        at = r->next;
    }
    recent_row_ = row;
    recent_ = at;
    return at;
}

std::optional<Row> RowIndex::Walker::next(bool cells) {
    auto row = index_->document_.row_at(at_, cells);
    if (!row) {
        if (row_ == index_->frontier_row_) index_->complete_ = true;
        return std::nullopt;
    }
    if (row_ == index_->frontier_row_ && !index_->complete_) index_->learn(*row);
    at_ = row->next;
    ++row_;
    return row;
}

}  // namespace zineread
