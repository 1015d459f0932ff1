// zineread: the article reader a magazine ships beside its menu. It shows one article (text in
// code page 437 or UTF-8, ANSI art, BIN or XBin) on rows 0-23 with a status line on row 24,
// and scrolls, searches and goes back with the keys and the mouse.
//
// The article is opened before the program takes the screen (see article.h), so a file that
// cannot be read is reported on the terminal as it was. Large files are read as they are shown,
// and their rows are counted a slice at a time while the reader waits for the user (up to a
// limit; past it, when the user asks for rows further on).
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>

#include "article.h"
#include "row_index.h"
#include "search.h"
#include "status_line.h"

namespace zineread {

// Bytes of the article the row count walks on by between two looks at the keyboard and mouse.
constexpr std::uint64_t count_slice_bytes = 1024 * 1024;
// How far rows are counted while the reader waits for the user; past it they are counted only
// when asked for (End, a search, paging on), so a huge file costs no processor time while read.
constexpr std::uint64_t background_count_bytes = std::uint64_t{1} << 30;
// Rows a search reads between two looks at the keyboard.
constexpr std::uint64_t search_slice_rows = 20000;

class Zineread {
public:
    Zineread(pc::PC& pc, Article article);
    // Shows the article until the user goes back; the exit status.
    int run();

private:
    void start_up();
    void show_now();
    bool counting_in_background() const;
    void leave();
    void draw();
    void draw_status();
    void draw_prompt();
    // Scrolling: the top row, kept where a full page fits (or at 0).
    void scroll_to(std::uint64_t row);
    void scroll_by(std::int64_t rows);
    bool act(Action action);  // false: go back
    void go_to_end();
    void ask_and_search();
    void search_next();
    void run_search(Search search);
    std::optional<pc::Key> next_key();
    // Runs `step` until it says it is done; between steps Esc stops it (false), other keys wait.
    template <class Step>
    bool busy(std::string_view what, Step step);
    void poll_mouse();
    Position position() const;

    pc::PC& pc_;
    Article article_;
    RowIndex index_;
    bool mono_ = false;
    StatusColours colours_ = colour_status;

    std::uint64_t top_ = 0;
    RowStart top_start_{};
    std::uint64_t after_page_ = 0;  // offset where the row after the page starts
    bool page_reaches_end_ = false;

    std::string pattern_;
    std::optional<Match> match_;
    std::string message_;

    std::deque<pc::Key> keys_held_;  // typed while the reader was busy
    std::uint16_t buttons_ = 0;
    bool quit_ = false;
    std::optional<Action> clicked_;
};

}  // namespace zineread
