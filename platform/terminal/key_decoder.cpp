/*
 * Turns raw terminal bytes into queued key, interrupt, suspend and mouse events. New bytes are
 * appended to one pending string, and `feed` decodes from its front until the string is empty or a
 * step needs more bytes. The first byte picks the path: ESC leads to the CSI, SS3, mouse and Alt
 * branches, and other bytes become keys directly or through UTF-8. A branch either removes the
 * bytes it settled or returns `need_more` with the string untouched, so the next `feed` rereads it
 * from the start. `feed` never settles a lone Esc by itself: the caller must call `expire` once
 * `deadline` has passed.
 */
#include "pc/key_decoder.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "pc/cp437.h"

namespace pc::vt {
namespace {

// Where a sequence starts: CSI (ESC [), SS3 (ESC O) or the Linux console's ESC [ [.
constexpr char csi = '[', ss3 = 'O', console = 'L';

// A row is found by `intro` and `final`; `number` counts only for `~` rows. `ESC [ 5 ~` matches
// {csi, 5, '~'} and gives Page Up.
struct SequenceKey {
    char intro;
    int number;  // the first CSI parameter for `~` keys; 0 for letter keys (none or 1 given)
    char final;
    Key key;
    unsigned implied = 0;  // modifiers the encoding itself means (rxvt's lower-case arrows)
};

// Every key sequence the decoder knows. rxvt's `^`, `$` and `@` endings reuse the `~` rows
// with Ctrl, Shift and both held.
constexpr SequenceKey sequence_keys[] = {
    {csi, 0, 'A', key::up},
    {csi, 0, 'B', key::down},
    {csi, 0, 'C', key::right},
    {csi, 0, 'D', key::left},
    {csi, 0, 'H', key::home},
    {csi, 0, 'F', key::end},
    {csi, 0, 'Z', key::shift_tab},
    {csi, 0, 'P', key::f1},
    {csi, 0, 'Q', key::f2},
    {csi, 0, 'R', key::f3},
    {csi, 0, 'S', key::f4},
    {csi, 0, 'a', key::up, mod_shift},
    {csi, 0, 'b', key::down, mod_shift},
    {csi, 0, 'c', key::right, mod_shift},
    {csi, 0, 'd', key::left, mod_shift},
    {csi, 1, '~', key::home},
    {csi, 2, '~', key::ins},
    {csi, 3, '~', key::del},
    {csi, 4, '~', key::end},
    {csi, 5, '~', key::pgup},
    {csi, 6, '~', key::pgdn},
    {csi, 7, '~', key::home},
    {csi, 8, '~', key::end},
    {csi, 11, '~', key::f1},
    {csi, 12, '~', key::f2},
    {csi, 13, '~', key::f3},
    {csi, 14, '~', key::f4},
    {csi, 15, '~', key::f5},
    {csi, 17, '~', key::f6},
    {csi, 18, '~', key::f7},
    {csi, 19, '~', key::f8},
    {csi, 20, '~', key::f9},
    {csi, 21, '~', key::f10},
    {csi, 23, '~', key::f11},
    {csi, 24, '~', key::f12},
    {ss3, 0, 'A', key::up},
    {ss3, 0, 'B', key::down},
    {ss3, 0, 'C', key::right},
    {ss3, 0, 'D', key::left},
    {ss3, 0, 'H', key::home},
    {ss3, 0, 'F', key::end},
    {ss3, 0, 'P', key::f1},
    {ss3, 0, 'Q', key::f2},
    {ss3, 0, 'R', key::f3},
    {ss3, 0, 'S', key::f4},
    {ss3, 0, 'a', key::up, mod_ctrl},
    {ss3, 0, 'b', key::down, mod_ctrl},
    {ss3, 0, 'c', key::right, mod_ctrl},
    {ss3, 0, 'd', key::left, mod_ctrl},
    // The keypad in application mode.
    {ss3, 0, 'M', key::enter},
    {ss3, 0, 'X', '='},
    {ss3, 0, 'j', '*'},
    {ss3, 0, 'k', '+'},
    {ss3, 0, 'l', ','},
    {ss3, 0, 'm', '-'},
    {ss3, 0, 'n', '.'},
    {ss3, 0, 'o', '/'},
    {ss3, 0, 'p', '0'},
    {ss3, 0, 'q', '1'},
    {ss3, 0, 'r', '2'},
    {ss3, 0, 's', '3'},
    {ss3, 0, 't', '4'},
    {ss3, 0, 'u', '5'},
    {ss3, 0, 'v', '6'},
    {ss3, 0, 'w', '7'},
    {ss3, 0, 'x', '8'},
    {ss3, 0, 'y', '9'},
    {console, 0, 'A', key::f1},
    {console, 0, 'B', key::f2},
    {console, 0, 'C', key::f3},
    {console, 0, 'D', key::f4},
    {console, 0, 'E', key::f5},
};

// The DOS codes of a key with Shift, Ctrl or Alt held.
struct ModifiedKey {
    // `plain` is what the search compares. Where `shift` repeats `plain`, as for the arrows, Shift
    // makes no difference to the key.
    Key plain, shift, ctrl, alt;
};
constexpr ModifiedKey modified_keys[] = {
    {key::up, key::up, key::ctrl_up, extended(0x98)},
    {key::down, key::down, key::ctrl_down, extended(0xA0)},
    {key::left, key::left, key::ctrl_left, extended(0x9B)},
    {key::right, key::right, key::ctrl_right, extended(0x9D)},
    {key::home, key::home, key::ctrl_home, extended(0x97)},
    {key::end, key::end, key::ctrl_end, extended(0x9F)},
    {key::pgup, key::pgup, key::ctrl_pgup, extended(0x99)},
    {key::pgdn, key::pgdn, key::ctrl_pgdn, extended(0xA1)},
    {key::ins, key::ins, extended(0x92), extended(0xA2)},
    {key::del, key::del, extended(0x93), extended(0xA3)},
    {key::f1, extended(0x54), extended(0x5E), extended(0x68)},
    {key::f2, extended(0x55), extended(0x5F), extended(0x69)},
    {key::f3, extended(0x56), extended(0x60), extended(0x6A)},
    {key::f4, extended(0x57), extended(0x61), extended(0x6B)},
    {key::f5, extended(0x58), extended(0x62), extended(0x6C)},
    {key::f6, extended(0x59), extended(0x63), extended(0x6D)},
    {key::f7, extended(0x5A), extended(0x64), extended(0x6E)},
    {key::f8, extended(0x5B), extended(0x65), extended(0x6F)},
    {key::f9, extended(0x5C), extended(0x66), extended(0x70)},
    {key::f10, extended(0x5D), extended(0x67), extended(0x71)},
    {key::f11, extended(0x87), extended(0x89), extended(0x8B)},
    {key::f12, extended(0x88), extended(0x8A), extended(0x8C)},
};

// Only one modifier counts: Ctrl before Alt before Shift. F1 with Ctrl and Shift gives
// extended(0x5E), the Ctrl code.
Key with_modifiers(Key plain, unsigned mods) {
    for (const ModifiedKey& m : modified_keys) {
        if (m.plain != plain) continue;
        if (mods & mod_ctrl) return m.ctrl;
        if (mods & mod_alt) return m.alt;
        if (mods & mod_shift) return m.shift;
        return m.plain;
    }
    // Keys without a row, such as Shift-Tab and the keypad characters, come out unchanged whatever
    // is held.
    return plain;
}

// Alt with a letter, digit, '-' or '=' gives the DOS Alt code; other Alt combinations nothing.
std::optional<Key> alt_key(std::uint8_t ch) {
    static constexpr std::string_view rows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
    // The code of each row's first letter; the rest of the row counts up from it. 'd' is at index
    // 2 of the second row, so Alt-D is 0x1E + 2 = 0x20.
    static constexpr std::uint8_t row_scan[] = {0x10, 0x1E, 0x2C};
    const char lower = static_cast<char>(ch >= 'A' && ch <= 'Z' ? ch | 0x20 : ch);
    for (int r = 0; r < 3; ++r) {
        const auto at = rows[r].find(lower);
        if (at != std::string_view::npos)
            return extended(static_cast<std::uint8_t>(row_scan[r] + at));
    }
    // '1' to '9' give 0x78 to 0x80. '0' comes after '9' on the keyboard, so it takes 0x81 and
    // needs its own line.
    if (ch >= '1' && ch <= '9') return extended(static_cast<std::uint8_t>(0x78 + (ch - '1')));
    if (ch == '0') return extended(0x81);
    if (ch == '-') return extended(0x82);
    if (ch == '=') return extended(0x83);
    // `decode_escape` also relies on these cases: a control byte after ESC is an Alt key only if
    // it has a code here, otherwise the Esc stands alone.
    switch (ch) {
        case 0x7F:
        case 0x08:
            return extended(0x0E);  // Alt-Backspace
        case 0x0D:
            return extended(0x1C);  // Alt-Enter
        case 0x09:
            return extended(0xA5);  // Alt-Tab
        default:
            return std::nullopt;
    }
}

// Parameters "n;m" of a CSI sequence; nullopt when they hold anything else.
std::optional<std::vector<int>> csi_numbers(std::string_view params) {
    // Starting with one zero makes missing numbers read as 0: "" gives {0}, "5" gives {5} and ";5"
    // gives {0, 5}. The result is never empty.
    std::vector<int> numbers{0};
    for (char c : params) {
        if (c == ';') {
            numbers.push_back(0);
        } else if (c >= '0' && c <= '9') {
            // The cap keeps a long run of digits from overflowing: the largest value computed is
            // 100000 * 10 + 9, which fits an int.
            numbers.back() = std::min(numbers.back() * 10 + (c - '0'), 100000);
        } else {
            return std::nullopt;
        }
    }
    return numbers;
}

// How many bytes an unfinished sequence may hold before the decoder stops waiting for its end.
constexpr std::size_t longest_sequence = 64;

// '$' lies below the usual range of final bytes, but rxvt ends its Shift forms with it, so `ESC [
// 2 $` has to stop there to be looked up.
bool is_final(std::uint8_t b) { return (b >= 0x40 && b <= 0x7E) || b == '$'; }

// Makes spellings of one name compare equal: "UTF-8", "utf_8" and "utf8" all become "utf8". Only
// ASCII letters are folded, so the result does not depend on the locale.
std::string lower_without_dashes(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '-' || c == '_') continue;
        out += static_cast<char>(c >= 'A' && c <= 'Z' ? c | 0x20 : c);
    }
    return out;
}

}  // namespace

