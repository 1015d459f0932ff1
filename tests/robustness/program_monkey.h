// A monkey for the three programs: any bytes become a magazine directory (document and background
// files, valid, poked or raw), a program to run in it and a script of keys, mouse gestures and idle
// time. The run is watched: it must end with status 0 or 1 or wait for input when the script runs
// out, never poll endlessly without waiting, keep the cursor and pointer on the screen, leave no
// half-written file behind and write nothing outside its directory.
//
// The fuzz target feeds it raw inputs; the robustness tests feed it fixed pseudo-random ones.
#pragma once

#include <algorithm>
#include <array>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "menucore/document.h"
#include "menucore/document_file.h"
#include "pc/keys.h"
#include "pc/scripted_pc.h"
#include "tintpad.h"
#include "zinekit.h"
#include "zinevue.h"

namespace monkey {

enum class Program : std::uint8_t { runtime, builder, painter };

// Polls between two waits beyond which the program is taken as spinning without waiting.
constexpr long polls_before_hang = 200'000;
constexpr int max_steps = 3000;
constexpr double max_idle_seconds = 1500.0;

// Every key the key header names, plus the Ctrl letters.
inline const std::vector<pc::Key>& named_keys() {
    namespace k = pc::key;
    static const std::vector<pc::Key> keys = [] {
        std::vector<pc::Key> v{
            k::backspace, k::tab,       k::enter,     k::esc,       k::space,     k::shift_tab,
            k::f1,        k::f2,        k::f3,        k::f4,        k::f5,        k::f6,
            k::f7,        k::f8,        k::f9,        k::f10,       k::f11,       k::f12,
            k::home,      k::up,        k::pgup,      k::left,      k::right,     k::end,
            k::down,      k::pgdn,      k::ins,       k::del,       k::ctrl_left, k::ctrl_right,
            k::ctrl_end,  k::ctrl_pgdn, k::ctrl_home, k::ctrl_pgup, k::ctrl_up,   k::ctrl_down};
        for (char c = 'a'; c <= 'z'; ++c) v.push_back(k::ctrl(c));
        return v;
    }();
    return keys;
}

// Reads the input front to back; past its end every byte reads as zero.
class ByteReader {
public:
    explicit ByteReader(std::span<const std::uint8_t> data) : data_(data) {}
    std::uint8_t byte() { return pos_ < data_.size() ? data_[pos_++] : 0; }
    int word() { return byte() | (byte() << 8); }
    bool done() const { return pos_ >= data_.size(); }
    std::vector<std::uint8_t> bytes(std::size_t n) {
        n = std::min(n, data_.size() - std::min(pos_, data_.size()));
        std::vector<std::uint8_t> out(data_.begin() + static_cast<std::ptrdiff_t>(pos_),
                                      data_.begin() + static_cast<std::ptrdiff_t>(pos_ + n));
        pos_ += n;
        return out;
    }

private:
    std::span<const std::uint8_t> data_;
    std::size_t pos_ = 0;
};

struct Fault {
    std::string what;
};

// A scripted PC that counts the polls between two waits and checks the screen each time the
// program is seen waiting.
class WatchedPC : public pc::ScriptedPC {
public:
    using ScriptedPC::ScriptedPC;
    std::function<std::string()> extra_check;  // a program's own screen invariant

protected:
    void pump_input() override { count_poll(); }
    void idle_until(std::optional<std::int64_t> moment_ms) override {
        check_waiting();
        ScriptedPC::idle_until(moment_ms);
    }
    void wait_for_any_input() override {
        check_waiting();
        ScriptedPC::wait_for_any_input();
    }
    int execute_command(std::string_view line) override {
        count_poll();
        return ScriptedPC::execute_command(line);
    }

private:
    void count_poll() {
        if (++polls_ > polls_before_hang)
            throw Fault{"spins without waiting: " + std::to_string(polls_before_hang) +
                        " polls with nothing shown"};
    }
    void check_waiting() {
        polls_ = 0;
        const auto& c = cursor();
        if (!c.hidden() && (c.column < 0 || c.column >= pc::screen_columns || c.row < 0 ||
                            c.row >= pc::screen_rows))
            throw Fault{"visible cursor off the screen at " + std::to_string(c.column) + "," +
                        std::to_string(c.row)};
        const auto& m = mouse();
        if (m.column() < 0 || m.column() >= pc::screen_columns || m.row() < 0 ||
            m.row() >= pc::screen_rows)
            throw Fault{"mouse pointer off the screen"};
        if (extra_check) {
            std::string fault = extra_check();
            if (!fault.empty()) throw Fault{std::move(fault)};
        }
    }
    long polls_ = 0;
};

namespace detail {

inline std::vector<menucore::Word*> word_fields(menucore::MenuDocument& d) {
    std::vector<menucore::Word*> w{&d.hues.outer_hue,
                                   &d.hues.frame_hue,
                                   &d.hues.text_hue,
                                   &d.hues.instruct_hue,
                                   &d.hues.highlight_hue,
                                   &d.hues.highlight_frame_hue,
                                   &d.title_length,
                                   &d.frame_style,
                                   &d.shading,
                                   &d.blink_area.blink_left,
                                   &d.blink_area.blink_right,
                                   &d.blink_area.blink_top,
                                   &d.blink_area.blink_bottom,
                                   &d.topic_count,
                                   &d.box_column_count,
                                   &d.popup_enabled,
                                   &d.screensaver_enabled,
                                   &d.custom_background};
    for (auto& t : d.topics) w.push_back(&t.line_count);
    return w;
}

// A design with every topic and line in use, so the menus have something to walk.
inline menucore::MenuDocument full_document() {
    auto d = menucore::default_document();
    d.topic_count = 5;
    for (std::size_t t = 0; t < d.topics.size(); ++t) {
        auto& topic = d.topics[t];
        menucore::set_field(topic.title, "Topic " + std::to_string(t + 1));
        topic.line_count = static_cast<menucore::Word>(3 + 2 * t % 8);
        for (std::size_t l = 0; l < topic.selections.size(); ++l) {
            menucore::set_field(topic.selections[l], "Line " + std::to_string(l + 1));
            menucore::set_field(topic.commands[l], "VIEW F" + std::to_string(l) + ".TXT");
        }
    }
    menucore::set_field(d.popup_command, "POPUP.EXE");
    menucore::set_field(d.screensaver_command, "SAVER");
    return d;
}

// The bytes of a document file: none, a design encoded and poked, or raw bytes.
inline std::optional<std::vector<std::uint8_t>> document_file(ByteReader& in) {
    const std::uint8_t kind = in.byte();
    if (kind % 8 == 0) return std::nullopt;
    if (kind % 8 == 7) return in.bytes(static_cast<std::size_t>(in.word() % 8192));
    auto doc = kind & 0x10 ? full_document() : menucore::default_document();
    const auto fields = word_fields(doc);
    for (int pokes = in.byte() % 6; pokes > 0; --pokes) {
        const std::uint8_t which = in.byte();
        const int value = which & 0x80 ? in.word() : in.byte() % 16;
        *fields[which % fields.size()] = static_cast<menucore::Word>(value);
    }
    auto bytes = menucore::encode_document(doc);
    for (int pokes = in.byte() % 6; pokes > 0; --pokes) {
        const auto at = static_cast<std::size_t>(in.word()) % bytes.size();
        bytes[at] = in.byte();
    }
    if (kind & 0x20) bytes.resize(static_cast<std::size_t>(in.word()) % bytes.size());
    return bytes;
}

// The bytes of a background file: none, a full picture of one cell with a few changes, or raw.
inline std::optional<std::vector<std::uint8_t>> background_file(ByteReader& in) {
    const std::uint8_t kind = in.byte();
    if (kind % 4 == 0) return std::nullopt;
    if (kind % 4 == 3) return in.bytes(static_cast<std::size_t>(in.word() % 5000));
    std::vector<std::uint8_t> bytes(menucore::background_file_bytes);
    const std::uint8_t ch = in.byte(), attr = in.byte();
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) bytes[i] = ch, bytes[i + 1] = attr;
    for (int pokes = in.byte() % 8; pokes > 0; --pokes)
        bytes[static_cast<std::size_t>(in.word()) % bytes.size()] = in.byte();
    return bytes;
}

// DEL or REN of plain names in the magazine directory: the backups the programs make, which the
// monkey carries out so a save meets the files as DOS leaves them. Nothing else reaches a shell.
inline bool plain_file_command(std::string_view line) {
    const auto upper = [](char c) { return static_cast<char>(c & ~0x20); };
    if (line.size() < 5 || line[3] != ' ') return false;
    const std::string verb{upper(line[0]), upper(line[1]), upper(line[2])};
    if (verb != "DEL" && verb != "REN") return false;
    const auto names = line.substr(4);
    if (names.empty() || names.find("..") != std::string_view::npos) return false;
    int words = 1;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const char c = names[i];
        if (c == ' ' && i > 0 && i + 1 < names.size() && names[i - 1] != ' ')
            ++words;
        else if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.')
            return false;
    }
    return words <= 2;
}

