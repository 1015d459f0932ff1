/*
 * Builds the bottom line of the screen as an array of cells, without touching the screen itself.
 * The key labels are laid out from the right edge by one table, which both the drawing and the
 * click lookup walk with the same widths. The position text is placed against the keys, and the
 * title or message gets whatever is left on the left side.
 */
#include "status_line.h"

#include <algorithm>

namespace zineread {
namespace {

// The label's length is also the width of its click area, so each byte must be one cell.
struct KeyLabel {
    std::string_view label;  // code page 437
    Action action;
};
constexpr KeyLabel key_labels[] = {
    {"\x18", Action::line_up},   {"\x19", Action::line_down}, {"PgUp", Action::page_up},
    {"PgDn", Action::page_down}, {"Home", Action::top},       {"End", Action::bottom},
    {"/Find", Action::search},   {"Esc", Action::back},
};

// Blanks the whole line on construction, so later writes need to cover only their own text. Text
// that runs past either edge is cut off instead of writing outside the array.
class LineWriter {
public:
    explicit LineWriter(StatusLine& line, std::uint8_t attr) : line_(line) {
        line_.cells.fill(pc::make_cell(' ', attr));
    }
    void put(int column, std::string_view text, std::uint8_t attr) {
        for (unsigned char ch : text) {
            if (column < 0 || column >= pc::screen_columns) return;
            line_.cells[static_cast<std::size_t>(column++)] = pc::make_cell(ch, attr);
        }
    }

private:
    StatusLine& line_;
};

// The keys stand at the right end, one blank between them.
constexpr int keys_start = [] {
    // The labels take 25 cells and their blanks 8, so on 80 columns the keys start at column 47
    // and the last column stays blank.
    int width = 0;
    for (const KeyLabel& k : key_labels) width += static_cast<int>(k.label.size()) + 1;
    return pc::screen_columns - width;
}();

}  // namespace

std::optional<Action> status_key_at(int column) {
    int first = keys_start;
    for (const KeyLabel& k : key_labels) {
        const int end = first + static_cast<int>(k.label.size());
        if (column >= first && column < end) return k.action;
        // Skips the blank between two labels, so a click on it does nothing.
        first = end + 1;
    }
    return std::nullopt;
}

std::string position_text(const Position& p) {
    // No lines yet is not the same as an empty article: while counting goes on the text stays in
    // the `line N of M+` form.
    if (p.lines == 0 && p.all_counted) return "empty";
    std::string text = "line " + std::to_string(p.line) + " of " + std::to_string(p.lines);
    if (!p.all_counted) text += '+';
    text += "  " + std::to_string(p.percent) + "%";
    return text;
}

StatusLine lay_out_status(std::string_view title, std::string_view author, const Position& position,
                          std::string_view message, const StatusColours& colours) {
    StatusLine line;
    LineWriter w(line, colours.text);

    int column = keys_start;
    for (const KeyLabel& k : key_labels) {
        w.put(column, k.label, colours.keys);
        column += static_cast<int>(k.label.size()) + 1;
    }

    // The position just left of them; then the title in what room is left.
    const std::string where = position_text(position);
    const int where_start = std::max(1, keys_start - 2 - static_cast<int>(where.size()));
    w.put(where_start, where, colours.text);

    std::string left;
    std::uint8_t left_attr = colours.text;
    if (!message.empty()) {
        left = message;
        left_attr = colours.message;
    } else {
        left = title;
        if (!author.empty()) left += std::string(" by ") + std::string(author);
    }
    const int room = where_start - 3;  // two blanks before the position
    if (static_cast<int>(left.size()) > room)
        left.resize(static_cast<std::size_t>(std::max(0, room)));
    w.put(1, left, left_attr);
    return line;
}

StatusLine lay_out_prompt(std::string_view typed, const StatusColours& colours) {
    StatusLine line;
    LineWriter w(line, colours.text);
    w.put(0, "Find:", colours.keys);
    w.put(prompt_text_column, typed, colours.text);
    // Takes columns 70 to 78. Typed text of the full 60 characters ends at column 65, so the two
    // do not meet.
    w.put(pc::screen_columns - 10, "Enter Esc", colours.keys);
    return line;
}

}  // namespace zineread
