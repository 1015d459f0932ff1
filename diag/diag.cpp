/*
 * Shows what the PC layer delivers: a fixed picture of glyphs and colours, and below it a
 * scrolling log of events. run sets the video mode, calls draw once and then polls keys, mouse and
 * clock in one loop until Esc comes twice in a row. Each event is turned into text by key_text or
 * mouse_text and passed to log, which scrolls its rows and writes through put. The counters kept
 * along the way make up the closing message.
 */
#include "diag.h"

#include <cstdio>
#include <cstdlib>

#include "pc/keys.h"

namespace diag {
namespace {

constexpr std::uint8_t title_attr = 0x1F;
constexpr std::uint8_t text_attr = 0x07;
constexpr std::uint8_t label_attr = 0x0E;
constexpr char hex_digits[] = "0123456789ABCDEF";

}  // namespace

std::string Diag::key_text(pc::Key key) {
    char buffer[16];
    // An extended key has no character of its own, so it is shown as the zero byte DOS returns
    // first, followed by its scan code.
    if (pc::is_extended(key))
        std::snprintf(buffer, sizeof buffer, "key 00 %02X", pc::scan_code(key));
    else
        std::snprintf(buffer, sizeof buffer, "key %02X", static_cast<unsigned>(key));
    return buffer;
}

std::string Diag::mouse_text(const pc::MouseReading& r) {
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "mouse %d %d %u", r.x, r.y,
                  static_cast<unsigned>(r.buttons));
    if (r.wheel == 0) return buffer;
    return buffer + std::string(" wheel ") + std::to_string(r.wheel);
}

// Text running past the right edge is cut, not wrapped. The row and the starting column are not
// checked and must lie on the screen.
void Diag::put(int column, int row, std::string_view text, std::uint8_t attr) {
    for (unsigned char ch : text) {
        if (column >= pc::screen_columns) break;
        pc_.video()[static_cast<std::size_t>(row * pc::screen_columns + column)] =
            pc::make_cell(ch, attr);
        ++column;
    }
}

void Diag::draw() {
    std::string title = " zinediag - keys, mouse, glyphs and colours. Esc twice or Ctrl-C ends.";
    // Filled up with spaces, the title's attribute colours the whole row.
    title.resize(pc::screen_columns, ' ');
    put(0, 0, title, title_attr);

    // The code page 437 table: row label, then sixteen characters two columns apart.
    put(0, 1, "   0 1 2 3 4 5 6 7 8 9 A B C D E F", label_attr);
    for (int r = 0; r < 16; ++r) {
        put(0, 2 + r, std::string{hex_digits[r], '_'}, label_attr);
        // Character 0x41 has r = 4 and c = 1 and so lands in row 6, column 5. The cells in between
        // keep what they had.
        for (int c = 0; c < 16; ++c)
            pc_.video()[static_cast<std::size_t>((2 + r) * pc::screen_columns + 3 + 2 * c)] =
                pc::make_cell(static_cast<std::uint8_t>(r * 16 + c), text_attr);
    }

    // Every attribute: foreground across, background down; the lower eight rows blink.
    put(38, 1, "fg  0 1 2 3 4 5 6 7 8 9 A B C D E F", label_attr);
    for (int r = 0; r < 16; ++r) {
        const int background = r & 7;
        put(38, 2 + r, std::string{r < 8 ? 'b' : 'B', 'g', hex_digits[background]}, label_attr);
        for (int fg = 0; fg < 16; ++fg) {
            // Bits 0 to 3 hold the foreground, 4 to 6 the background and 7 the blinking. Row r = 9
            // with fg = 14 gives 14 + 0x10 + 0x80 = 0x9E.
            const auto attr = static_cast<std::uint8_t>(fg | background << 4 | (r < 8 ? 0 : 0x80));
            put(42 + 2 * fg, 2 + r, std::string{hex_digits[fg], ' '}, attr);
        }
    }

    // Both display bits set in the equipment word mean monochrome, the same test that run uses to
    // choose the video mode.
    const bool mono = (pc_.equipment_word() & 0x30) == pc::equipment_mono;
    std::string info = std::string("display ") + (mono ? "monochrome" : "colour") +
                       ", mouse driver " + (pc_.mouse_vector_set() ? "installed" : "none") +
                       ". F2: cursor shape.";
    put(0, 18, info, label_attr);
}

