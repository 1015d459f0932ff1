#include "pc/terminal_pc.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/timerfd.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string_view>

#include "pc/command_line.h"
#include "pc/cp437.h"
#include "pc/dos.h"

namespace pc {
namespace {

// Signal handlers cannot reach the TerminalPC object, yet a crash or a kill must still give the
// user a working terminal. So the little they need lives here: the tty, the self-pipe that wakes
// the wait, the termios to put back and the bytes that undo the modes. It is filled when the
// terminal PC is built, rewritten (with the signals blocked) whenever its modes change, and
// cleared when it is destroyed; nothing else keeps process-wide state.
struct SignalState {
    volatile std::sig_atomic_t modes_on = 0;
    int tty_fd = -1;
    int wake_fd = -1;
    termios saved{};
    char undo[512]{};
    std::size_t undo_length = 0;
    // The first signal that asked the program to end; the program ends at its next look at the
    // terminal, keeping its work on the way.
    volatile std::sig_atomic_t ending_signal = 0;
    // A save's temporary file, removed when the program must end at once; the length is set
    // last, so a handler never sees half a name.
    char temporary[4096]{};
    volatile std::sig_atomic_t temporary_length = 0;
};
SignalState signal_state;

// Signals that may come from the program's own fault: the terminal is restored at once and the
// signal delivered again, since the program cannot go on.
constexpr int crash_signals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS};
// A program given more than this to end after a signal is ended anyway (it may be waiting for a
// child that does not end).
constexpr unsigned ending_grace_seconds = 3;

// Every other signal whose default action ends the process: the program is asked to end in
// order, as after the terminal went away. SIGXFSZ is not among them: it is ignored, so a write
// past the file size limit fails like a write to a full disk, and the save says so.
template <typename F>
void for_each_ending_signal(F&& f) {
    for (int s : {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2, SIGIO,
                  SIGPROF, SIGVTALRM, SIGXCPU, SIGPWR, SIGSTKFLT})
        f(s);
    for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) f(s);
}

// Signals whose handlers write to the terminal or the wake pipe: blocked while we do so, so
// their bytes never land inside one of our escape sequences.
sigset_t deferred_signals() {
    sigset_t set;
    ::sigemptyset(&set);
    for_each_ending_signal([&set](int s) { ::sigaddset(&set, s); });
    for (int s : {SIGTSTP, SIGCONT, SIGWINCH}) ::sigaddset(&set, s);
    return set;
}

void write_raw(int fd, const char* data, std::size_t length) {
    while (length > 0) {
        const ssize_t n = ::write(fd, data, length);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN) {
                pollfd p{fd, POLLOUT, 0};
                ::poll(&p, 1, 100);
                continue;
            }
            return;
        }
        data += n;
        length -= static_cast<std::size_t>(n);
    }
}

// Async-signal-safe: write and tcsetattr only.
void restore_terminal_from_signal() {
    SignalState& s = signal_state;
    if (!s.modes_on || s.tty_fd < 0) return;
    s.modes_on = 0;
    write_raw(s.tty_fd, s.undo, s.undo_length);
    ::tcsetattr(s.tty_fd, TCSANOW, &s.saved);
}

void remove_temporary_from_signal() {
    SignalState& s = signal_state;
    if (s.temporary_length > 0) ::unlink(s.temporary);
    s.temporary_length = 0;
}

void wake(char why) {
    const int saved_errno = errno;
    if (signal_state.wake_fd >= 0) {
        [[maybe_unused]] const ssize_t n = ::write(signal_state.wake_fd, &why, 1);
    }
    errno = saved_errno;
}

// Restores the terminal and ends the process by `sig` with its default action, once the handler
// that calls this returns (the signal is blocked until then).
void end_now(int sig) {
    restore_terminal_from_signal();
    remove_temporary_from_signal();
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    ::sigemptyset(&dfl.sa_mask);
    ::sigaction(sig, &dfl, nullptr);
    ::raise(sig);
}

void on_fatal_signal(int sig) { end_now(sig); }

void on_ending_signal(int sig) {
    SignalState& s = signal_state;
    if (s.ending_signal == 0) {
        s.ending_signal = sig;
        wake('T');
        ::alarm(ending_grace_seconds);
        return;
    }
    // A second signal, or the grace is over: end now, as the first signal asked.
    end_now(s.ending_signal);
}

// Stops as the shell's job: SIGTSTP with its default action, to this process or to its whole
// process group (as Ctrl-Z does, so a script that started the program stops with it), and returns
// once continued. The kernel does not stop a group that no shell can continue (an orphaned one,
// started without job control): then this returns at once and nothing is left stopped.
// Async-signal-safe.
void stop_as_job(bool whole_group) {
    struct sigaction dfl {
    }, ours{};
    dfl.sa_handler = SIG_DFL;
    ::sigemptyset(&dfl.sa_mask);
    ::sigaction(SIGTSTP, &dfl, &ours);
    sigset_t tstp, old;
    ::sigemptyset(&tstp);
    ::sigaddset(&tstp, SIGTSTP);
    ::sigprocmask(SIG_UNBLOCK, &tstp, &old);
    if (whole_group)
        ::kill(0, SIGTSTP);
    else
        ::raise(SIGTSTP);
    ::sigprocmask(SIG_SETMASK, &old, nullptr);
    ::sigaction(SIGTSTP, &ours, nullptr);
}