int escape_delay_from_environment() {
    const char* v = std::getenv("ESCDELAY");
    if (v == nullptr || *v == '\0') return default_escape_delay_ms;
    char* end = nullptr;
    const long ms = std::strtol(v, &end, 10);
    // The whole value must be a number: "50ms" gives the default, not 50.
    if (end == v || *end != '\0') return default_escape_delay_ms;
    // 0 and negative values become 1, and anything above 5000 becomes 5000, so the narrowing to
    // int loses nothing.
    return static_cast<int>(std::clamp(ms, 1L, 5000L));
}

Charset charset_from_environment() {
    // A name that is neither charset is ignored, and the locale decides as if the variable were
    // unset.
    if (const char* forced = std::getenv("ZINE_CHARSET"); forced && *forced) {
        const std::string name = lower_without_dashes(forced);
        if (name == "cp437" || name == "ibm437" || name == "437") return Charset::cp437;
        if (name == "utf8") return Charset::utf8;
    }
    // The locale that decides the character type, as setlocale would pick it from the
    // environment: "language_TERRITORY.charset@modifier".
    std::string_view locale;
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* v = std::getenv(name);
        // An empty variable counts as unset, so the next one is asked.
        if (v && *v) {
            locale = v;
            break;
        }
    }
    const auto dot = locale.find('.');
    if (dot == std::string_view::npos) return Charset::utf8;
    std::string_view set = locale.substr(dot + 1);
    // Cuts off the modifier: "de_DE.IBM437@euro" leaves "IBM437". Without an '@' the whole rest is
    // kept.
    set = set.substr(0, set.find('@'));
    const std::string name = lower_without_dashes(set);
    return name == "ibm437" || name == "cp437" ? Charset::cp437 : Charset::utf8;
}

