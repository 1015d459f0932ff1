// The key decoder: every encoding of every key the programs use gives its DOS code; mouse
// reports keep the button state; Esc waits for its delay; nothing unknown leaks out as text.
#include "pc/key_decoder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using pc::extended;
using pc::Key;
using pc::vt::InputEvent;
using pc::vt::KeyDecoder;
namespace key = pc::key;

std::span<const std::uint8_t> bytes(std::string_view s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

std::vector<InputEvent> drain(KeyDecoder& d) {
    std::vector<InputEvent> out;
    while (auto e = d.next()) out.push_back(*e);
    return out;
}

// Decodes bytes that arrived at once, letting any delay run out.
std::vector<Key> keys_of(std::string_view input, KeyDecoder d = KeyDecoder{}) {
    d.feed(bytes(input), 0);
    d.expire(1000);
    std::vector<Key> out;
    for (const InputEvent& e : drain(d)) {
        EXPECT_EQ(e.kind, InputEvent::Kind::key) << "for input of " << input.size() << " bytes";
        out.push_back(e.key);
    }
    return out;
}

struct KeyCase {
    const char* terminal;
    std::string_view input;
    Key expected;
};

const KeyCase key_cases[] = {
    // Arrows: CSI, SS3 (application cursor mode).
    {"xterm", "\x1b[A", key::up},
    {"xterm", "\x1b[B", key::down},
    {"xterm", "\x1b[C", key::right},
    {"xterm", "\x1b[D", key::left},
    {"xterm app", "\x1bOA", key::up},
    {"xterm app", "\x1bOB", key::down},
    {"xterm app", "\x1bOC", key::right},
    {"xterm app", "\x1bOD", key::left},
    // Home and End in all their forms.
    {"xterm", "\x1b[H", key::home},
    {"xterm app", "\x1bOH", key::home},
    {"tmux", "\x1b[1~", key::home},
    {"rxvt", "\x1b[7~", key::home},
    {"xterm", "\x1b[F", key::end},
    {"xterm app", "\x1bOF", key::end},
    {"tmux", "\x1b[4~", key::end},
    {"rxvt", "\x1b[8~", key::end},
    // The editing block.
    {"vt", "\x1b[2~", key::ins},
    {"vt", "\x1b[3~", key::del},
    {"vt", "\x1b[5~", key::pgup},
    {"vt", "\x1b[6~", key::pgdn},
    // Function keys.
    {"xterm", "\x1bOP", key::f1},
    {"xterm", "\x1bOQ", key::f2},
    {"xterm", "\x1bOR", key::f3},
    {"xterm", "\x1bOS", key::f4},
    {"rxvt", "\x1b[11~", key::f1},
    {"rxvt", "\x1b[12~", key::f2},
    {"rxvt", "\x1b[13~", key::f3},
    {"rxvt", "\x1b[14~", key::f4},
    {"linux", "\x1b[[A", key::f1},
    {"linux", "\x1b[[B", key::f2},
    {"linux", "\x1b[[C", key::f3},
    {"linux", "\x1b[[D", key::f4},
    {"linux", "\x1b[[E", key::f5},
    {"xterm", "\x1b[15~", key::f5},
    {"xterm", "\x1b[17~", key::f6},
    {"xterm", "\x1b[18~", key::f7},
    {"xterm", "\x1b[19~", key::f8},
    {"xterm", "\x1b[20~", key::f9},
    {"xterm", "\x1b[21~", key::f10},
    {"xterm", "\x1b[23~", key::f11},
    {"xterm", "\x1b[24~", key::f12},
    // Modifiers, decoded generically, and rxvt's own forms.
    {"xterm", "\x1b[1;5A", key::ctrl_up},
    {"xterm", "\x1b[1;5B", key::ctrl_down},
    {"xterm", "\x1b[1;5C", key::ctrl_right},
    {"xterm", "\x1b[1;5D", key::ctrl_left},
    {"xterm", "\x1b[1;5H", key::ctrl_home},
    {"xterm", "\x1b[1;5F", key::ctrl_end},
    {"xterm", "\x1b[5;5~", key::ctrl_pgup},
    {"xterm", "\x1b[6;5~", key::ctrl_pgdn},
    {"xterm", "\x1b[1;2A", key::up},
    {"xterm", "\x1b[1;3A", extended(0x98)},
    {"xterm", "\x1b[1;7D", key::ctrl_left},
    {"xterm", "\x1b[1;2P", extended(0x54)},
    {"xterm", "\x1b[15;5~", extended(0x62)},
    {"xterm", "\x1b[3;5~", extended(0x93)},
    {"xterm app", "\x1bO5D", key::ctrl_left},
    {"rxvt", "\x1bOa", key::ctrl_up},
    {"rxvt", "\x1bOb", key::ctrl_down},
    {"rxvt", "\x1bOc", key::ctrl_right},
    {"rxvt", "\x1bOd", key::ctrl_left},
    {"rxvt", "\x1b[a", key::up},
    {"rxvt", "\x1b[d", key::left},
    {"rxvt", "\x1b[7^", key::ctrl_home},
    {"rxvt", "\x1b[8^", key::ctrl_end},
    {"rxvt", "\x1b[5^", key::ctrl_pgup},
    {"rxvt", "\x1b[6^", key::ctrl_pgdn},
    {"rxvt", "\x1b[2^", extended(0x92)},
    {"rxvt", "\x1b[3$", key::del},
    {"rxvt", "\x1b[11^", extended(0x5E)},
    // Plain keys.
    {"any", "\x1b[Z", key::shift_tab},
    {"any", "\t", key::tab},
    {"any", "\r", key::enter},
    {"any", "\x7f", key::backspace},
    {"any", "\x08", key::backspace},
    {"any", "\x01", key::ctrl('a')},
    {"any", "\x19", key::ctrl('y')},
    {"any", "a", 'a'},
    {"any", "~", '~'},
    {"any", std::string_view("\0", 1), extended(0x03)},
    {"keypad", "\x1bOM", key::enter},
    {"keypad", "\x1bOq", '1'},
    // Alt with a letter or digit gives DOS's Alt code.
    {"meta", "\x1bx", extended(0x2D)},
    {"meta",
     "\x1b"
     "A",
     extended(0x1E)},
    {"meta",
     "\x1b"
     "1",
     extended(0x78)},
    // Typed characters become code page 437 bytes.
    {"utf-8", "\xc3\xa9", 0x82},
    {"utf-8", "\xe2\x96\x91", 0xB0},
    {"utf-8", "\xc3\x87", 0x80},
    {"utf-8", "\xcf\x80", 0xE3},
};

TEST(KeyDecoder, EveryEncodingOfEveryKeyGivesItsDosCode) {
    for (const KeyCase& c : key_cases) {
        EXPECT_EQ(keys_of(c.input), std::vector<Key>{c.expected})
            << c.terminal << " sequence " << testing::PrintToString(std::string(c.input));
    }
}

TEST(KeyDecoder, SequencesAreConsumedWholeAndNeverLeakAsText) {
    const struct {
        std::string_view input;
        std::vector<Key> expected;
    } cases[] = {
        {"\x1b[99~a", {'a'}},      // unknown key number
        {"\x1b[?1;2cb", {'b'}},    // a device attributes reply
        {"\x1b[27;5;9~c", {'c'}},  // a keyboard mode we never ask for
        {"\x1bO5Zd", {'d'}},       // unknown SS3 key
        {"\x1b[[Ze", {'e'}},       // unknown console key
        {"\x1b[0n", {}},           // a status reply
        {"\xe2\x82\xac", {}},      // the euro sign has no code page 437 form
        {"\x80\xff"
         "f",
         {'f'}},  // bytes that start no character
        {"\xc3"
         "g",
         {'g'}},                             // a character broken off
        {"\xed\xa0\x80h", {'h'}},            // an encoded surrogate
        {"\x1b\xc3\xa9i", {'i'}},            // Alt with a character: nothing
        {"\x1b[1;5\ri", {key::enter, 'i'}},  // a sequence cut short by a control key
        {"\x1b[[\x1b[Aj", {key::up, 'j'}},   // a console sequence cut short by another key
        {"\x1b[[\rk", {key::enter, 'k'}},
        {"\x1b[A\x1b[B", {key::up, key::down}},
        {"\x1b\x1b[A", {key::esc, key::up}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(keys_of(c.input), c.expected) << testing::PrintToString(std::string(c.input));
}

TEST(KeyDecoder, AnOverlongSequenceIsDroppedToItsEnd) {
    KeyDecoder d;
    d.feed(bytes("\x1b[" + std::string(200, '1')), 0);
    d.feed(bytes(std::string(50, ';') + "Ax"), 1);
    const auto events = drain(d);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].key, 'x');
    EXPECT_EQ(d.deadline(), std::nullopt);
}

TEST(KeyDecoder, ASequenceSplitAcrossReadsStillDecodes) {
    KeyDecoder d;
    d.feed(bytes("\x1b[1;"), 0);
    d.feed(bytes("5"), 3);
    EXPECT_FALSE(d.has_events());
    d.feed(bytes("D\xc3"), 6);
    d.feed(bytes("\xa9"), 8);
    d.expire(100);
    const auto events = drain(d);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].key, key::ctrl_left);
    EXPECT_EQ(events[1].key, 0x82);
}

