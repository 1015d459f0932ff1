// The scripted PC of the tests. A test writes what happens, in order (keys, mouse moves, presses
// and releases at cells, idle time, snapshot marks), runs the program object on it, and reads the
// screen, the snapshots, the files in the program's directory and the commands that were run.
//
// Time is virtual and passes only during idle steps. A step is applied when the program is seen
// waiting (a few empty polls in a row, or a blocking key read), so the program meets each event
// as it would meet a real one. A polling wait sleeps to the moment its WaitPlan names, tick
// boundary by tick boundary, so the program sees the clock exactly where a real one would wake.
// When the script runs out while the program waits, ScriptEnded is thrown; `run_scripted` turns
// that into "no exit status".
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "pc/pc.h"

namespace pc {

struct ScriptEnded {};

struct ScriptedOptions {
    std::filesystem::path directory;           // the program's current directory
    std::filesystem::path programs_directory;  // where the installed programs are; empty: directory
    bool mouse = true;                         // a mouse driver is installed
    bool monochrome = false;                   // equipment word says monochrome
    TimeOfDay start{10, 0, 0, 0};              // time of day when the run starts
    // Blinks cells itself, as a terminal backend does with ZINE_BLINK=soft: the PC then wakes
    // at each change of the blink's phase while blinking cells are on the screen.
    bool soft_blink = false;
};

using Screen = std::array<Cell, screen_cells>;

struct Snapshot {
    std::string name;
    Screen cells{};  // video memory
    Screen shown{};  // what the user sees: with the mouse pointer laid over it
    CursorState cursor{};
    bool blink = true;  // attribute bit 7 blinks (else: a bright background, iCE colours)
};

// Reading a screen: rows as text (code page 437 shown as Unicode, character 0 as a blank).
std::string row_text(const Screen& screen, int row);
std::string text_at(const Screen& screen, int column, int row, int width);
std::string screen_text(const Screen& screen);  // 25 lines, each ended by '\n'
inline std::uint8_t attr_at(const Screen& s, int column, int row) {
    return cell_attr(s[static_cast<std::size_t>(row * screen_columns + column)]);
}
inline std::uint8_t char_at(const Screen& s, int column, int row) {
    return cell_char(s[static_cast<std::size_t>(row * screen_columns + column)]);
}

class ScriptedPC : public PC {
public:
    explicit ScriptedPC(ScriptedOptions options);

    // ---- The script, in order ----------------------------------------------------------------
    ScriptedPC& type(std::string_view text);  // every byte one key: "\r" Enter, "\x1b" Esc
    ScriptedPC& press(Key key, int times = 1);
    ScriptedPC& keys(std::initializer_list<Key> keys);
    ScriptedPC& move_mouse(int column, int row);  // buttons stay as they are
    // Buttons: 1 left, 2 right, 4 middle. Cells off the 80x25 screen stand for a larger
    // terminal's cells around it.
    ScriptedPC& mouse_down(int column, int row, std::uint16_t button = 1);
    ScriptedPC& mouse_up(int column, int row, std::uint16_t button = 1);
    ScriptedPC& click(int column, int row, std::uint16_t button = 1);  // down, then up
    ScriptedPC& wheel(int column, int row, int notches);  // negative up, positive down
    ScriptedPC& idle(double seconds);
    ScriptedPC& snapshot(std::string name);
    // The terminal goes away while the program waits, as on a hang-up: it ends with status 129.
    ScriptedPC& hang_up();