void KeyDecoder::feed(std::span<const std::uint8_t> bytes, std::int64_t now_ms) {
    // An empty read must not touch the arrival time, or it would push back the deadline of a held
    // Esc.
    if (bytes.empty()) return;
    pending_.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    last_arrival_ms_ = now_ms;
    // The loop ends because a consumed step removes at least one byte. On `need_more` the bytes
    // stay for the next `feed` or for `expire`.
    while (!pending_.empty() && decode_one() == Step::consumed) {
    }
}

void KeyDecoder::expire(std::int64_t now_ms) {
    // The delay runs from the last byte that arrived, not from the Esc. With a delay of 100 and a
    // byte at 1000, nothing happens at 1099 and the bytes are settled at 1100.
    if (pending_.empty() || now_ms - last_arrival_ms_ < escape_delay_ms_) return;
    if (pending_ == "\x1b") emit_key(key::esc);
    pending_.clear();
    skipping_sequence_ = false;
}

// The same sum that `expire` tests, so calling `expire` at exactly this moment settles what is
// held.
std::optional<std::int64_t> KeyDecoder::deadline() const {
    if (pending_.empty()) return std::nullopt;
    return last_arrival_ms_ + escape_delay_ms_;
}

std::optional<InputEvent> KeyDecoder::next() {
    if (events_.empty()) return std::nullopt;
    InputEvent e = events_.front();
    events_.pop_front();
    return e;
}