TEST(KeyDecoder, ALoneEscComesOnlyAfterItsDelay) {
    KeyDecoder d(25);
    d.feed(bytes("\x1b"), 100);
    EXPECT_EQ(d.deadline(), 125);
    d.expire(124);
    EXPECT_FALSE(d.has_events());
    d.expire(125);
    const auto events = drain(d);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].key, key::esc);
    EXPECT_EQ(d.deadline(), std::nullopt);
}

TEST(KeyDecoder, BytesAfterEscWithinTheDelayJoinIt) {
    KeyDecoder d(25);
    d.feed(bytes("\x1b"), 100);
    d.expire(110);
    d.feed(bytes("[B"), 110);
    d.expire(200);
    auto events = drain(d);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].key, key::down);

    // The wait reads what is waiting before it lets the delay settle, so a letter that came
    // late but before the settling still makes an Alt key, as the terminal meant.
    d.feed(bytes("\x1b"), 300);
    d.feed(bytes("x"), 330);
    d.expire(330);
    events = drain(d);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].key, extended(0x2D));
}

TEST(KeyDecoder, AnUnfinishedSequenceIsDroppedWhenItsDelayRunsOut) {
    KeyDecoder d(25);
    d.feed(bytes("\x1b[1;5"), 0);
    d.expire(25);
    d.feed(bytes("z"), 40);
    const auto events = drain(d);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].key, 'z');
}

