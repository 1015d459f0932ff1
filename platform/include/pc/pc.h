// The PC the programs run on: text video memory, the video BIOS cursor, the keyboard through DOS,
// the clock and tick count, the mouse driver, DOS files by name and the command interpreter.
//
// Programs see only this class. Two backends derive from it: the terminal (a real POSIX tty) and
// the scripted PC of the tests. The base keeps everything that both share: video memory, the
// cursor, the key buffer, the mouse driver's state, the clock arithmetic and the rule that an
// empty poll, after a few in a row, sleeps until input or until the clock can next change what
// the waiting program does (its WaitPlan; the next tick when it has none) instead of spinning.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "pc/dos.h"
#include "pc/keys.h"
#include "pc/mouse_driver.h"

namespace pc {

using Cell = std::uint16_t;  // character in the low byte, attribute in the high byte

constexpr int screen_columns = 80;
constexpr int screen_rows = 25;
constexpr int screen_cells = screen_columns * screen_rows;

constexpr Cell make_cell(std::uint8_t ch, std::uint8_t attr) {
    return static_cast<Cell>(ch | (attr << 8));
}
constexpr std::uint8_t cell_char(Cell c) { return static_cast<std::uint8_t>(c & 0xFF); }
constexpr std::uint8_t cell_attr(Cell c) { return static_cast<std::uint8_t>(c >> 8); }

// Equipment word display bits (4-5).
constexpr std::uint16_t equipment_colour = 2 << 4;
constexpr std::uint16_t equipment_mono = 3 << 4;

// The VGA's character blink: 16 frames shown, 16 hidden, at 70 frames a second.
constexpr std::int64_t blink_half_period_frames = 16;
constexpr std::int64_t vga_frames_per_second = 70;
// Whether blinking characters show at this moment (milliseconds on any steady count).
constexpr bool blink_phase_shown(std::int64_t ms) {
    return (ms * vga_frames_per_second / (1000 * blink_half_period_frames)) % 2 == 0;
}
// The first millisecond after `ms` at which the phase changes.
constexpr std::int64_t next_blink_change(std::int64_t ms) {
    const std::int64_t half = ms * vga_frames_per_second / (1000 * blink_half_period_frames) + 1;
    const std::int64_t scaled = half * 1000 * blink_half_period_frames;
    return (scaled + vga_frames_per_second - 1) / vga_frames_per_second;
}

struct TimeOfDay {
    std::uint8_t hour = 0, minute = 0, second = 0, hundredths = 0;
    bool operator==(const TimeOfDay&) const = default;
};

// Ticks of the BIOS timer: 0x1800B0 a day, about 18.2 a second.
constexpr std::uint32_t ticks_per_day = 0x1800B0;
constexpr std::int64_t ms_per_day = 86'400'000;
std::uint32_t tick_at(std::int64_t ms_since_midnight);
std::int64_t ms_of_tick(std::uint64_t tick);  // start of that tick, may exceed a day
TimeOfDay time_of_tick(std::uint32_t tick);
TimeOfDay time_of_ms(std::int64_t ms_since_midnight);

// The first tick boundary after `ms` (milliseconds on the local clock from any midnight).
std::int64_t next_tick_boundary(std::int64_t ms);

struct CursorState {
    std::uint8_t start_line = 6, end_line = 7;  // start bit 5 set: hidden
    int column = 0, row = 0;
    bool hidden() const { return (start_line & 0x20) != 0; }
    // A cursor of three scan lines or fewer is drawn as an underline, taller as a block.
    bool underline() const { return (end_line & 0x1F) - (start_line & 0x1F) < 3; }
};

// A program ends by throwing this (fatal messages, Ctrl-C, a terminating signal, the terminal
// gone); `run` catches it and returns the status. A program may catch it on the way to keep its
// work, and then throws it on.
struct ProgramExit {
    int status;
    // The signal that ended the program, delivered again once the terminal is restored, so that
    // whoever started the program sees how it ended; 0 for none.
    int signal = 0;
};

// How a save with a backup ended.
enum class SaveResult {
    saved,         // the new file is in place, the previous one is the backup
    not_written,   // the new file could not be written; nothing changed
    no_backup,     // the backup could not be made; the previous file stays as it was
    not_replaced,  // the new file could not be put in place; the previous file was put back
};

class PC;

// A wait's word to the PC about the clock: the next moment at which what the program reads from
// the clock can change what it does. Polls that find nothing new then sleep until that moment or
// until input, instead of waking every tick. The plan is computed from the program's latest
// reading of the clock, so a tick that passes between the reading and the sleep is never lost.
// It holds while the object lives, starting as "input only", and the enclosing wait's plan holds
// again when it ends.
class WaitPlan {
public:
    explicit WaitPlan(PC& pc);
    ~WaitPlan();
    WaitPlan(const WaitPlan&) = delete;
    WaitPlan& operator=(const WaitPlan&) = delete;