// The mouse button state is kept: the next mouse event still builds on the buttons held before.
void KeyDecoder::clear() {
    pending_.clear();
    events_.clear();
    skipping_sequence_ = false;
}

KeyDecoder::Step KeyDecoder::decode_one() {
    const auto c = static_cast<std::uint8_t>(pending_[0]);
    // The rest of an over-long sequence is dropped byte by byte up to its final byte. A byte that
    // cannot belong to a sequence, such as a new ESC, ends the skipping and is decoded as itself
    // below.
    if (skipping_sequence_) {
        if (c >= 0x20 && c <= 0x7E) {
            consume(1);
            if (is_final(c)) skipping_sequence_ = false;
            return Step::consumed;
        }
        skipping_sequence_ = false;
    }
    if (c == 0x1B) return decode_escape();
    // With code page 437 the byte already is the character, so it falls through and is emitted as
    // it stands.
    if (c >= 0x80 && charset_ == Charset::utf8) return decode_utf8(0, false);
    consume(1);
    if (c == 0x03) {
        events_.push_back({InputEvent::Kind::interrupt, 3});
    } else if (c == 0x1A) {
        events_.push_back({InputEvent::Kind::suspend, 0x1A});
    } else if (c == 0x7F || c == 0x08) {
        emit_key(key::backspace);
    } else if (c == 0x00) {
        emit_key(extended(0x03));  // Ctrl-@, as DOS gives it
    } else {
        // Enter, Tab and the remaining Ctrl-letters pass here too, since their bytes are used as
        // key codes: Ctrl-A is 1.
        emit_key(c);
    }
    return Step::consumed;
}

KeyDecoder::Step KeyDecoder::decode_escape() {
    // ESC alone may be the key or the start of a sequence; only time can tell, so `expire`
    // decides.
    if (pending_.size() < 2) return Step::need_more;
    const auto b = static_cast<std::uint8_t>(pending_[1]);
    if (b == '[') return decode_csi(2);
    if (b == 'O') return decode_ss3();
    if (b >= 0x80) {
        if (charset_ == Charset::utf8) return decode_utf8(1, true);
        consume(2);  // Alt with a code page 437 character: no DOS key
        return Step::consumed;
    }
    // Only the first byte is removed, so the second is decoded by the next step: ESC then Ctrl-C
    // gives the Esc key and then an interrupt. ESC then 0x0D does not come here, as Alt-Enter has
    // a code.
    if (b == 0x1B || (b < 0x20 && !alt_key(b))) {
        // Esc, then another key: the Esc stands alone.
        consume(1);
        emit_key(key::esc);
        return Step::consumed;
    }
    consume(2);
    // A printable character without an Alt code, such as '.', is swallowed together with its ESC
    // and gives no event.
    if (auto k = alt_key(b)) emit_key(*k);
    return Step::consumed;
}

