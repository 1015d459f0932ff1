/*
 * Runs the reader: a loop takes keys first, then the mouse, and uses idle rounds to count more
 * rows. Keys and clicks become actions that move `top_` or start a search, after which `draw`
 * reads the page through the row index and writes it to video memory. `draw` also records where
 * the page starts and ends, and the status line is worked out from those values, so a page must be
 * drawn before its position is shown. Long jobs go through `busy`, which works in slices so that
 * Esc can stop them.
 */
#include "zineread.h"

#include <algorithm>
#include <utility>

namespace zineread {
namespace {

constexpr std::uint8_t match_attr = 0x1E;       // bright yellow on blue
constexpr std::uint8_t mono_match_attr = 0x70;  // reverse

// Rows lie one after another in video memory, so the address of a row's first cell serves as the
// target for copying a whole row.
pc::Cell& cell(pc::PC& pc, int column, int row) {
    return pc.video()[static_cast<std::size_t>(row * pc::screen_columns + column)];
}

}  // namespace

// The index keeps a reference to the document owned by `article_`, so `article_` has to be
// initialised before `index_` and must not be replaced while the index is in use.
Zineread::Zineread(pc::PC& pc, Article article)
    : pc_(pc), article_(std::move(article)), index_(*article_.document) {}

int Zineread::run() {
    try {
        start_up();
        draw();
        show_now();
        // While rows are still counted the polls do not sleep: the PC only shows the screen
        // at each round of them, and the count goes on at full speed.
        std::optional<pc::WaitPlan> counting;
        if (counting_in_background()) {
            counting.emplace(pc_);
            counting->ticks_after(pc_.tick_count(), 0);
        }
        while (!quit_) {
            // Dropping the plan ends the polling without sleep once there is nothing more to count
            // in the background.
            if (counting && !counting_in_background()) counting.reset();
            if (const auto key = next_key()) {
                if (const auto action = action_of(*key)) quit_ = !act(*action);
                continue;
            }
            poll_mouse();
            if (clicked_) {
                // The click is cleared before it is acted on, so it works only once.
                const Action a = *std::exchange(clicked_, std::nullopt);
                quit_ = !act(a);
                continue;
            }
            // Reached only when no key or click came in, so input waits for at most one slice.
            // Redrawing the status line shows the growing count.
            if (counting_in_background()) {
                index_.extend(count_slice_bytes);
                draw_status();
            }
        }
        leave();
        return 0;
    } catch (const pc::ProgramExit& e) {
        // The screen and cursor are put back on this way out too, and the exit's own status is
        // passed on.
        leave();
        return e.status;
    }
}

void Zineread::start_up() {
    mono_ = (pc_.equipment_word() & 0x30) == pc::equipment_mono;
    colours_ = mono_ ? mono_status : colour_status;
    pc_.set_video_mode(mono_ ? 7 : 3);
    // A picture drawn with iCE colours means bit 7 as a bright background, not blink.
    pc_.set_blink(!article_.document->ice_colours());
    pc_.set_cursor_type(0x20, 0);  // hidden
    // The reset returns 0xFFFF when a mouse driver answers; the pointer is shown only then.
    if (pc_.mouse_vector_set() && pc_.mouse_reset() == 0xFFFF) pc_.mouse_show();
    // Makes row 24 known, one past the first page, so an article that fits on the page is already
    // fully counted at the first draw.
    index_.reach(page_rows);
}

void Zineread::leave() {
    if (pc_.mouse_vector_set()) pc_.mouse_hide();
    pc_.set_video_mode(mono_ ? 7 : 3);
    pc_.set_cursor_type(6, 7);
    pc_.set_cursor_position(0, 0);
}

std::optional<pc::Key> Zineread::next_key() {
    // Keys that came in during a long job were typed earlier, so they go before anything still
    // waiting in the PC.
    if (!keys_held_.empty()) {
        const pc::Key k = keys_held_.front();
        keys_held_.pop_front();
        return k;
    }
    if (!pc_.key_waiting()) return std::nullopt;
    const std::uint8_t b = pc_.read_key();
    // A zero byte announces an extended key, whose code is the next byte; both must be read
    // together.
    return b == 0 ? pc::extended(pc_.read_key()) : pc::Key{b};
}

void Zineread::poll_mouse() {
    if (!pc_.mouse_vector_set()) return;
    const pc::MouseReading m = pc_.mouse_read();
    if (m.wheel != 0) {
        message_.clear();
        // The wheel acts at once, while a click is only noted in `clicked_` for the caller to act
        // on or drop.
        scroll_by(static_cast<std::int64_t>(m.wheel) * wheel_rows);
        draw();
    }
    // Only the change from up to down counts, so holding the button gives one click.
    const bool pressed = (m.buttons & 1) && !(buttons_ & 1);
    buttons_ = m.buttons;
    // Mouse positions are in pixels, 8 to a cell: y from 192 to 199 is row 24.
    if (!pressed || m.y / 8 != status_row) return;
    if (const auto action = status_key_at(m.x / 8)) clicked_ = action;
}

// Background counting stops at a fixed offset even when the article goes on; rows beyond it are
// learnt when scrolling, searching or going to the end needs them.
bool Zineread::counting_in_background() const {
    return !index_.complete() && index_.frontier_offset() < background_count_bytes;
}

void Zineread::show_now() {
    // A round of polls that find nothing is where the PC shows the screen.
    for (int i = 0; i < pc::empty_polls_before_wait; ++i)
        if (pc_.key_waiting()) return;
}

// Repeats `step` until it returns true, or returns false when Esc is pressed. Work done by earlier
// steps is kept.
template <class Step>
bool Zineread::busy(std::string_view what, Step step) {
    std::string shown = std::string(what) + " (Esc stops)";
    pc::WaitPlan no_sleep(pc_);
    no_sleep.ticks_after(pc_.tick_count(), 0);
    for (;;) {
        // The first step runs before the message is shown, so a job that ends in one slice does
        // not flash it.
        if (step()) return true;
        message_ = shown;
        draw_status();
        while (pc_.key_waiting()) {
            const std::uint8_t b = pc_.read_key();
            const pc::Key k = b == 0 ? pc::extended(pc_.read_key()) : pc::Key{b};
            if (k == pc::key::esc) {
                message_.clear();
                return false;
            }
            // Other keys are kept in order for `next_key`, so typing ahead during a long job is
            // not lost.
            keys_held_.push_back(k);
        }
    }
}

bool Zineread::act(Action action) {
    // Cleared before the action, so a message the action sets is still there for the `draw` that
    // follows.
    message_.clear();
    switch (action) {
        case Action::line_up:
            scroll_by(-1);
            break;
        case Action::line_down:
            scroll_by(1);
            break;
        case Action::page_up:
            scroll_by(-page_rows);
            break;
        case Action::page_down:
            scroll_by(page_rows);
            break;
        case Action::top:
            scroll_to(0);
            break;
        case Action::bottom:
            go_to_end();
            break;
        case Action::search:
            ask_and_search();
            break;
        case Action::search_next:
            search_next();
            break;
        case Action::back:
            return false;
    }
    draw();
    return true;
}

void Zineread::scroll_by(std::int64_t rows) {
    if (rows < 0) {
        const auto up = static_cast<std::uint64_t>(-rows);
        // Rows are unsigned, so going up stops at 0 by comparison: from row 10, a page up of 24
        // gives 0.
        scroll_to(top_ > up ? top_ - up : 0);
    } else {
        scroll_to(top_ + static_cast<std::uint64_t>(rows));
    }
}

void Zineread::scroll_to(std::uint64_t row) {
    // Knows the rows down to the bottom of the page asked for, so the last page stays full.
    index_.reach(row + page_rows);
    if (index_.complete()) {
        // With 100 rows the last top is 76, so asking for row 90 shows rows 76 to 99. An article
        // shorter than a page stays at 0. Without a complete count, the rows asked for are known
        // to exist.
        const std::uint64_t last_top = index_.rows() > page_rows ? index_.rows() - page_rows : 0;
        row = std::min(row, last_top);
    }
    top_ = row;
}

void Zineread::go_to_end() {
    const bool counted = busy("Counting lines", [&] {
        index_.extend(count_slice_bytes);
        return index_.complete();
    });
    // One past the last row is asked for on purpose: `scroll_to` brings it back to the last full
    // page. When stopped, the page stays where it was.
    if (counted) scroll_to(index_.rows());
}

void Zineread::ask_and_search() {
    std::string typed;
    pc_.set_cursor_type(6, 7);
    for (;;) {
        const StatusLine line = lay_out_prompt(typed, colours_);
        std::copy(line.cells.begin(), line.cells.end(), &cell(pc_, 0, status_row));
        pc_.set_cursor_position(prompt_text_column + static_cast<int>(typed.size()), status_row);
        std::optional<pc::Key> key;
        while (!(key = next_key())) poll_mouse();
        // Clicks made while the prompt is open are dropped, so they do not set off an action after
        // it closes.
        clicked_.reset();
        if (*key == pc::key::esc) break;
        if (*key == pc::key::enter) {
            // Enter on an empty prompt repeats the last text, if there is one. Esc leaves
            // `pattern_` as it was.
            if (!typed.empty()) pattern_ = typed;
            if (!pattern_.empty()) {
                pc_.set_cursor_type(0x20, 0);
                // With no earlier match to start after, a match in the very first cell of the page
                // counts.
                run_search(Search(index_, pattern_, top_, std::nullopt));
            }
            break;
        }
        if (*key == pc::key::backspace) {
            // Extended keys and control codes are ignored. The length limit keeps a match within
            // two rows, which the search and the highlighting both rely on.
            if (!typed.empty()) typed.pop_back();
        } else if (!pc::is_extended(*key) && *key >= 0x20 && typed.size() < max_search_length) {
            typed += static_cast<char>(*key);
        }
    }
    pc_.set_cursor_type(0x20, 0);
}

void Zineread::search_next() {
    if (pattern_.empty()) {
        ask_and_search();
        return;
    }
    // From the match on the page, else from the top of the page.
    const bool match_shown = match_ && match_->row >= top_ && match_->row < top_ + page_rows;
    run_search(Search(index_, pattern_, top_, match_shown ? match_ : std::nullopt));
}

void Zineread::run_search(Search search) {
    Search::Outcome outcome = Search::Outcome::going;
    const bool finished = busy("Searching", [&] {
        outcome = search.step(search_slice_rows);
        return outcome != Search::Outcome::going;
    });
    // Stopping leaves the previous match in place, so it stays highlighted.
    if (!finished) {
        message_ = "Search stopped";
        return;
    }
    if (outcome == Search::Outcome::not_found) {
        match_.reset();
        message_ = "Not found: " + pattern_;
        return;
    }
    match_ = search.match();
    message_ = search.wrapped() ? "Search wrapped" : "";
    const bool spans = match_->first_row < match_->length;
    // The page moves only if part of the match is off it. With the top at 0, a match on row 23
    // stays put, but one that runs on into row 24 brings row 23 to the top.
    if (match_->row < top_ || match_->row + (spans ? 1 : 0) >= top_ + page_rows)
        scroll_to(match_->row);
}

Position Zineread::position() const {
    Position p;
    p.all_counted = index_.complete();
    p.lines = index_.lines();
    if (index_.rows() == 0) return p;
    p.line = top_start_.line + 1;
    const std::uint64_t size = article_.document->content_size();
    if (page_reaches_end_ || size == 0) {
        p.percent = 100;
    } else {
        // Floating point avoids overflow in the multiplication. The cap keeps 100 for a page that
        // really reaches the end; 600 of 4000 gives 15.
        p.percent = static_cast<int>(std::min<std::uint64_t>(
            99, static_cast<std::uint64_t>(static_cast<double>(after_page_) * 100.0 /
                                           static_cast<double>(size))));
    }
    return p;
}

void Zineread::draw() {
    const std::uint8_t highlight = mono_ ? mono_match_attr : match_attr;
    // A walker may start at the first unknown row at the latest, hence the limit. Rows it reads
    // beyond the known ones are added to the index.
    RowIndex::Walker walker(index_, std::min(top_, index_.rows()));
    top_start_ = walker.start();
    page_reaches_end_ = false;
    for (int r = 0; r < page_rows; ++r) {
        const std::uint64_t row_number = walker.row();
        const auto row = walker.next();
        if (!row) {
            page_reaches_end_ = true;
            for (int c = 0; c < page_columns; ++c) cell(pc_, c, r) = empty_cell;
            continue;
        }
        std::copy(row->cells.begin(), row->cells.end(), &cell(pc_, 0, r));
        if (!match_) continue;
        int first = 0, end = 0;
        // A match of 6 cells at column 77 has 3 in its first row: columns 77 to 79 are lit here,
        // and columns 0 to 2 in the next row.
        if (row_number == match_->row) {
            first = match_->column;
            end = match_->column + match_->first_row;
        } else if (row_number == match_->row + 1 && match_->first_row < match_->length) {
            end = match_->length - match_->first_row;
        }
        for (int c = first; c < std::min(end, page_columns); ++c) {
            pc::Cell& x = cell(pc_, c, r);
            // Only the attribute changes; the character underneath is kept.
            x = pc::make_cell(pc::cell_char(x), highlight);
        }
    }
    // When the article's last row is also the page's last, the loop meets no missing row, so the
    // end is recognised from the row count.
    if (!page_reaches_end_ && index_.complete() && walker.row() >= index_.rows())
        page_reaches_end_ = true;
    after_page_ = walker.start().offset;
    draw_status();
}

// Uses the page values of the last `draw`, so the line can be refreshed during counting or
// searching without reading the page again.
void Zineread::draw_status() {
    const StatusLine line =
        lay_out_status(article_.title, article_.author, position(), message_, colours_);
    std::copy(line.cells.begin(), line.cells.end(), &cell(pc_, 0, status_row));
}

}  // namespace zineread