void on_stop_signal(int) {
    const int saved_errno = errno;
    restore_terminal_from_signal();
    stop_as_job(false);
    // Continued: the wait puts the modes back and repaints.
    wake('C');
    errno = saved_errno;
}

void on_wake_signal(int sig) { wake(sig == SIGWINCH ? 'W' : 'C'); }

void on_ignored_signal(int) {}

void on_terminate() {
    restore_terminal_from_signal();
    remove_temporary_from_signal();
    std::abort();
}

class SignalBlock {
public:
    SignalBlock() {
        const sigset_t set = deferred_signals();
        ::sigprocmask(SIG_BLOCK, &set, &old_);
    }
    ~SignalBlock() { ::sigprocmask(SIG_SETMASK, &old_, nullptr); }
    SignalBlock(const SignalBlock&) = delete;
    SignalBlock& operator=(const SignalBlock&) = delete;

private:
    sigset_t old_;
};

std::string environment(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

bool is_linux_console(const std::string& term) { return term.rfind("linux", 0) == 0; }

// Terminals named like the old colourless DEC ones (vt52, vt100, vt220 ...), unless the name
// says colour, and the monochrome variants that terminal descriptions end in -m or -mono.
bool colourless_terminal(const std::string& term) {
    if (term.empty() || term == "dumb") return true;
    if (term.ends_with("-m") || term.ends_with("-mono")) return true;
    if (term.size() > 2 && term.compare(0, 2, "vt") == 0 && term[2] >= '0' && term[2] <= '9')
        return term.find("color") == std::string::npos;
    return false;
}

std::uint16_t display_equipment() {
    if (!environment("NO_COLOR").empty()) return equipment_mono;
    return colourless_terminal(environment("TERM")) ? equipment_mono : equipment_colour;
}

bool terminal_has_mouse() {
    // xterm-like terminals report the mouse; the Linux console has none without GPM.
    const std::string term = environment("TERM");
    return !term.empty() && term != "dumb" && !is_linux_console(term);
}

std::filesystem::path programs_directory() {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return std::filesystem::current_path();
    return exe.parent_path();
}

// How frames are encoded, from what the terminal PC has already worked out (its glyphs, whether
// it is the Linux console, its display kind) and the colour and blink settings.
vt::EncoderOptions encoder_options(vt::Charset charset, bool linux_console,
                                   std::uint16_t equipment) {
    vt::EncoderOptions o;
    o.charset = charset;
    const std::string colorterm = environment("COLORTERM");
    if (equipment == equipment_mono)
        o.colours = vt::ColourDepth::monochrome;
    else if (colorterm == "truecolor" || colorterm == "24bit")
        o.colours = vt::ColourDepth::truecolor;
    o.cursor = linux_console ? vt::CursorDialect::linux_console : vt::CursorDialect::xterm;
    o.soft_blink = environment("ZINE_BLINK") == "soft";
    return o;
}

// ZINE_BLINK=bright: attribute bit 7 is always shown as a bright background.
bool bright_backgrounds_forced() { return environment("ZINE_BLINK") == "bright"; }

// Whether the terminal TERM names can move the cursor to a cell: not "dumb", not unnamed, and not
// one whose terminfo entry lacks cursor addressing (the "cup" string). A name without an entry
// here is taken to be able to: every terminal emulator of today can.
bool terminal_can_address_cursor(const std::string& term) {
    if (term.empty() || term == "dumb") return false;
    if (term.find('/') != std::string::npos || term.size() > 128) return true;
    std::vector<std::string> directories;
    if (const std::string own = environment("TERMINFO"); !own.empty()) directories.push_back(own);
    if (const std::string home = environment("HOME"); !home.empty())
        directories.push_back(home + "/.terminfo");
    const std::string system[] = {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"};
    std::string list = environment("TERMINFO_DIRS");
    for (std::size_t start = 0; !list.empty() && start <= list.size();) {
        const std::size_t end = std::min(list.find(':', start), list.size());
        if (end > start) directories.push_back(list.substr(start, end - start));
        start = end + 1;
    }
    directories.insert(directories.end(), std::begin(system), std::end(system));
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(term[0]));
    for (const std::string& dir : directories) {
        for (const std::string& sub : {std::string(1, term[0]), std::string(hex)}) {
            std::ifstream in(dir + "/" + sub + "/" + term, std::ios::binary);
            if (!in) continue;
            const std::string entry((std::istreambuf_iterator<char>(in)), {});
            auto word = [&](std::size_t at) -> int {
                if (at + 1 >= entry.size()) return -1;
                return static_cast<unsigned char>(entry[at]) |
                       static_cast<unsigned char>(entry[at + 1]) << 8;
            };
            // The compiled entry: a header of six 16-bit words (magic, then the sizes of the
            // names, the booleans, the numbers, the string offsets and the string table).
            const int magic = word(0);
            if (magic != 0432 && magic != 01036) return true;
            const int number_size = magic == 01036 ? 4 : 2;
            const int names = word(2), booleans = word(4), numbers = word(6), strings = word(8);
            constexpr int cursor_address = 10;
            if (names < 0 || booleans < 0 || numbers < 0 || strings <= cursor_address) return false;
            std::size_t at = 12 + static_cast<std::size_t>(names + booleans);
            if (at % 2 != 0) ++at;
            at += static_cast<std::size_t>(numbers * number_size + cursor_address * 2);
            const int offset = word(at);
            return offset >= 0 && offset < 0xFFFE;
        }
    }
    return true;
}

std::int64_t monotonic_us() {
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1'000'000 + ts.tv_nsec / 1000;
}

std::int64_t monotonic_ms() { return monotonic_us() / 1000; }

// Reads what the terminal sends for at most `within_ms`, handing each read to `enough`, until it
// says so, the time is up or the terminal has nothing more to give.
template <typename Enough>
void read_terminal_for(int fd, std::int64_t within_ms, Enough&& enough) {
    const std::int64_t give_up = monotonic_ms() + within_ms;
    for (std::int64_t now = monotonic_ms(); now < give_up; now = monotonic_ms()) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(give_up - now)) <= 0 || !(p.revents & POLLIN)) break;
        char buffer[4096];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0) break;
        if (enough(std::string_view(buffer, static_cast<std::size_t>(n)))) break;
    }
}