KeyDecoder::Step KeyDecoder::decode_csi(std::size_t start) {
    std::size_t i = start;
    if (i >= pending_.size()) return Step::need_more;
    // The Linux console's function keys have a second '[' and then one letter: `ESC [ [ A` is F1.
    // This must be tested before the scan below, which would take that '[' for a final byte.
    if (pending_[i] == '[') {
        if (i + 1 >= pending_.size()) return Step::need_more;
        const char f = pending_[i + 1];
        if (!(f >= 0x40 && f <= 0x7E)) {
            consume(i + 1);  // cut short by another key, which is decoded on its own
            return Step::consumed;
        }
        consume(i + 2);
        emit_sequence_key(console, 0, f, 0, false);
        return Step::consumed;
    }
    if (pending_[i] == '<') return decode_mouse_sgr(i + 1);
    // The three bytes after this 'M' are raw values, so the scan below, which would end at the
    // 'M', cannot read them.
    if (pending_[i] == 'M') return decode_mouse_x10();
    for (; i < pending_.size(); ++i) {
        const auto b = static_cast<std::uint8_t>(pending_[i]);
        if (is_final(b)) break;
        if (b >= 0x20 && b <= 0x3F) continue;
        // `ESC [ 1` followed by a new ESC drops the first three bytes and leaves the ESC to start
        // the next sequence.
        consume(i);  // cut short by another key: drop what came so far
        return Step::consumed;
    }
    if (i >= pending_.size()) {
        // Up to 64 bytes are held in the hope of a final byte. Beyond that they are dropped, and
        // `decode_one` skips the remainder as it arrives.
        if (pending_.size() <= longest_sequence) return Step::need_more;
        consume(pending_.size());
        skipping_sequence_ = true;
        return Step::consumed;
    }
    // The parameters and the final byte are copied out first, because `consume` erases them from
    // the pending string.
    const std::string params = pending_.substr(start, i - start);
    const char final = pending_[i];
    consume(i + 1);
    const auto numbers = csi_numbers(params);
    if (!numbers || numbers->size() > 2) return Step::consumed;  // not a key we know
    const int number = (*numbers)[0];
    const bool explicit_mods = numbers->size() == 2;
    // The parameter is the modifier bits plus one. `ESC [ 1 ; 5 D` gives 5 - 1 = 4, which is Ctrl,
    // so Left becomes Ctrl-Left. A 0 or a missing value means no modifier.
    const unsigned mods = explicit_mods && (*numbers)[1] > 0 ? unsigned((*numbers)[1] - 1) : 0;
    emit_sequence_key(csi, number, final, mods, explicit_mods);
    return Step::consumed;
}

KeyDecoder::Step KeyDecoder::decode_ss3() {
    std::size_t i = 2;
    for (; i < pending_.size(); ++i) {
        const auto b = static_cast<std::uint8_t>(pending_[i]);
        if (b >= 0x40 && b <= 0x7E) break;
        if ((b >= '0' && b <= '9') || b == ';') {
            if (i < 8) continue;
        }
        consume(i);
        return Step::consumed;
    }
    if (i >= pending_.size()) return Step::need_more;
    // Must run before `consume`, since the view points into the pending string.
    const auto numbers = csi_numbers(std::string_view(pending_).substr(2, i - 2));
    const char final = pending_[i];
    consume(i + 1);
    // The last parameter is the modifier, so `ESC O 5 D` and `ESC O 1 ; 5 D` both mean Ctrl-Left.
    const int m = numbers && !numbers->empty() ? numbers->back() : 0;
    emit_sequence_key(ss3, 0, final, m > 1 ? unsigned(m - 1) : 0, m > 0);
    return Step::consumed;
}

void KeyDecoder::emit_sequence_key(char intro, int number, char final, unsigned mods,
                                   bool explicit_mods) {
    unsigned implied = 0;
    if (intro == csi && (final == '^' || final == '$' || final == '@')) {
        // rxvt puts the modifier in the ending: `ESC [ 2 ^` is looked up as `ESC [ 2 ~`, Insert,
        // with Ctrl added.
        implied = final == '^' ? mod_ctrl : final == '$' ? mod_shift : mod_ctrl | mod_shift;
        final = '~';
    }
    const bool tilde = final == '~';
    // A letter key carries no number or 1. This keeps a cursor position report for row 2, such as
    // `ESC [ 2 ; 1 R`, from being read as F3.
    if (!tilde && number > 1) return;
    for (const SequenceKey& s : sequence_keys) {
        if (s.intro != intro || s.final != final || (tilde && s.number != number)) continue;
        implied |= s.implied;
        // The held keys are asked for only when neither the parameters nor the encoding named a
        // modifier; otherwise what the sequence says stands.
        if (!explicit_mods && implied == 0 && modifier_query_) mods = modifier_query_();
        emit_key(with_modifiers(s.key, mods | implied));
        return;
    }
}

KeyDecoder::Step KeyDecoder::decode_mouse_sgr(std::size_t start) {
    std::size_t i = start;
    for (; i < pending_.size(); ++i) {
        const char b = pending_[i];
        // 'M' ends a press, a motion or a wheel turn, and 'm' ends a release. `ESC [ < 0 ; 10 ; 5
        // M` is the left button pressed at column 9, row 4, counted from 0.
        if (b == 'M' || b == 'm') break;
        if ((b >= '0' && b <= '9') || b == ';') {
            if (i < longest_sequence) continue;
        }
        consume(i);
        return Step::consumed;
    }
    if (i >= pending_.size()) return Step::need_more;
    const auto numbers = csi_numbers(std::string_view(pending_).substr(start, i - start));
    const bool release = pending_[i] == 'm';
    consume(i + 1);
    if (numbers && numbers->size() == 3)
        emit_mouse((*numbers)[0], (*numbers)[1], (*numbers)[2], release);
    return Step::consumed;
}

