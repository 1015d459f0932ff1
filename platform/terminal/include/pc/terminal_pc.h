// The real PC: a POSIX terminal. `run_on_terminal` is what each program's main() calls.
#pragma once

#include <poll.h>
#include <signal.h>
#include <termios.h>

#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pc/frame_encoder.h"
#include "pc/key_decoder.h"
#include "pc/pc.h"

namespace pc {

// Builds the terminal PC over /dev/tty, runs the program on it, and restores the terminal on every
// way out (return, ProgramExit, signals, crashes). Returns the program's exit status. After the
// terminal is restored, the program's last words (code page 437 text) are written to the normal
// screen, and an error message (`PC::set_error_message`, an exception, no usable terminal) goes
// to stderr as "<program_name>: <message>"; so messages thrown here carry no program name.
int run_on_terminal(std::string_view program_name, const std::function<int(PC&)>& program);

// Before a program's first screen: when the file in which it keeps work that was not saved (see
// ProgramExit) stands in the current directory, one line on the terminal says so, with `advice`;
// it stays on the terminal's normal screen.
void mention_unsaved_work(std::string_view program_name, std::string_view dos_name,
                          std::string_view advice);

// The PC on the controlling terminal. Only one may exist at a time, since signal handlers must
// find the terminal to restore it.
class TerminalPC : public PC {
public:
    // Opens /dev/tty and puts the terminal into the modes the programs need; throws
    // std::runtime_error when there is no usable terminal.
    TerminalPC();
    ~TerminalPC() override;

    // Shows video memory now, as the next wait would.
    void present();
    // Walks the mode stack back; the destructor does it too. Idempotent.
    void restore();
    // Writes text to the terminal as it is (after `restore`: to the normal screen).
    void write_to_terminal(std::string_view bytes);
    // How glyphs are sent and typed characters read: UTF-8 or code page 437 bytes.
    vt::Charset charset() const { return charset_; }

protected:
    std::int64_t clock_ms() override;
    void pump_input() override;
    void idle_until(std::optional<std::int64_t> moment_ms) override;
    std::optional<std::int64_t> own_moment_ms() override;
    void wait_for_any_input() override;
    int execute_command(std::string_view line) override;
    void note_temporary_file(const std::string& host_path) override;

private:
    struct Mode {
        std::string enter, undo;
        bool kept_for_children = false;  // stays on while a child runs (the screen, the cursor)
        bool again_after_child = false;  // entered again after a child, in case it left it
    };

    // The enter bytes of the modes `pick` selects, bottom of the stack first, and their undo
    // bytes, top first: every walk over the stack goes through these two.
    template <typename Pick>
    std::string enter_of(Pick pick) const;
    template <typename Pick>
    std::string undo_of(Pick pick) const;
    void install_signal_handlers();
    void remove_signal_handlers();
    // Puts the modes on; after a child only those it had, and those it may have left.
    void enter_modes(bool after_child);
    // Sends every mode's undo (for a child: all but those kept for it), leaving the termios
    // setting for last; `drain` first lets input in flight arrive and drops it.
    void leave_modes(bool drain, bool for_child);
    void leave_kept_modes();  // after a child's leave: the rest, back to the user's own screen
    // What a signal handler must write to restore the terminal (while a child runs: the kept
    // modes only).
    void publish_undo(bool kept_only);
    struct Wakeups {
        bool resumed = false, resized = false;
    };
    // Empties the wake pipe and says what its signals asked for.
    Wakeups read_wakeups();
    // Ctrl-Z: the user's screen back, the program stopped as a job, everything again once
    // continued.
    void suspend();
    // A child stopped by Ctrl-Z: the program stops with it; returns when continued.
    void stop_during_child();
    void ask_for_full_size();
    // Throws the ProgramExit a terminating signal asked for, if one came.
    void end_if_signalled() const;
    void read_size();
    // Smaller than the screen: a notice asks for more room and no input reaches the program.
    bool too_small() const { return columns_ < screen_columns || rows_ < screen_rows; }
    // Learns how wide the terminal draws the glyphs whose width it chooses.
    void probe_glyph_widths();
    void handle_wakeups();
    void read_tty();
    // Takes what a poll of the terminal and the wake pipe found on them.
    void take_ready(const pollfd& tty, const pollfd& wake);
    void apply_events();
    // Blocks until input, a signal, a change of the wall clock, or the local clock reaching
    // `moment_ms` (none: no limit), and takes what arrived.
    void wait(std::optional<std::int64_t> moment_ms);

    int tty_fd_ = -1;
    int wake_read_fd_ = -1, wake_write_fd_ = -1;
    int clock_timer_fd_ = -1;
    std::optional<std::int64_t> armed_real_us_;  // the moment the timer is armed for
    std::int64_t last_clock_ms_ = 0;             // the latest reading of the local clock
    termios saved_termios_{};
    termios raw_termios_{};
    std::vector<Mode> modes_;
    // Which modes are on: none, those kept while a child runs, or all.
    enum class ModesOn { none, kept, all };
    ModesOn modes_on_ = ModesOn::none;
    bool linux_console_ = false;
    bool may_stop_ = true;
    bool asked_for_size_ = false;
    vt::Charset charset_ = vt::Charset::utf8;
    // A change of the buttons was handed to the driver since the last wait; the next one waits
    // until then, so the program's polls see each press and each release.
    bool buttons_changed_since_wait_ = false;
    bool input_check_due_ = true;
    std::int64_t last_input_check_us_ = 0;
    int columns_ = 80, rows_ = 25;
    vt::FrameEncoder encoder_;
    bool bright_forced_ = false;  // ZINE_BLINK=bright
    vt::KeyDecoder decoder_;
    std::vector<char> alternate_stack_;  // crash handlers run here, so a stack overflow is caught
    stack_t old_stack_{};
    std::vector<std::pair<int, struct sigaction>> old_actions_;
    std::terminate_handler old_terminate_ = nullptr;
};

}  // namespace pc