// The local clock: microseconds since the epoch as the local time zone counts them, so that
// midnights fall on whole days. Also gives the zone's offset, to turn local moments back into
// the real-time clock's.
std::int64_t local_us(std::int64_t* offset_us = nullptr) {
    timespec ts{};
    ::clock_gettime(CLOCK_REALTIME, &ts);
    tm local{};
    const time_t seconds = ts.tv_sec;
    ::localtime_r(&seconds, &local);
    const std::int64_t offset = static_cast<std::int64_t>(local.tm_gmtoff) * 1'000'000;
    if (offset_us) *offset_us = offset;
    return static_cast<std::int64_t>(ts.tv_sec) * 1'000'000 + ts.tv_nsec / 1000 + offset;
}

std::string last_words_text(const std::string& cp437, vt::Charset charset) {
    if (charset == vt::Charset::cp437) return cp437;
    std::string out;
    for (unsigned char ch : cp437) {
        if (ch == '\n' || ch == '\r' || ch == '\t' || (ch >= 0x20 && ch < 0x7F))
            out += static_cast<char>(ch);
        else
            append_utf8(out, cp437_to_unicode(ch));
    }
    return out;
}

}  // namespace

TerminalPC::TerminalPC()
    : PC(std::filesystem::current_path(), programs_directory(), display_equipment(),
         terminal_has_mouse()),
      linux_console_(is_linux_console(environment("TERM"))),
      charset_(vt::charset_from_environment()),
      encoder_(encoder_options(charset_, linux_console_, equipment_word())),
      bright_forced_(bright_backgrounds_forced()),
      decoder_(vt::escape_delay_from_environment(), charset_) {
    if (signal_state.tty_fd >= 0) throw std::runtime_error("a terminal PC is already running");
    // A terminal that cannot place the cursor would show a stream of escape sequences.
    if (const std::string term = environment("TERM"); !terminal_can_address_cursor(term))
        throw std::runtime_error("this terminal cannot position the cursor (" +
                                 (term.empty() ? "TERM is not set" : "TERM=" + term) + ")");
    tty_fd_ = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (tty_fd_ < 0)
        throw std::runtime_error(std::string("no terminal to run on (/dev/tty: ") +
                                 std::strerror(errno) + ")");
    if (::tcgetattr(tty_fd_, &saved_termios_) != 0) {
        ::close(tty_fd_);
        throw std::runtime_error("no terminal to run on (/dev/tty is not a terminal)");
    }
    int pipe_fds[2];
    if (::pipe2(pipe_fds, O_CLOEXEC | O_NONBLOCK) != 0) {
        ::close(tty_fd_);
        throw std::runtime_error("cannot make the wake-up pipe");
    }
    wake_read_fd_ = pipe_fds[0];
    wake_write_fd_ = pipe_fds[1];
    // Idle sleeps end on this timer: on the real-time clock, so that it fires at a moment of the
    // wall clock and is cancelled when that clock is set. Without one, sleeps fall back to a
    // timeout, and a clock set is noticed at the next moment only.
    clock_timer_fd_ = ::timerfd_create(CLOCK_REALTIME, TFD_CLOEXEC | TFD_NONBLOCK);

    raw_termios_ = saved_termios_;
    raw_termios_.c_iflag &=
        ~tcflag_t(ICRNL | INLCR | IGNCR | IXON | IXOFF | ISTRIP | BRKINT | INPCK);
    raw_termios_.c_lflag &= ~tcflag_t(ICANON | ECHO | ECHONL | ISIG | IEXTEN);
    raw_termios_.c_cflag |= CS8;
    raw_termios_.c_cc[VMIN] = 1;
    raw_termios_.c_cc[VTIME] = 0;

    // The mode stack, bottom to top, above the termios setting; undone top to bottom. Children run
    // on the alternate screen too, with the cursor as the program left it; the user's own screen
    // is never written to. After a child the alternate screen is entered again, in case the child
    // left it (a full-screen viewer switches back to the normal screen when it ends).
    modes_.push_back({"\x1b[?1049h", "\x1b[?1049l", true, true});  // alternate screen
    modes_.push_back({"\x1b[?7l", "\x1b[?7h"});                    // no autowrap while drawing
    modes_.push_back({"", linux_console_ ? "\x1b[?0c\x1b[?25h" : "\x1b[0 q\x1b[?25h", true});
    modes_.push_back({"", "\x1b[0m"});
    if (mouse_vector_set()) modes_.push_back({"\x1b[?1003h\x1b[?1006h", "\x1b[?1006l\x1b[?1003l"});

    if (linux_console_) {
        const int fd = tty_fd_;
        decoder_.set_modifier_query([fd] {
            char state = 6;  // TIOCLINUX: the shift state of the console keyboard
            if (::ioctl(fd, TIOCLINUX, &state) != 0) return 0u;
            const auto s = static_cast<unsigned char>(state);
            return ((s & 1) ? vt::mod_shift : 0u) | ((s & 4) ? vt::mod_ctrl : 0u) |
                   ((s & 8) ? vt::mod_alt : 0u);
        });
    }

    {
        SignalBlock block;
        signal_state.tty_fd = tty_fd_;
        signal_state.wake_fd = wake_write_fd_;
        signal_state.saved = saved_termios_;
        signal_state.modes_on = 0;
        signal_state.ending_signal = 0;
        signal_state.temporary_length = 0;
    }
    // Whoever started us may have turned suspending off (SIGTSTP ignored); then Ctrl-Z stays a key.
    struct sigaction tstp {};
    ::sigaction(SIGTSTP, nullptr, &tstp);
    may_stop_ = tstp.sa_handler != SIG_IGN;
    install_signal_handlers();
    enter_modes(false);
    read_size();
    probe_glyph_widths();
}