KeyDecoder::Step KeyDecoder::decode_mouse_x10() {
    // ESC [ M, then button, column and row, each as a byte offset by 32.
    if (pending_.size() < 6) return Step::need_more;
    // The cast comes first because char may be signed, and a byte above 0x7F would then turn
    // negative.
    const int b = static_cast<std::uint8_t>(pending_[3]) - 32;
    const int x = static_cast<std::uint8_t>(pending_[4]) - 32;
    const int y = static_cast<std::uint8_t>(pending_[5]) - 32;
    consume(6);
    if (b < 0) return Step::consumed;
    // Low bits of 3 without the motion bit 32 mean a release that does not name its button. With
    // the motion bit, 35 is a move with no button held.
    const bool release = (b & 3) == 3 && (b & 32) == 0;
    emit_mouse(b, x, y, release);
    return Step::consumed;
}

void KeyDecoder::emit_mouse(int code, int x, int y, bool release) {
    // Buttons 64 and 65 are the wheel turned up and down (with modifier bits 4, 8, 16 perhaps);
    // a wheel has no release. The horizontal wheel and extra buttons mean nothing to the driver.
    int wheel = 0;
    // The modifier bits are left out of the test: 80 is 64 + 16, still the wheel turned up, and 65
    // is the wheel turned down.
    if ((code & (64 | 128)) == 64 && (code & 3) < 2 && !release)
        wheel = (code & 1) ? 1 : -1;
    else if (code & (64 | 128))
        return;
    // Motion and wheel events leave the buttons alone and report those already held.
    if (wheel == 0 && (code & 32) == 0) {
        const int button = code & 3;
        // The terminal numbers the buttons left, middle, right, while the driver's bits are left
        // 1, right 2, middle 4; so 1 maps to 4 and 2 maps to 2.
        const std::uint16_t bit = button == 0 ? 1 : button == 1 ? 4 : button == 2 ? 2 : 0;
        // A release that names no button (3) clears all of them; a named one clears only its own
        // bit.
        if (release)
            buttons_ = button == 3 ? 0 : static_cast<std::uint16_t>(buttons_ & ~bit);
        else
            buttons_ = static_cast<std::uint16_t>(buttons_ | bit);
    }
    InputEvent e;
    e.kind = InputEvent::Kind::mouse;
    // Terminal coordinates count from 1 and events from 0; a reported 0 stays at 0 instead of
    // going negative.
    e.column = std::max(0, x - 1);
    e.row = std::max(0, y - 1);
    e.buttons = buttons_;
    e.wheel = wheel;
    events_.push_back(e);
}

// `start` is where the lead byte stands: 0 for a typed character, 1 when an ESC came before it.
// That ESC is removed together with the character.
KeyDecoder::Step KeyDecoder::decode_utf8(std::size_t start, bool alt) {
    const auto lead = static_cast<std::uint8_t>(pending_[start]);
    std::size_t length = 0;
    char32_t cp = 0;
    // 0xC0 and 0xC1 are left out because they could only begin overlong forms, so two-byte
    // characters need no later check.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        cp = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        cp = lead & 0x07;
    } else {
        consume(start + 1);  // not the start of a character
        return Step::consumed;
    }
    for (std::size_t k = 1; k < length; ++k) {
        // Nothing has been removed yet, so the character is decoded again from its lead byte when
        // more arrives.
        if (start + k >= pending_.size()) return Step::need_more;
        const auto b = static_cast<std::uint8_t>(pending_[start + k]);
        if ((b & 0xC0) != 0x80) {
            consume(start + 1);  // broken off: the next byte starts afresh
            return Step::consumed;
        }
        // Each further byte adds six bits: C3 A9 gives (3 << 6) | 0x29 = 0xE9.
        cp = (cp << 6) | (b & 0x3F);
    }
    consume(start + length);
    const bool overlong = (length == 3 && cp < 0x800) || (length == 4 && cp < 0x10000);
    // Overlong forms, surrogates and values past the end of Unicode are dropped whole, and so is a
    // valid character typed with Alt.
    if (alt || overlong || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return Step::consumed;
    // A character that code page 437 lacks gives no event.
    if (auto b = unicode_to_cp437(cp)) emit_key(*b);
    return Step::consumed;
}

}  // namespace pc::vt
