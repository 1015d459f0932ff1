#include "search.h"

#include <array>

namespace zineread {
namespace {

constexpr std::array<std::uint8_t, 256> lower_case_table() {
    std::array<std::uint8_t, 256> t{};
    for (int i = 0; i < 256; ++i) t[i] = static_cast<std::uint8_t>(i);
    for (int c = 'A'; c <= 'Z'; ++c) t[c] = static_cast<std::uint8_t>(c + 32);
    // The code page's capitals and their small letters: Ç ü/Ü é/É ä/Ä å/Å æ/Æ ö/Ö ñ/Ñ.
    constexpr std::uint8_t pairs[][2] = {{0x80, 0x87}, {0x9A, 0x81}, {0x90, 0x82}, {0x8E, 0x84},
                                         {0x8F, 0x86}, {0x92, 0x91}, {0x99, 0x94}, {0xA5, 0xA4}};
    for (const auto& p : pairs) t[p[0]] = p[1];
    return t;
}
constexpr auto lower_case = lower_case_table();

}  // namespace

std::uint8_t fold_case(std::uint8_t ch) { return lower_case[ch]; }

Search::Search(RowIndex& index, std::string pattern, std::uint64_t from_row,
               std::optional<Match> after)
    : index_(index),
      origin_row_(after ? after->row : from_row),
      origin_column_(after ? after->column : 0),
      strictly_after_(after.has_value()),
      walker_(index, after ? after->row : from_row) {
    for (char& c : pattern) c = static_cast<char>(fold_case(static_cast<std::uint8_t>(c)));
    pattern_ = std::move(pattern);
}

bool Search::before_origin(std::uint64_t row, int column) const {
    if (row != origin_row_) return row < origin_row_;
    return strictly_after_ ? column <= origin_column_ : column < origin_column_;
}

Search::Outcome Search::step(std::uint64_t rows) {
    if (pattern_.empty()) return Outcome::not_found;
    std::string text;
    for (std::uint64_t n = 0; n < rows; ++n) {
        const std::uint64_t row_number = walker_.row();
        // The pass from the top ends past the origin's row, and the row after it, where a match
        // that begins before the origin may end.
        if (wrapped_ && row_number > origin_row_ + 1) return Outcome::not_found;
        const auto row = walker_.next();
        if (!row) {
            if (wrapped_ || (origin_row_ == 0 && !strictly_after_)) return Outcome::not_found;
            wrapped_ = true;
            walker_ = RowIndex::Walker(index_, 0);
            carry_.clear();
            continue;
        }
        text = carry_;
        for (int c = 0; c < row->used; ++c)
            text += static_cast<char>(
                fold_case(pc::cell_char(row->cells[static_cast<std::size_t>(c)])));
        for (std::size_t at = text.find(pattern_); at != std::string::npos;
             at = text.find(pattern_, at + 1)) {
            Match m;
            m.length = static_cast<int>(pattern_.size());
            if (at < carry_.size()) {
                m.row = carry_row_;
                m.column = carry_column_ + static_cast<int>(at);
                m.first_row = carry_row_used_ - m.column;
            } else {
                m.row = row_number;
                m.column = static_cast<int>(at - carry_.size());
                m.first_row = m.length;
            }
            // The first pass takes what lies after the origin; the pass from the top what lies
            // before it (for a search from a match, that match too: the only one is found again).
            if (before_origin(m.row, m.column) == wrapped_) {
                match_ = m;
                return Outcome::found;
            }
        }
        carry_.clear();
        if (!row->ends_line) {
            const std::size_t keep = std::min<std::size_t>(pattern_.size() - 1, row->used);
            carry_ = text.substr(text.size() - keep);
            carry_row_ = row_number;
            carry_column_ = row->used - static_cast<int>(keep);
            carry_row_used_ = row->used;
        }
    }
    return Outcome::going;
}

}  // namespace zineread