void TerminalPC::probe_glyph_widths() {
    // Most terminals answer within a few milliseconds; one that has not answered by then is
    // drawn for the safe way, and its late answers are dropped by the key decoder.
    constexpr std::int64_t give_up_ms = 150;
    if (charset_ == vt::Charset::cp437) return;  // one byte, one cell: nothing to learn
    vt::GlyphWidthProbe probe(encoder_);
    write_to_terminal(probe.request());
    read_terminal_for(tty_fd_, give_up_ms,
                      [&probe](std::string_view answer) { return probe.feed(answer); });
    probe.finish();
    for (vt::GlyphGroup group : probe.narrow_groups()) encoder_.set_narrow(group);
    // Keys typed while the terminal answered belong to the program.
    const std::string typed = probe.take_input();
    if (!typed.empty())
        decoder_.feed(std::span(reinterpret_cast<const std::uint8_t*>(typed.data()), typed.size()),
                      monotonic_ms());
}

TerminalPC::~TerminalPC() {
    restore();
    remove_signal_handlers();
    {
        SignalBlock block;
        signal_state.modes_on = 0;
        signal_state.tty_fd = -1;
        signal_state.wake_fd = -1;
        signal_state.undo_length = 0;
    }
    ::close(wake_read_fd_);
    ::close(wake_write_fd_);
    if (clock_timer_fd_ >= 0) ::close(clock_timer_fd_);
    ::close(tty_fd_);
}