inline std::string name_of(const std::filesystem::path& p) { return p.filename().string(); }

}  // namespace detail

// What the command interpreter does with the programs' command lines.
enum class Commands : std::uint8_t { record, scribble, paint, fail, count };

struct Outcome {
    std::string fault;  // empty when the run held every rule, else what broke
    std::optional<int> status;
    std::size_t steps = 0, steps_left = 0;  // of the script
    std::vector<std::string> commands;      // the command lines the program ran
};

// Runs one monkey input and tells how it went.
inline Outcome run_monkey(std::span<const std::uint8_t> data) {
    Outcome outcome;
    const auto broke = [&](std::string what) {
        outcome.fault = std::move(what);
        return outcome;
    };
    ByteReader in(data);
    const auto program = static_cast<Program>(in.byte() % 3);
    const std::uint8_t flags = in.byte();
    const std::uint8_t clock = in.byte();

    pc::ScratchDirectory outer;
    const auto magazine = outer.path() / "MAG";
    const auto programs = outer.path() / "BIN";
    std::filesystem::create_directory(magazine);
    std::filesystem::create_directory(programs);

    struct Written {
        std::string name;
        std::optional<std::vector<std::uint8_t>> bytes;
    };
    std::vector<Written> files{{"CFG.MEU", detail::document_file(in)},
                               {"CFG.MNN", detail::document_file(in)},
                               {"BACKG.MEU", detail::background_file(in)},
                               {"BACKG.MNN", detail::background_file(in)}};
    for (const auto& f : files)
        if (f.bytes) {
            std::ofstream out(magazine / f.name, std::ios::binary);
            out.write(reinterpret_cast<const char*>(f.bytes->data()),
                      static_cast<std::streamsize>(f.bytes->size()));
        }
    if (flags & 0x08) {
        // A painter to find: the builder then offers to run it.
        std::ofstream(programs / "tintpad") << "#!/bin/sh\n";
        std::filesystem::permissions(programs / "tintpad", std::filesystem::perms::owner_all);
    }
    const std::uint8_t argument_kind = in.byte();

    pc::ScriptedOptions options;
    options.directory = magazine;
    options.programs_directory = programs;
    options.monochrome = (flags & 0x01) != 0;
    options.mouse = (flags & 0x06) != 0x06;
    options.start = clock >= 240 ? pc::TimeOfDay{23, 59, static_cast<std::uint8_t>(clock - 190), 0}
                                 : pc::TimeOfDay{static_cast<std::uint8_t>(clock % 24),
                                                 static_cast<std::uint8_t>(clock % 60), 0, 0};
    WatchedPC machine(options);

    auto commands = static_cast<Commands>((flags >> 4) % static_cast<int>(Commands::count));
    std::uint8_t scribble = flags;
    machine.on_command([&](pc::ScriptedPC& p, std::string_view line) {
        if (commands != Commands::fail && detail::plain_file_command(line))
            return p.run_real_interpreter(line);
        switch (commands) {
            case Commands::record:
                return 0;
            case Commands::scribble:
                // A child that draws over the whole screen, as a viewer would.
                for (auto& cell : p.video())
                    cell = pc::make_cell(scribble, static_cast<std::uint8_t>(scribble ^ 0x5A));
                ++scribble;
                return 0;
            case Commands::paint: {
                // The painter saving a picture.
                std::vector<std::uint8_t> picture(menucore::background_file_bytes, scribble);
                p.write_file("BACKG.MNN", picture);
                return 0;
            }
            default:
                return 1;
        }
    });

    // The script.
    double idle_left = max_idle_seconds;
    const auto& keys = named_keys();
    for (int steps = 0; steps < max_steps && !in.done(); ++steps) {
        const std::uint8_t op = in.byte();
        const auto column = [&] { return in.byte() % pc::screen_columns; };
        const auto row = [&] { return in.byte() % pc::screen_rows; };
        switch (op % 16) {
            case 0:
            case 1:
            case 2:
            case 3:
                machine.press(static_cast<pc::Key>(std::max<std::uint8_t>(in.byte(), 1)));
                break;
            case 4:
            case 5:
            case 6:
                machine.press(keys[in.byte() % keys.size()]);
                break;
            case 7: {
                const int c = column(), r = row();
                machine.move_mouse(c, r);
                break;
            }
            case 8:
            case 9: {
                const int c = column(), r = row();
                const auto button = static_cast<std::uint16_t>(1 + in.byte() % 3);
                if (op % 16 == 8)
                    machine.mouse_down(c, r, button);
                else
                    machine.mouse_up(c, r, button);
                break;
            }
            case 10: {
                const int c = column(), r = row();
                machine.idle(0.1).click(c, r, static_cast<std::uint16_t>(1 + in.byte() % 2));
                break;
            }
            case 11:
            case 12: {
                const double seconds =
                    op % 16 == 11 ? 0.05 + in.byte() / 50.0 : 0.05 + in.word() % 8000 / 20.0;
                const double s = std::min(seconds, idle_left);
                if (s > 0) machine.idle(s), idle_left -= s;
                break;
            }
            case 13: {
                const auto text = in.bytes(static_cast<std::size_t>(1 + in.byte() % 12));
                for (auto b : text)
                    machine.press(static_cast<pc::Key>(std::max<std::uint8_t>(b, 1)));
                break;
            }
            case 14:
                machine.press(op & 0x10 ? pc::key::enter : pc::key::esc);
                break;
            default:
                commands = static_cast<Commands>(in.byte() % static_cast<int>(Commands::count));
                break;
        }
    }

    outcome.steps = machine.steps_left();
    std::optional<int> status;
    try {
        switch (program) {
            case Program::runtime: {
                auto vue = std::make_unique<zinevue::Zinevue>(machine);
                machine.extra_check = [&vue, &machine]() -> std::string {
                    if (vue->mouse_present &&
                        machine.mouse().visible() != (vue->pointer_shown != 0))
                        return "mouse pointer shown " + std::to_string(machine.mouse().visible()) +
                               " while the menu believes " + std::to_string(vue->pointer_shown);
                    return {};
                };
                status = pc::run_scripted([&] { return vue->run(0, nullptr); });
                machine.extra_check = nullptr;
                break;
            }
            case Program::builder: {
                auto kit = std::make_unique<zinekit::Zinekit>(machine);
                status = pc::run_scripted([&] { return kit->run(0, nullptr); });
                break;
            }
            case Program::painter: {
                std::string argument;
                switch (argument_kind % 5) {
                    case 1:
                        argument = "BACKG.MNN";
                        break;
                    case 2:
                        argument = "backg.meu";
                        break;
                    case 3:
                        argument = "NOSUCH.MNN";
                        break;
                    case 4:
                        argument =
                            std::string(1, static_cast<char>('A' + argument_kind % 26)) + ".MNN";
                        break;
                    default:
                        break;
                }
                std::vector<const char*> argv{"TINTPAD"};
                if (!argument.empty()) argv.push_back(argument.c_str());
                auto paint = std::make_unique<tintpad::Tintpad>(machine);
                status = pc::run_scripted(
                    [&] { return paint->run(static_cast<int>(argv.size()), argv.data()); });
                break;
            }
        }
    } catch (const Fault& f) {
        return broke(f.what);
    }
    outcome.status = status;
    outcome.steps_left = machine.steps_left();
    outcome.commands = machine.commands();

    if (status && *status != 0 && *status != 1)
        return broke("ended with status " + std::to_string(*status));
    if (status) {
        // What a program leaves behind for the command prompt: a cursor, and no mouse pointer.
        const auto& c = machine.cursor();
        if (c.hidden()) return broke("ended with the cursor hidden");
        if (c.column < 0 || c.column >= pc::screen_columns || c.row < 0 || c.row >= pc::screen_rows)
            return broke("ended with the cursor off the screen");
        if (machine.mouse().visible()) return broke("ended with the mouse pointer shown");
    }

    // Files: nothing outside the magazine, no temporary left, saved files complete.
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(outer.path(), ec)) {
        const auto name = detail::name_of(e.path());
        if (name != "MAG" && name != "BIN") return broke("wrote outside its directory: " + name);
    }
    for (const auto& e : std::filesystem::directory_iterator(programs, ec)) {
        if (detail::name_of(e.path()) != "tintpad")
            return broke("wrote into the programs directory: " + detail::name_of(e.path()));
    }
    for (const auto& e : std::filesystem::directory_iterator(magazine, ec)) {
        const auto name = detail::name_of(e.path());
        if (name.starts_with('.') && name.find(".tmp") != std::string::npos)
            return broke("left a half-written file: " + name);
    }
    for (const auto& f : files) {
        if (f.name != "CFG.MNN" && f.name != "BACKG.MNN") continue;
        const auto now = machine.read_file(f.name);
        if (!now || now == f.bytes) continue;
        if (f.name == "BACKG.MNN" && now->size() != menucore::background_file_bytes)
            return broke("saved BACKG.MNN of " + std::to_string(now->size()) + " bytes");
        if (f.name == "CFG.MNN") {
            // A saved design reads back as itself. The last word, the custom background switch,
            // is never taken back from a saved file: the end marker before it is read in its
            // place, so a reload turns the custom background off.
            auto reread = menucore::default_document();
            menucore::decode_document(*now, reread, menucore::Reader::builder);
            auto again = menucore::encode_document(reread);
            if (again.size() == now->size() && again.size() >= 2)
                std::copy(now->end() - 2, now->end(), again.end() - 2);
            if (again != *now) {
                const auto at = static_cast<std::size_t>(
                    std::mismatch(again.begin(), again.end(), now->begin(), now->end()).first -
                    again.begin());
                return broke("saved CFG.MNN of " + std::to_string(now->size()) +
                             " bytes reads back differently from byte " + std::to_string(at));
            }
        }
    }
    return outcome;
}

}  // namespace monkey