    // The first tick at which time_of_day() shows another minute than at its latest reading.
    void next_minute();
    // The tick at which tick_count() - start reaches `ticks` (or midnight, which starts the count
    // again, when that comes first).
    void ticks_after(std::uint32_t start, std::uint32_t ticks);
    // The next tick: any reading of the time of day may differ from the latest one.
    void next_tick();
    // Nothing the clock says matters: only input ends the sleep.
    void input_only();

private:
    struct Saved {
        int kind;
        std::int64_t ms;
    };
    PC& pc_;
    Saved saved_;
};

class PC {
public:
    PC(const PC&) = delete;
    PC& operator=(const PC&) = delete;
    virtual ~PC() = default;

    // ---- Video -------------------------------------------------------------------------------
    // The text video memory: 80x25 cells, row-major. Programs write it directly; the backend
    // shows it whenever the program could be seen waiting.
    std::array<Cell, screen_cells>& video() { return video_; }
    const std::array<Cell, screen_cells>& video() const { return video_; }
    std::uint16_t equipment_word() const { return equipment_; }
    // BIOS set mode 3 or 7: clears the screen to blanks in attribute 7, resets the cursor.
    void set_video_mode(int mode);
    void set_cursor_type(std::uint8_t start_line, std::uint8_t end_line);
    void set_cursor_position(int column, int row);
    const CursorState& cursor() const { return cursor_; }
    // Video BIOS 10h/1003h: attribute bit 7 blinks (the default, and again after a mode set) or
    // gives the cell a bright background (iCE colours).
    void set_blink(bool blink) { blink_ = blink; }
    bool blink() const { return blink_; }
    // Whether any cell of video memory blinks now (bit 7 set while bit 7 means blink): a backend
    // that blinks cells itself needs to wake only then.
    bool blinking_cells() const;

    // ---- Keyboard (DOS) ----------------------------------------------------------------------
    bool key_waiting();       // input status; counts as a poll
    std::uint8_t read_key();  // one byte without echo; blocks until a key arrives

    // ---- Clock -------------------------------------------------------------------------------
    TimeOfDay time_of_day();     // DOS get time; counts as a poll
    std::uint32_t tick_count();  // BIOS ticks since midnight; counts as a poll

    // ---- Mouse driver (interrupt 33h) --------------------------------------------------------
    bool mouse_vector_set() const { return mouse_installed_; }  // get-vector test for a driver
    std::uint16_t mouse_reset();                                // 0xFFFF when installed
    void mouse_show() { mouse_.show(); }
    void mouse_hide() { mouse_.hide(); }
    MouseReading mouse_read();  // function 3; counts as a poll
    void mouse_set_position(int x, int y) { mouse_.set_position(x, y); }
    void mouse_set_horizontal_limits(int min, int max) { mouse_.set_horizontal_limits(min, max); }
    void mouse_set_vertical_limits(int min, int max) { mouse_.set_vertical_limits(min, max); }
    void mouse_set_text_pointer(std::uint16_t screen_mask, std::uint16_t pointer_mask) {
        mouse_.set_text_pointer(screen_mask, pointer_mask);
    }
    const MouseDriver& mouse() const { return mouse_; }

    // ---- DOS files, relative to the current directory ----------------------------------------
    std::optional<DirEntry> find_first(std::string_view pattern, std::uint16_t attributes);
    std::optional<std::vector<std::uint8_t>> read_file(std::string_view dos_name);
    // At most the first `limit` bytes: a reader takes only what its layout can use, so a file of
    // any size opens as fast as a small one, in the same memory.
    std::optional<std::vector<std::uint8_t>> read_file(std::string_view dos_name,
                                                       std::size_t limit);
    // Writes beside the final name and renames into place when complete; false when it failed,
    // in which case any earlier file of that name is untouched.
    bool write_file(std::string_view dos_name, std::span<const std::uint8_t> bytes);
    // The save of a program's own file, which keeps the previous one as `backup_name`: the new
    // file is written completely and flushed beside its final name first; only then is the backup
    // made with the DOS commands (DEL of the old backup, REN of the previous file), each checked
    // by looking at the files afterwards; then the new file is moved into place. Whatever fails,
    // the previous data stays on disk and no temporary file is left behind. `before_replace` runs
    // once the backup stands, just before the move.
    SaveResult save_with_backup(std::string_view dos_name, std::string_view backup_name,
                                std::span<const std::uint8_t> bytes,
                                const std::function<void()>& before_replace = {});
    // The backup commands alone: "DEL backup" when the backup exists, then "REN file backup" when
    // the file exists (`file_name` may be empty). True when afterwards the old backup is gone and
    // the file has become the backup.
    bool backup_file(std::string_view backup_name, std::string_view file_name);
    const std::filesystem::path& current_directory() const { return files_.directory(); }
    const DosDirectory& files() const { return files_; }

