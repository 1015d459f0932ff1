// The key decoder: bytes from a terminal, with the time they arrived, in; DOS keys and mouse
// events out.
//
// It knows the encodings xterm-like terminals, tmux/screen, rxvt and the Linux console send (CSI
// and SS3 forms, generic `CSI 1;5D` modifiers, `ESC [[A` function keys, rxvt's `ESC [2^` style),
// SGR mouse reports, and typed characters (UTF-8, or code page 437 bytes on a terminal that sends
// them), which become code page 437 bytes. Unknown sequences are consumed whole and never come
// out as text. A lone Esc comes out only when its delay has passed with nothing after it. No I/O:
// all state is in the object.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "pc/keys.h"

namespace pc::vt {

// How long an Esc waits for the rest of its sequence, in milliseconds: long enough that a sequence
// split by a slow link (an SSH session sends ESC and `[B` some tens of milliseconds apart) stays
// one key, short enough that a lone Esc answers without a felt delay.
constexpr int default_escape_delay_ms = 100;
// ESCDELAY (milliseconds, as curses reads it) when it holds a number, else the default.
int escape_delay_from_environment();

// What the terminal's bytes above 0x7F are: UTF-8, or code page 437 characters as they are.
enum class Charset { utf8, cp437 };
// ZINE_CHARSET (cp437, utf-8) when set, else the locale's character set (LC_ALL, LC_CTYPE, LANG):
// code page 437 for IBM437 or CP437, UTF-8 for anything else, the C locale included.
Charset charset_from_environment();

// Modifier bits as CSI parameters count them (parameter - 1).
constexpr unsigned mod_shift = 1, mod_alt = 2, mod_ctrl = 4;

struct InputEvent {
    enum class Kind {
        key,        // `key` holds the DOS key
        interrupt,  // Ctrl-C typed
        suspend,    // Ctrl-Z typed
        mouse,      // `column`, `row` (0-based terminal cells) and `buttons` after the event;
                    // `wheel` notches turned with it (-1 up, +1 down)
    };
    Kind kind = Kind::key;
    Key key = 0;
    int column = 0, row = 0;
    std::uint16_t buttons = 0;  // bit 0 left, bit 1 right, bit 2 middle
    int wheel = 0;
    bool operator==(const InputEvent&) const = default;
};

class KeyDecoder {
public:
    explicit KeyDecoder(int escape_delay_ms = default_escape_delay_ms,
                        Charset charset = Charset::utf8)
        : escape_delay_ms_(escape_delay_ms), charset_(charset) {}

    // The Linux console sends the same sequences with and without Ctrl; this asks for the
    // modifier keys held right now (mod_* bits) when a sequence names none.
    void set_modifier_query(std::function<unsigned()> query) { modifier_query_ = std::move(query); }

    // Bytes that arrived at `now_ms` (a monotonic clock).
    void feed(std::span<const std::uint8_t> bytes, std::int64_t now_ms);
    // Call when nothing more is waiting: an Esc or an unfinished sequence whose delay has run out
    // by `now_ms` is settled (a lone Esc becomes the Esc key; anything else is dropped).
    void expire(std::int64_t now_ms);
    // When `expire` will next have something to settle, if anything is held.
    std::optional<std::int64_t> deadline() const;

    bool has_events() const { return !events_.empty(); }
    std::optional<InputEvent> next();
    const InputEvent* peek() const { return events_.empty() ? nullptr : &events_.front(); }
    // Forgets held bytes and undelivered events (input dropped before a child program runs).
    void clear();

private:
    enum class Step { need_more, consumed };
    Step decode_one();
    Step decode_escape();
    Step decode_csi(std::size_t start);
    Step decode_ss3();
    Step decode_mouse_sgr(std::size_t start);
    Step decode_mouse_x10();
    Step decode_utf8(std::size_t start, bool alt);
    void emit_key(Key k) { events_.push_back({InputEvent::Kind::key, k}); }
    void emit_sequence_key(char intro, int number, char final, unsigned modifiers,
                           bool explicit_modifiers);
    void emit_mouse(int button_code, int x, int y, bool release);
    void consume(std::size_t n) { pending_.erase(0, n); }

    int escape_delay_ms_;
    Charset charset_;
    std::string pending_;
    std::int64_t last_arrival_ms_ = 0;
    bool skipping_sequence_ = false;  // inside an over-long sequence, dropping up to its end
    std::uint16_t buttons_ = 0;
    std::deque<InputEvent> events_;
    std::function<unsigned()> modifier_query_;
};

}  // namespace pc::vt