TEST(KeyDecoder, CtrlCInterruptsAndCtrlZSuspendsButTypedGlyphsAreKeys) {
    KeyDecoder d;
    // A heart and a right arrow typed as characters have the codes of Ctrl-C and Ctrl-Z.
    d.feed(bytes("\x03\xe2\x99\xa5\x1a\xe2\x86\x92"), 0);
    const auto events = drain(d);
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].kind, InputEvent::Kind::interrupt);
    EXPECT_EQ(events[1], (InputEvent{InputEvent::Kind::key, 3}));
    EXPECT_EQ(events[2].kind, InputEvent::Kind::suspend);
    EXPECT_EQ(events[3], (InputEvent{InputEvent::Kind::key, 0x1A}));
}

TEST(KeyDecoder, ACodePage437TerminalTypesItsBytesAsTheyAre) {
    KeyDecoder d(25, pc::vt::Charset::cp437);
    // é, ░ and a byte that would begin UTF-8; sequences and Alt keys work as ever.
    EXPECT_EQ(keys_of("\x82\xb0\xc3\x1b[A\x1bx", d),
              (std::vector<Key>{0x82, 0xB0, 0xC3, key::up, extended(0x2D)}));
    // Alt with a byte above 0x7F is no DOS key, and leaks nothing.
    EXPECT_EQ(keys_of("\x1b\x82q", d), std::vector<Key>{'q'});
}

TEST(KeyDecoder, TheEnvironmentChoosesTheEscDelayAndTheCharacterSet) {
    struct Case {
        const char *escdelay, *zine_charset, *lc_all, *lang;
        int delay;
        pc::vt::Charset charset;
    };
    using pc::vt::Charset;
    const Case cases[] = {
        {nullptr, nullptr, nullptr, "C", pc::vt::default_escape_delay_ms, Charset::utf8},
        {"250", nullptr, nullptr, "en_US.UTF-8", 250, Charset::utf8},
        {"soon", nullptr, nullptr, "en_US.IBM437", pc::vt::default_escape_delay_ms, Charset::cp437},
        {"", nullptr, "de_DE.cp437@euro", "en_US.UTF-8", pc::vt::default_escape_delay_ms,
         Charset::cp437},
        {"0", "CP437", nullptr, "en_US.UTF-8", 1, Charset::cp437},
        {nullptr, "utf-8", nullptr, "en_US.IBM437", pc::vt::default_escape_delay_ms, Charset::utf8},
        {nullptr, "", nullptr, "en_US.ISO-8859-1", pc::vt::default_escape_delay_ms, Charset::utf8},
    };
    auto set = [](const char* name, const char* value) {
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    };
    for (const Case& c : cases) {
        set("ESCDELAY", c.escdelay);
        set("ZINE_CHARSET", c.zine_charset);
        set("LC_ALL", c.lc_all);
        ::unsetenv("LC_CTYPE");
        set("LANG", c.lang);
        EXPECT_EQ(pc::vt::escape_delay_from_environment(), c.delay)
            << (c.escdelay ? c.escdelay : "unset");
        EXPECT_EQ(pc::vt::charset_from_environment(), c.charset) << (c.lc_all ? c.lc_all : c.lang);
    }
    for (const char* name : {"ESCDELAY", "ZINE_CHARSET", "LC_ALL", "LANG"}) ::unsetenv(name);
}