void Diag::log(const std::string& line) {
    auto& v = pc_.video();
    // Copies upwards starting from the top row, so each row is read before it is overwritten. The
    // oldest line drops out.
    for (int r = log_first_row; r < log_last_row; ++r)
        for (int c = 0; c < pc::screen_columns; ++c)
            v[static_cast<std::size_t>(r * pc::screen_columns + c)] =
                v[static_cast<std::size_t>((r + 1) * pc::screen_columns + c)];
    std::string padded = line;
    // Padding to the full width wipes the rest of the previous line, which the scroll leaves in
    // the last row.
    padded.resize(pc::screen_columns, ' ');
    put(0, log_last_row, padded, text_attr);
}

void Diag::show_clock() {
    const pc::TimeOfDay t = pc_.time_of_day();
    // Called on every pass of the loop, so it draws only when the second changes. The initial 0xFF
    // is no valid second, which makes the first call draw.
    if (t.second == shown_second_) return;
    shown_second_ = t.second;
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%02u:%02u:%02u", t.hour, t.minute, t.second);
    // Eight characters from column 72 end exactly in column 79.
    put(72, 24, buffer, label_attr);
}

void Diag::next_cursor_shape() {
    // Underline, block, hidden, in turn.
    cursor_shape_ = (cursor_shape_ + 1) % 3;
    static constexpr std::uint8_t shapes[3][2] = {{6, 7}, {0, 7}, {0x20, 0}};
    pc_.set_cursor_type(shapes[cursor_shape_][0], shapes[cursor_shape_][1]);
}

void Diag::run_user_command() {
    const char* command = std::getenv("ZINEDIAG_COMMAND");
    // An unset variable and an empty one are treated alike: nothing is run.
    if (!command || !*command) {
        log("ZINEDIAG_COMMAND is not set");
        return;
    }
    const int status = pc_.run_command(command);
    log("command ended with status " + std::to_string(status));
}

int Diag::run(int, char**) {
    const bool mono = (pc_.equipment_word() & 0x30) == pc::equipment_mono;
    pc_.set_video_mode(mono ? 7 : 3);
    pc_.set_cursor_type(6, 7);
    pc_.set_cursor_position(0, 24);
    draw();
    // The mouse is reset and shown only when a driver's vector is installed.
    if (pc_.mouse_vector_set()) {
        pc_.mouse_reset();
        pc_.mouse_show();
    }
    pc::MouseReading last_mouse = pc_.mouse_read();
    pc::Key previous = 0;
    for (;;) {
        if (pc_.key_waiting()) {
            const std::uint8_t b = pc_.read_key();
            // DOS delivers an extended key as two reads, a zero and then the scan code. Both must
            // be taken here, or the scan code would be logged as a separate key.
            const pc::Key key = b == 0 ? pc::extended(pc_.read_key()) : pc::Key{b};
            ++keys_seen_;
            log(key_text(key));
            // Tested after logging, so the closing Esc is counted too. Any other key in between
            // replaces previous and the pair starts over.
            if (key == pc::key::esc && previous == pc::key::esc) break;
            if (key == pc::key::f2) next_cursor_shape();
            if (key == pc::key::f12) run_user_command();
            previous = key;
        }
        if (pc_.mouse_vector_set()) {
            const pc::MouseReading m = pc_.mouse_read();
            if (m != last_mouse) {
                ++mouse_events_;
                log(mouse_text(m));
                last_mouse = m;
                last_mouse.wheel = 0;  // the wheel is logged once, as it turned
            }
        }
        show_clock();
    }
    pc_.set_last_words("zinediag: " + std::to_string(keys_seen_) + " keys, " +
                       std::to_string(mouse_events_) + " mouse events");
    return 0;
}

}  // namespace diag