    // ---- What happened -----------------------------------------------------------------------
    Screen screen() const { return video(); }
    Screen shown_screen() const;
    std::string row(int r) const { return row_text(video(), r); }
    std::string text(int column, int row, int width) const { return text_at(video(), column, row, width); }
    std::string screen_text() const { return pc::screen_text(video()); }
    std::uint8_t attr(int column, int row) const { return attr_at(video(), column, row); }
    std::uint8_t character(int column, int row) const { return char_at(video(), column, row); }
    const std::vector<Snapshot>& snapshots() const { return snapshots_; }
    const Snapshot& snapshot_named(std::string_view name) const;  // throws when missing
    const std::vector<std::string>& commands() const { return commands_; }
    std::size_t steps_left() const { return steps_.size(); }
    std::int64_t now_ms() const { return now_ms_; }
    // What the user saw and when: the screen each time the program was seen waiting with a
    // screen other than the one before (in video memory or as shown), with the virtual time.
    struct Frame {
        std::int64_t ms;
        Screen cells;  // video memory
        Screen shown;  // with the mouse pointer laid over it
    };
    const std::vector<Frame>& frames() const { return frames_; }
    // How often the program slept in a polling wait (each one a wake-up on a real terminal).
    std::size_t sleeps() const { return sleeps_; }

    // A handler for the command interpreter: create files, write to the screen as a child would,
    // or run the real interpreter. Without one, commands are only recorded and return 0.
    using CommandHandler = std::function<int(ScriptedPC&, std::string_view)>;
    void on_command(CommandHandler handler) { handler_ = std::move(handler); }
    // The real interpreter in the program's directory, its console on /dev/null.
    int run_real_interpreter(std::string_view line);

    // A disk that refuses: the next write, rename or removal of a file (by the program, the
    // platform's saves or the real interpreter's DEL and REN) fails, after `skip` more of its kind
    // have succeeded. Each call adds one failure.
    ScriptedPC& fail_file_operation(FileOperation operation, int skip = 0);

protected:
    std::int64_t clock_ms() override { return now_ms_; }
    TimeOfDay clock_time_at(std::int64_t ms) const override { return time_of_ms(ms % ms_per_day); }
    void pump_input() override {}
    void idle_until(std::optional<std::int64_t> moment_ms) override;
    std::optional<std::int64_t> own_moment_ms() override;
    void wait_for_any_input() override;
    int execute_command(std::string_view line) override;

private:
    struct KeyStep { Key key; };
    struct MouseStep { int column, row; std::uint16_t buttons; int wheel = 0; };
    struct IdleStep { std::int64_t ms; };
    struct SnapshotStep { std::string name; };
    struct HangUpStep {};
    using Step = std::variant<KeyStep, MouseStep, IdleStep, SnapshotStep, HangUpStep>;

    // Applies steps until one gives the program something to see. A blocking wait lets idle
    // time pass whole; a polling wait lets it pass tick by tick up to the first tick boundary at
    // or after `moment_ms` (none: the idle step's end), where the program looks again. The end of
    // an idle step is always a moment the program looks.
    void advance(bool blocking, std::optional<std::int64_t> moment_ms = std::nullopt);
    void take_snapshot(std::string name);
    void note_frame();

    std::deque<Step> steps_;
    std::uint16_t scripted_buttons_ = 0;
    int scripted_column_ = 0, scripted_row_ = 0;
    std::int64_t now_ms_;
    bool soft_blink_;
    std::vector<Snapshot> snapshots_;
    std::vector<std::string> commands_;
    std::vector<Frame> frames_;
    std::size_t sleeps_ = 0;
    CommandHandler handler_;
    struct PendingFault {
        FileOperation operation;
        int skip;
    };
    std::vector<PendingFault> faults_;
};

// Runs a program entry (returning its exit status) on a scripted PC: its status, or nullopt when
// the script ran out while it waited. ProgramExit is taken as the status too.
template <class Program>
std::optional<int> run_scripted(Program&& program) {
    try {
        return program();
    } catch (const ScriptEnded&) {
        return std::nullopt;
    } catch (const ProgramExit& e) {
        return e.status;
    }
}

// A fresh directory for one test, removed with everything in it at the end.
class ScratchDirectory {
public:
    ScratchDirectory();
    ~ScratchDirectory();
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;
    const std::filesystem::path& path() const { return path_; }
    void write(std::string_view name, std::string_view bytes) const;
    void write(std::string_view name, const std::vector<std::uint8_t>& bytes) const;
    std::optional<std::vector<std::uint8_t>> read(std::string_view name) const;
    bool exists(std::string_view name) const;

private:
    std::filesystem::path path_;
};

}  // namespace pc