TEST(KeyDecoder, TheConsoleAsksForCtrlWhenTheSequenceNamesNoModifier) {
    unsigned held = pc::vt::mod_ctrl;
    KeyDecoder d;
    d.set_modifier_query([&] { return held; });
    EXPECT_EQ(keys_of("\x1b[D\x1b[1~\x1b[5~", d),
              (std::vector<Key>{key::ctrl_left, key::ctrl_home, key::ctrl_pgup}));
    held = 0;
    EXPECT_EQ(keys_of("\x1b[D", d), std::vector<Key>{key::left});
    held = pc::vt::mod_ctrl;
    // An explicit modifier wins over the console's state.
    EXPECT_EQ(keys_of("\x1b[1;2D", d), std::vector<Key>{key::left});
}

struct MouseCase {
    std::string_view input;
    int column, row;
    std::uint16_t buttons;
};

TEST(KeyDecoder, MouseReportsKeepTheButtonsFromPressAndRelease) {
    const MouseCase steps[] = {
        {"\x1b[<0;10;5M", 9, 4, 1},    // left pressed
        {"\x1b[<34;11;5M", 10, 4, 1},  // moved with the right button code: state stays
        {"\x1b[<2;11;5M", 10, 4, 3},   // right pressed too: both held
        {"\x1b[<32;12;6M", 11, 5, 3},  // dragged
        {"\x1b[<0;12;6m", 11, 5, 2},   // left released
        {"\x1b[<35;13;7M", 12, 6, 2},  // hovering with no button code: state stays
        {"\x1b[<2;13;7m", 12, 6, 0},   // right released
        {"\x1b[<1;13;7M", 12, 6, 4},   // middle button
        {"\x1b[<1;13;7m", 12, 6, 0},   // and released
        {"\x1b[M \x21\x22", 0, 1, 1},  // the old report: left pressed at 1,2
        {"\x1b[M#\x21\x22", 0, 1, 0},  // and released
    };
    KeyDecoder d;
    for (const MouseCase& s : steps) {
        d.feed(bytes(s.input), 0);
        const auto events = drain(d);
        ASSERT_EQ(events.size(), 1u) << testing::PrintToString(std::string(s.input));
        EXPECT_EQ(events[0].kind, InputEvent::Kind::mouse);
        EXPECT_EQ(events[0].column, s.column);
        EXPECT_EQ(events[0].row, s.row);
        EXPECT_EQ(events[0].buttons, s.buttons) << testing::PrintToString(std::string(s.input));
    }
}

TEST(KeyDecoder, TheWheelTurnsInNotchesAndHoldsNoButton) {
    struct WheelCase {
        std::string_view input;
        int column, row, wheel;
    };
    const WheelCase cases[] = {
        {"\x1b[<64;5;6M", 4, 5, -1},  // up
        {"\x1b[<65;7;8M", 6, 7, 1},   // down
        {"\x1b[<81;7;8M", 6, 7, 1},   // down with Ctrl held
        {"\x1b[M`!!", 0, 0, -1},      // up in the old report
    };
    KeyDecoder d;
    d.feed(bytes("\x1b[<0;1;1M"), 0);  // the left button stays held across the turns
    drain(d);
    for (const WheelCase& c : cases) {
        d.feed(bytes(c.input), 0);
        const auto events = drain(d);
        ASSERT_EQ(events.size(), 1u) << testing::PrintToString(std::string(c.input));
        EXPECT_EQ(events[0].kind, InputEvent::Kind::mouse);
        EXPECT_EQ(events[0].wheel, c.wheel) << testing::PrintToString(std::string(c.input));
        EXPECT_EQ(events[0].column, c.column);
        EXPECT_EQ(events[0].row, c.row);
        EXPECT_EQ(events[0].buttons, 1);
    }
    // The horizontal wheel, a wheel "release" and extra buttons mean nothing, and leak nothing.
    d.feed(bytes("\x1b[<66;5;5M\x1b[<67;5;5M\x1b[<64;5;5m\x1b[<128;5;5Mq"), 0);
    const auto events = drain(d);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].key, 'q');
}

TEST(KeyDecoder, ClearDropsHeldBytesAndEvents) {
    KeyDecoder d;
    d.feed(bytes("ab\x1b[1"), 0);
    d.clear();
    d.feed(bytes("5~"), 1);
    d.expire(100);
    const auto events = drain(d);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].key, '5');
    EXPECT_EQ(events[1].key, '~');
}

}  // namespace
