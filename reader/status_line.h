// The status line on row 24: what is being read (the SAUCE title, else the file name, and the
// author when known), where (`line N of M` and how much of the article is above the bottom of
// the page), and the keys, each of which a click also works.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "document.h"
#include "reader_keys.h"

namespace zineread {

constexpr int status_row = 24;

struct StatusColours {
    std::uint8_t text, keys, message;
};
constexpr StatusColours colour_status{0x70, 0x71, 0x74};
constexpr StatusColours mono_status{0x70, 0x70, 0x70};

struct StatusLine {
    std::array<pc::Cell, pc::screen_columns> cells{};
};

// What a click on that column of the status line does: the keys stand in the same columns
// whatever else the line shows.
std::optional<Action> status_key_at(int column);

struct Position {
    std::uint64_t line = 0;    // of the top row, from 1; 0 for an empty article
    std::uint64_t lines = 0;   // known so far
    bool all_counted = false;  // false: the article goes on past what is counted
    int percent = 0;
};

// "line 3 of 120  15%", "line 3 of 4000+  1%" while counting, "empty" for an empty article.
std::string position_text(const Position& position);

// The line with a message (a search's outcome) in place of the title, when there is one.
StatusLine lay_out_status(std::string_view title, std::string_view author, const Position& position,
                          std::string_view message, const StatusColours& colours);

// The search prompt in place of the status line: "Find: " and the text typed so far.
StatusLine lay_out_prompt(std::string_view typed, const StatusColours& colours);
constexpr int prompt_text_column = 6;

}  // namespace zineread