    // ---- Command interpreter ------------------------------------------------------------------
    // Runs one command line and waits for it; the result is the child's status, which the
    // programs ignore. The screen is shown first and repainted after.
    int run_command(std::string_view line);

    // ---- Leaving -----------------------------------------------------------------------------
    // The text a program leaves behind when it ends (a fatal message, a farewell line). On a
    // terminal it is written once more to the normal screen after the terminal is restored.
    void set_last_words(std::string_view text) {
        last_words_ = std::string(text);
        last_words_are_error_ = false;
    }
    // Last words that report why the program failed ("CFG.MEU Not Found"). On a terminal they go
    // to stderr as "<program>: <text>", so scripts and logs see them too.
    void set_error_message(std::string_view text) {
        last_words_ = std::string(text);
        last_words_are_error_ = true;
    }
    const std::string& last_words() const { return last_words_; }
    bool last_words_are_error() const { return last_words_are_error_; }

    // The cell as the user sees it: video memory with the mouse pointer laid over it.
    Cell shown_cell(int column, int row) const;

protected:
    PC(std::filesystem::path directory, std::filesystem::path programs_directory,
       std::uint16_t equipment, bool mouse_installed);

    // Backend hooks ---------------------------------------------------------------------------
    // Milliseconds on the local clock, counted from some midnight: the time of day and the tick
    // count take the days off, and moments to sleep until are given on this same count.
    virtual std::int64_t clock_ms() = 0;
    // The DOS time of day at that moment. As on DOS it is kept from the tick count, so it moves
    // only at tick boundaries; the scripted PC, whose time moves only in whole steps, reads its
    // clock exactly.
    virtual TimeOfDay clock_time_at(std::int64_t ms) const {
        return time_of_tick(tick_at(ms % ms_per_day));
    }
    // Takes any input that has already arrived (keys into `queue_key`, mouse into `mouse_input`),
    // without blocking.
    virtual void pump_input() = 0;
    // The program has polled several times and found nothing new: show the screen and block
    // until input arrives or the clock reaches `moment_ms` (on the count of clock_ms; none: no
    // time limit). A change of the wall clock ends the sleep too.
    virtual void idle_until(std::optional<std::int64_t> moment_ms) = 0;
    // A moment of the backend's own at which what it shows changes by itself (none: there is
    // nothing such on the screen); idle sleeps end there too.
    virtual std::optional<std::int64_t> own_moment_ms() { return std::nullopt; }
    // The program blocks on a key: show the screen and block until some input arrives.
    virtual void wait_for_any_input() = 0;
    // Runs a command line (the terminal hands the tty to the child; the script records it).
    virtual int execute_command(std::string_view line) = 0;
    // A save's temporary file now exists at this host path (empty: no longer), so a backend that
    // must end the program abruptly can still remove it.
    virtual void note_temporary_file(const std::string& /*host_path*/) {}
    // For backends: makes file operations fail on request (see DosDirectory::set_fault_hook).
    void set_file_fault_hook(std::function<bool(FileOperation)> hook) {
        files_.set_fault_hook(std::move(hook));
    }

    // For backends: input arrived.
    void queue_key(Key k);
    void queue_byte(std::uint8_t b) { keys_.push_back(b); }
    bool keys_queued() const { return !keys_.empty(); }
    MouseDriver& mouse_input() { return mouse_; }
    std::array<Cell, screen_cells> video_{};

private:
    friend class WaitPlan;
    enum PlanKind { plan_every_tick, plan_input_only, plan_at };

    void note_poll(bool found_something);
    std::int64_t read_clock();  // clock_ms(), kept as the program's latest reading
    std::int64_t next_minute_moment() const;
    std::int64_t ticks_moment(std::uint32_t start, std::uint32_t ticks) const;

    CursorState cursor_{};
    bool blink_ = true;
    std::uint16_t equipment_;
    bool mouse_installed_;
    std::deque<std::uint8_t> keys_;
    MouseDriver mouse_;
    DosDirectory files_;
    std::string last_words_;
    bool last_words_are_error_ = false;
    int empty_polls_ = 0;
    std::uint64_t mouse_seen_ = 0;
    int plan_kind_ = plan_every_tick;
    std::int64_t plan_ms_ = 0;
    std::int64_t last_reading_ms_ = 0;
};

// How many polls in a row may find nothing before the PC waits for the next tick.
constexpr int empty_polls_before_wait = 8;

}  // namespace pc