void TerminalPC::install_signal_handlers() {
    alternate_stack_.resize(64 * 1024);
    stack_t stack{};
    stack.ss_sp = alternate_stack_.data();
    stack.ss_size = alternate_stack_.size();
    ::sigaltstack(&stack, &old_stack_);

    auto install = [this](int sig, void (*handler)(int), int flags, bool keep_ignored) {
        struct sigaction old {};
        ::sigaction(sig, nullptr, &old);
        // A signal the user's shell had us ignore (INT and QUIT of a background job, HUP under
        // nohup) stays ignored.
        if (keep_ignored && old.sa_handler == SIG_IGN) return;
        struct sigaction sa {};
        sa.sa_handler = handler;
        sa.sa_mask = deferred_signals();
        // While a child is the foreground job, restoring the terminal must not stop us.
        ::sigaddset(&sa.sa_mask, SIGTTOU);
        sa.sa_flags = flags;
        ::sigaction(sig, &sa, &old);
        old_actions_.push_back({sig, old});
    };
    for_each_ending_signal([&](int s) { install(s, on_ending_signal, SA_RESTART, true); });
    for (int s : crash_signals) install(s, on_fatal_signal, SA_ONSTACK, false);
    install(SIGXFSZ, SIG_IGN, 0, false);
    install(SIGTSTP, on_stop_signal, SA_RESTART, true);
    install(SIGCONT, on_wake_signal, SA_RESTART, false);
    install(SIGWINCH, on_wake_signal, SA_RESTART, false);
    old_terminate_ = std::set_terminate(on_terminate);
}

void TerminalPC::remove_signal_handlers() {
    ::alarm(0);  // the grace after an ending signal, which must not outlive our handlers
    std::set_terminate(old_terminate_);
    for (auto it = old_actions_.rbegin(); it != old_actions_.rend(); ++it)
        ::sigaction(it->first, &it->second, nullptr);
    old_actions_.clear();
    ::sigaltstack(&old_stack_, nullptr);
}

template <typename Pick>
std::string TerminalPC::enter_of(Pick pick) const {
    std::string enter;
    for (const Mode& m : modes_)
        if (pick(m)) enter += m.enter;
    return enter;
}

template <typename Pick>
std::string TerminalPC::undo_of(Pick pick) const {
    std::string undo;
    for (auto it = modes_.rbegin(); it != modes_.rend(); ++it)
        if (pick(*it)) undo += it->undo;
    return undo;
}

void TerminalPC::publish_undo(bool kept_only) {
    const std::string undo =
        undo_of([kept_only](const Mode& m) { return !kept_only || m.kept_for_children; });
    const std::size_t n = std::min(undo.size(), sizeof signal_state.undo);
    std::memcpy(signal_state.undo, undo.data(), n);
    signal_state.undo_length = n;
}

void TerminalPC::enter_modes(bool after_child) {
    {
        SignalBlock block;
        ::tcsetattr(tty_fd_, TCSADRAIN, &raw_termios_);
        const std::string enter = enter_of([after_child](const Mode& m) {
            return !after_child || !m.kept_for_children || m.again_after_child;
        });
        write_raw(tty_fd_, enter.data(), enter.size());
        publish_undo(false);
        signal_state.modes_on = 1;
    }
    modes_on_ = ModesOn::all;
    input_check_due_ = true;
    encoder_.invalidate();
}

void TerminalPC::leave_modes(bool drain, bool for_child) {
    if (modes_on_ != ModesOn::all) {
        if (modes_on_ == ModesOn::kept && !for_child) leave_kept_modes();
        return;
    }
    SignalBlock block;
    std::string undo =
        undo_of([for_child](const Mode& m) { return !for_child || !m.kept_for_children; });
    if (drain) undo += "\x1b[5n";  // the terminal's status answer comes after all input before it
    write_raw(tty_fd_, undo.data(), undo.size());
    if (drain) {
        std::string seen;
        read_terminal_for(tty_fd_, 200, [&seen](std::string_view input) {
            seen += input;
            return seen.find("\x1b[0n") != std::string::npos ||
                   seen.find("\x1b[3n") != std::string::npos;
        });
        ::tcflush(tty_fd_, TCIFLUSH);
        decoder_.clear();
    }
    ::tcsetattr(tty_fd_, TCSADRAIN, &saved_termios_);
    modes_on_ = for_child ? ModesOn::kept : ModesOn::none;
    // A child runs on the alternate screen: a signal must still take the user back from it.
    if (for_child) publish_undo(true);
    signal_state.modes_on = for_child ? 1 : 0;
}

void TerminalPC::leave_kept_modes() {
    SignalBlock block;
    const std::string undo = undo_of([](const Mode& m) { return m.kept_for_children; });
    write_raw(tty_fd_, undo.data(), undo.size());
    ::tcsetattr(tty_fd_, TCSADRAIN, &saved_termios_);
    modes_on_ = ModesOn::none;
    signal_state.modes_on = 0;
}

void TerminalPC::restore() { leave_modes(false, false); }

TerminalPC::Wakeups TerminalPC::read_wakeups() {
    Wakeups seen;
    char buffer[64];
    for (;;) {
        const ssize_t n = ::read(wake_read_fd_, buffer, sizeof buffer);
        if (n <= 0) break;
        // 'T', an ending signal, is seen by pump_input.
        for (ssize_t i = 0; i < n; ++i) {
            if (buffer[i] == 'W') seen.resized = true;
            if (buffer[i] == 'C') seen.resumed = true;
        }
    }
    return seen;
}

void TerminalPC::suspend() {
    // The user's own screen and modes while stopped, as before the program started.
    leave_modes(false, false);
    stop_as_job(true);
    // Continued, or never stopped (no job control): the terminal is ours again; the wake-up the
    // continue wrote is done here.
    read_wakeups();
    enter_modes(false);
    read_size();
}

void TerminalPC::stop_during_child() {
    // The child stopped and the terminal is ours: stop the whole program as one job, giving the
    // user their own screen meanwhile. Continued, the child goes on, on the alternate screen.
    leave_kept_modes();
    stop_as_job(true);
    read_wakeups();
    SignalBlock block;
    const std::string enter = enter_of([](const Mode& m) { return m.kept_for_children; });
    write_raw(tty_fd_, enter.data(), enter.size());
    publish_undo(true);
    modes_on_ = ModesOn::kept;
    signal_state.modes_on = 1;
}

void TerminalPC::write_to_terminal(std::string_view bytes) {
    SignalBlock block;
    write_raw(tty_fd_, bytes.data(), bytes.size());
}

void TerminalPC::read_size() {
    winsize ws{};
    if (::ioctl(tty_fd_, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
        columns_ = ws.ws_col;
        rows_ = ws.ws_row;
    }
    if (modes_on_ != ModesOn::all) return;
    if (too_small()) {
        ask_for_full_size();
        write_to_terminal(encoder_.notice(columns_, rows_));
    } else {
        encoder_.set_origin((columns_ - screen_columns) / 2, (rows_ - screen_rows) / 2);
    }
}

void TerminalPC::ask_for_full_size() {
    // Once, where the terminal may grant it (xterm's window-size request; the Linux console has
    // none): at least 80x25, and the old size back when the program ends.
    if (asked_for_size_ || linux_console_) return;
    asked_for_size_ = true;
    const std::string ask = "\x1b[8;" + std::to_string(std::max(rows_, screen_rows)) + ";" +
                            std::to_string(std::max(columns_, screen_columns)) + "t";
    const std::string give_back =
        "\x1b[8;" + std::to_string(rows_) + ";" + std::to_string(columns_) + "t";
    SignalBlock block;
    write_raw(tty_fd_, ask.data(), ask.size());
    modes_.insert(modes_.begin(), Mode{ask, give_back, true, false});
    publish_undo(false);
}

void TerminalPC::present() {
    if (modes_on_ != ModesOn::all || too_small()) return;
    encoder_.set_blink(blink() && !bright_forced_);
    if (encoder_.soft_blinking()) encoder_.set_blink_phase(blink_phase_shown(local_us() / 1000));
    vt::PointerOverlay pointer;
    pointer.visible = mouse_vector_set() && mouse().visible();
    pointer.column = mouse().column();
    pointer.row = mouse().row();
    pointer.screen_mask = mouse().screen_mask();
    pointer.pointer_mask = mouse().pointer_mask();
    const std::string bytes = encoder_.encode(video(), pointer, cursor());
    if (!bytes.empty()) write_to_terminal(bytes);
}

std::optional<std::int64_t> TerminalPC::own_moment_ms() {
    // Cells this backend blinks itself change at the next half period, and only they wake it.
    if (!encoder_.soft_blinking() || bright_forced_ || !blinking_cells()) return std::nullopt;
    return next_blink_change(local_us() / 1000);
}

std::int64_t TerminalPC::clock_ms() {
    last_clock_ms_ = local_us() / 1000;
    return last_clock_ms_;
}

void TerminalPC::handle_wakeups() {
    const auto [resumed, resized] = read_wakeups();
    // Stopped and continued: the shell had the terminal; take it back and repaint.
    if (resumed && modes_on_ == ModesOn::all) enter_modes(false);
    if (resumed || resized) read_size();
}

void TerminalPC::read_tty() {
    for (;;) {
        std::uint8_t buffer[4096];
        const ssize_t n = ::read(tty_fd_, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) return;
        if (n <= 0) throw ProgramExit{129};  // the terminal went away
        decoder_.feed(std::span(buffer, static_cast<std::size_t>(n)), monotonic_ms());
        if (static_cast<std::size_t>(n) < sizeof buffer) return;
        pollfd p{tty_fd_, POLLIN, 0};
        if (::poll(&p, 1, 0) <= 0 || !(p.revents & POLLIN)) return;
    }
}

void TerminalPC::take_ready(const pollfd& tty, const pollfd& wake) {
    if (wake.revents & POLLIN) handle_wakeups();
    if (tty.revents & POLLIN)
        read_tty();
    else if (tty.revents & (POLLHUP | POLLERR | POLLNVAL))
        throw ProgramExit{129};  // the terminal went away
}

void TerminalPC::apply_events() {
    while (const vt::InputEvent* e = decoder_.peek()) {
        if (e->kind == vt::InputEvent::Kind::interrupt) {
            decoder_.next();
            throw ProgramExit{130};
        }
        if (e->kind == vt::InputEvent::Kind::suspend) {
            decoder_.next();
            if (may_stop_)
                suspend();
            else if (!too_small())
                queue_key(0x1A);
            continue;
        }
        // While the notice hides the screen, nothing reaches the program: it would act unseen.
        if (e->kind == vt::InputEvent::Kind::key) {
            if (!too_small()) queue_key(e->key);
        } else if (mouse_vector_set() && !too_small()) {
            const int column = e->column - encoder_.origin_column();
            const int row = e->row - encoder_.origin_row();
            const std::uint16_t buttons = mouse_input().buttons_on_screen(column, row, e->buttons);
            const bool buttons_change = buttons != mouse().read().buttons;
            if (buttons_change && buttons_changed_since_wait_) return;  // after the next wait
            mouse_input().hardware_move_to_cell(std::clamp(column, 0, screen_columns - 1),
                                                std::clamp(row, 0, screen_rows - 1));
            mouse_input().hardware_wheel(e->wheel);
            if (buttons_change) {
                mouse_input().hardware_buttons(buttons);
                buttons_changed_since_wait_ = true;
            }
        }
        decoder_.next();
    }
}

void TerminalPC::end_if_signalled() const {
    if (const int sig = signal_state.ending_signal) throw ProgramExit{128 + sig, sig};
}

void TerminalPC::note_temporary_file(const std::string& host_path) {
    SignalBlock block;
    SignalState& s = signal_state;
    s.temporary_length = 0;
    if (host_path.empty() || host_path.size() >= sizeof s.temporary) return;
    std::memcpy(s.temporary, host_path.c_str(), host_path.size() + 1);
    s.temporary_length = static_cast<std::sig_atomic_t>(host_path.size());
}

void TerminalPC::pump_input() {
    // Every look at the input is where a signal that asks the program to end is taken up.
    end_if_signalled();
    // Input can only have arrived if a wait ended or time has passed: a program polling in a
    // tight loop looks at the terminal at most once a millisecond, and an idle one once a wake.
    // A held Esc is settled only when nothing more is waiting, so its deadline always looks.
    const std::int64_t now = monotonic_us();
    const auto held = decoder_.deadline();
    const bool settling = held && *held <= now / 1000;
    if (input_check_due_ || settling || now - last_input_check_us_ >= 1000) {
        input_check_due_ = false;
        last_input_check_us_ = now;
        pollfd fds[2] = {{tty_fd_, POLLIN, 0}, {wake_read_fd_, POLLIN, 0}};
        if (::poll(fds, 2, 0) > 0) take_ready(fds[0], fds[1]);
    }
    decoder_.expire(now / 1000);
    apply_events();
}

void TerminalPC::wait(std::optional<std::int64_t> moment_ms) {
    buttons_changed_since_wait_ = false;
    if (decoder_.has_events()) return;
    std::optional<std::int64_t> timeout_us;  // the held Esc, and the clock without a timer
    if (const auto held = decoder_.deadline())
        timeout_us = std::max<std::int64_t>(0, (*held - monotonic_ms() + 1) * 1000);

    bool timer_armed = false;
    if (moment_ms) {
        std::int64_t offset_us = 0;
        const std::int64_t now_us = local_us(&offset_us);
        // The clock was set back since the program read it: the moment it named is wrong, so
        // let it read the clock again at once.
        if (now_us / 1000 < last_clock_ms_) return;
        if (now_us >= *moment_ms * 1000) return;
        if (clock_timer_fd_ >= 0) {
            // Armed across sleeps while the moment stays the same (a waiting menu names the same
            // minute on every pass), so a clock set between two sleeps still cancels it.
            const std::int64_t real_us = *moment_ms * 1000 - offset_us;
            if (armed_real_us_ != real_us) {
                itimerspec when{};
                when.it_value.tv_sec = static_cast<time_t>(real_us / 1'000'000);
                when.it_value.tv_nsec = static_cast<long>(real_us % 1'000'000 * 1000);
                const bool armed =
                    ::timerfd_settime(clock_timer_fd_, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET,
                                      &when, nullptr) == 0;
                armed_real_us_ = armed ? std::optional<std::int64_t>(real_us) : std::nullopt;
            }
            timer_armed = armed_real_us_.has_value();
        }
        if (!timer_armed) {
            const std::int64_t us = *moment_ms * 1000 - now_us;
            timeout_us = timeout_us ? std::min(*timeout_us, us) : us;
        }
    } else if (armed_real_us_) {
        const itimerspec off{};
        ::timerfd_settime(clock_timer_fd_, 0, &off, nullptr);
        armed_real_us_.reset();
    }

    pollfd fds[3] = {{tty_fd_, POLLIN, 0}, {wake_read_fd_, POLLIN, 0}, {-1, POLLIN, 0}};
    if (timer_armed) fds[2].fd = clock_timer_fd_;
    timespec ts{};
    if (timeout_us) {
        ts.tv_sec = static_cast<time_t>(*timeout_us / 1'000'000);
        ts.tv_nsec = static_cast<long>(*timeout_us % 1'000'000 * 1000);
    }
    const int ready = ::ppoll(fds, 3, timeout_us ? &ts : nullptr, nullptr);
    if (ready > 0 && (fds[2].revents & POLLIN)) {
        // Fired, or cancelled by a clock set: either way it is spent, and armed anew next time.
        std::uint64_t expirations = 0;
        [[maybe_unused]] const ssize_t n =
            ::read(clock_timer_fd_, &expirations, sizeof expirations);
        armed_real_us_.reset();
    }
    // What the sleep saw is taken now, so the program's next poll need not look again.
    if (ready > 0) take_ready(fds[0], fds[1]);
    // A sleep cut short by a signal may not have seen what arrived with it.
    input_check_due_ = ready < 0;
    last_input_check_us_ = monotonic_us();
}

void TerminalPC::idle_until(std::optional<std::int64_t> moment_ms) {
    present();
    wait(moment_ms);
}

void TerminalPC::wait_for_any_input() {
    present();
    wait(own_moment_ms());
}

int TerminalPC::execute_command(std::string_view line) {
    present();
    leave_modes(true, true);
    // While the child runs, Ctrl-C and Ctrl-\ are the child's; this program waits on. A caught
    // signal (not an ignored one) returns to the default in the child when it execs.
    struct sigaction quiet {
    }, old_int{}, old_quit{};
    quiet.sa_handler = on_ignored_signal;
    ::sigemptyset(&quiet.sa_mask);
    ::sigaction(SIGINT, &quiet, &old_int);
    ::sigaction(SIGQUIT, &quiet, &old_quit);
    CommandInterpreter interpreter(files(), tty_fd_, tty_fd_);
    interpreter.run_as_foreground_job(tty_fd_, [this] { stop_during_child(); });
    const int status = interpreter.run(line);
    ::sigaction(SIGINT, &old_int, nullptr);
    ::sigaction(SIGQUIT, &old_quit, nullptr);
    enter_modes(true);
    // Mouse reports were off while the child ran, so a release made then was never seen: start
    // again from no button held, or the next press would not count as a new one.
    mouse_input().hardware_buttons(0);
    read_size();
    present();
    return status;
}

namespace {

// Writes the program's last words once the terminal is restored (see `run_on_terminal`).
void leave_last_words(std::string_view program_name, TerminalPC& pc) {
    if (pc.last_words().empty()) return;
    const std::string text = last_words_text(pc.last_words(), pc.charset());
    if (!pc.last_words_are_error()) {
        pc.write_to_terminal(text + "\n");
        return;
    }
    // An error goes to stderr, where scripts and logs look; when stderr is not the terminal, the
    // user at the terminal still finds it on the screen, as the program showed it.
    if (::isatty(STDERR_FILENO) == 0) pc.write_to_terminal(text + "\n");
    print_error(program_name, text);
}

}  // namespace

void mention_unsaved_work(std::string_view program_name, std::string_view dos_name,
                          std::string_view advice) {
    std::error_code ec;
    const auto here = std::filesystem::current_path(ec);
    if (ec) return;
    const auto found = DosDirectory(here, here).find_first(dos_name, 0);
    if (!found) return;
    std::string line(program_name);
    line += ": ";
    line += found->name;
    line += " holds work not saved when ";
    line += program_name;
    line += " last ended; ";
    line += advice;
    line += "\n";
    const int tty = ::open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
    write_raw(tty >= 0 ? tty : STDERR_FILENO, line.data(), line.size());
    if (tty >= 0) ::close(tty);
}

int run_on_terminal(std::string_view program_name, const std::function<int(PC&)>& program) {
    std::unique_ptr<TerminalPC> pc;
    try {
        pc = std::make_unique<TerminalPC>();
    } catch (const std::exception& e) {
        print_error(program_name, e.what());
        return exit_failure;
    }
    int status = 0;
    int ending_signal = 0;
    std::string error;
    try {
        status = program(*pc);
    } catch (const ProgramExit& e) {
        status = e.status;
        ending_signal = e.signal;
    } catch (const std::exception& e) {
        status = exit_failure;
        error = e.what();
    }
    pc->restore();
    leave_last_words(program_name, *pc);
    pc.reset();
    if (!error.empty()) print_error(program_name, error);
    if (ending_signal != 0) {
        // Ended by a signal: end by it, now that the terminal is restored, so that whoever
        // started the program sees how it ended.
        std::signal(ending_signal, SIG_DFL);
        sigset_t set;
        ::sigemptyset(&set);
        ::sigaddset(&set, ending_signal);
        ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
        ::raise(ending_signal);
    }
    return status;
}

}  // namespace pc
