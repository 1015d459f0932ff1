// What a user feels of the three programs, measured through pseudo-terminals beside two common
// terminal menu programs (dialog and whiptail showing a ten-line menu), all in one interleaved
// run: start-up time, idle CPU and wake-ups over 60 seconds that span a minute change (all
// programs idle at once), the instant each clock changes, the built-in screensaver's wake-ups per
// frame, bytes of the first screen and of a full repaint beside the least those cells need, bytes
// per Down beside the least, key to screen (median and 99th percentile, the subjects taking turns)
// and peak memory. Prints a markdown table.
//
//   zinevue_bench [--install-peers] [--no-saver] [magazine folder]
//
// Each program runs in its own pseudo-terminal read by a terminal emulator (libvterm), which
// answers the programs' questions as a terminal would (it draws box drawing, shades and blocks
// one cell wide) and keeps the grid the least bytes are counted from. The programs are taken from
// beside this one, the magazine from the build tree's sample. The peers come from Debian
// (apt-get install dialog whiptail, or --install-peers); without them their columns stay empty.
// The screensaver figure waits for zinevue's idle screensaver: about five minutes more.
#include <poll.h>
#include <signal.h>
#include <unistd.h>
#include <vterm.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "pty_session.h"

namespace fs = std::filesystem;
using bench::Clock;
using bench::ms_since;

namespace {

constexpr int rows = bench::pty_rows, columns = bench::pty_columns;

double wall_seconds() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

// One cell of the emulator's grid, as the least-bytes count needs it.
struct Cell {
    std::uint32_t ch = ' ';
    int fg = -1, bg = -1;  // -1: the default colour
    bool blink = false, bold = false, reverse = false, underline = false;
    bool operator==(const Cell&) const = default;
};
using Grid = std::vector<Cell>;

// A program on a pseudo-terminal, read by libvterm; it can be started again after it stops.
class Subject {
public:
    Subject(std::string name, std::vector<std::string> argv, fs::path directory)
        : name_(std::move(name)), argv_(std::move(argv)), directory_(std::move(directory)) {}
    ~Subject() { stop(); }

    const std::string& name() const { return name_; }
    pid_t pid() const { return running() ? pty_->pid() : -1; }
    int fd() const { return pty_ ? pty_->fd() : -1; }
    bool running() const { return pty_ && pty_->running(); }

    void start() {
        pty_ = std::make_unique<bench::PtySession>(
            argv_, directory_, bench::Environment{{}, {"COLORTERM", "NO_COLOR"}});
    }

    // Takes what has arrived; true when something did.
    bool take() { return pty_->take(); }
    // Reads until `quiet_ms` pass without output, or `limit_ms` in all.
    void settle(int quiet_ms, int limit_ms = 5000) {
        const auto start = Clock::now();
        while (ms_since(start) < limit_ms)
            if (!pty_->take_within(quiet_ms)) break;
    }
    // Reads until the screen shows `text`; false when it never does.
    bool wait_for(const std::string& text, int limit_ms = 5000) {
        const auto start = Clock::now();
        while (ms_since(start) < limit_ms) {
            if (screen_text().find(text) != std::string::npos) return true;
            pty_->take_within(50);
        }
        return screen_text().find(text) != std::string::npos;
    }
    void send(const std::string& bytes) const { pty_->send(bytes); }
    void resize(int c, int r) { pty_->resize(c, r); }

    std::size_t bytes() const { return pty_->bytes(); }
    std::size_t reads() const { return pty_->reads(); }
    Clock::time_point last_output() const { return pty_->last_output(); }

    Grid grid() const {
        Grid g(rows * columns);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c) {
                VTermScreenCell v{};
                vterm_screen_get_cell(pty_->screen(), VTermPos{r, c}, &v);
                Cell& cell = g[static_cast<std::size_t>(r * columns + c)];
                cell.ch = v.chars[0] ? v.chars[0] : ' ';
                cell.fg = colour(v.fg, true);
                cell.bg = colour(v.bg, false);
                cell.blink = v.attrs.blink;
                cell.bold = v.attrs.bold;
                cell.reverse = v.attrs.reverse;
                cell.underline = v.attrs.underline != 0;
            }
        return g;
    }
    std::string screen_text() const {
        std::string out;
        for (const Cell& c : grid()) {
            const std::uint32_t u = c.ch;
            if (u < 0x80) {
                out += static_cast<char>(u);
            } else if (u < 0x800) {
                out += static_cast<char>(0xC0 | u >> 6);
                out += static_cast<char>(0x80 | (u & 0x3F));
            } else {
                out += static_cast<char>(0xE0 | u >> 12);
                out += static_cast<char>(0x80 | (u >> 6 & 0x3F));
                out += static_cast<char>(0x80 | (u & 0x3F));
            }
        }
        return out;
    }

    struct Usage {
        double cpu_ms = 0;
        long switches = 0;
    };
    Usage usage() const {
        Usage u;
        std::ifstream sched("/proc/" + std::to_string(pid()) + "/schedstat");
        double ns = 0;
        if (sched >> ns) u.cpu_ms = ns / 1e6;
        std::ifstream status("/proc/" + std::to_string(pid()) + "/status");
        for (std::string line; std::getline(status, line);) {
            long v = 0;
            // A wake-up ends a sleep: the voluntary switches (the others are preemptions).
            if (std::sscanf(line.c_str(), "voluntary_ctxt_switches: %ld", &v) == 1) u.switches += v;
        }
        return u;
    }

    // Ends the program (SIGTERM after the quit keys) and returns its peak memory in kilobytes.
    long stop(const std::string& quit_keys = "") {
        if (!running()) return 0;
        for (char c : quit_keys) {
            send(std::string(1, c));
            settle(80, 400);
        }
        bool done = false;
        for (int i = 0; i < 20 && !done; ++i) {
            done = pty_->reap(false);
            if (!done) settle(10, 20);
        }
        if (!done) {
            pty_->signal(SIGTERM);
            settle(20, 200);
            if (!pty_->reap(false)) {
                pty_->signal(SIGKILL);
                pty_->reap(true);
            }
        }
        const long peak_kb = pty_->peak_kb();
        pty_.reset();
        return peak_kb;
    }

private:
    int colour(VTermColor c, bool foreground) const {
        if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&c) : VTERM_COLOR_IS_DEFAULT_BG(&c)) return -1;
        if (VTERM_COLOR_IS_INDEXED(&c)) return c.indexed.idx;
        return 256 + (c.rgb.red << 16 | c.rgb.green << 8 | c.rgb.blue);
    }

    std::string name_;
    std::vector<std::string> argv_;
    fs::path directory_;
    std::unique_ptr<bench::PtySession> pty_;
};

// ---- The least bytes a set of cells needs ------------------------------------------------------

int digits(int n) { return n >= 100 ? 3 : n >= 10 ? 2 : 1; }

int utf8_length(std::uint32_t u) { return u < 0x80 ? 1 : u < 0x800 ? 2 : u < 0x10000 ? 3 : 4; }

// The length of one SGR parameter that selects a colour (16 colours, 256, or 24-bit).
int colour_parameter(int colour, bool foreground) {
    if (colour < 0) return 2;                     // 39 / 49
    if (colour < 8) return 2;                     // 30-37 / 40-47
    if (colour < 16) return foreground ? 2 : 3;   // 90-97 / 100-107
    if (colour < 256) return 5 + digits(colour);  // 38;5;n
    const int rgb = colour - 256;
    return 5 + digits(rgb >> 16) + digits(rgb >> 8 & 255) + digits(rgb & 255) + 2;
}

// An SGR that goes from pen `from` to pen `to` (nullopt: unknown, so a reset first).
int pen_cost(const std::optional<Cell>& from, const Cell& to) {
    int params = 0, count = 0;
    auto add = [&](int length) {
        params += length;
        ++count;
    };
    const Cell base = from ? *from : Cell{};
    if (!from) add(1);  // 0
    if (to.fg != base.fg) add(colour_parameter(to.fg, true));
    if (to.bg != base.bg) add(colour_parameter(to.bg, false));
    if (to.blink != base.blink) add(to.blink ? 1 : 2);
    if (to.bold != base.bold) add(to.bold ? 1 : 2);
    if (to.reverse != base.reverse) add(to.reverse ? 1 : 2);
    if (to.underline != base.underline) add(to.underline ? 1 : 2);
    if (count == 0) return 0;
    return 3 + params + (count - 1);
}

bool same_pen(const Cell& a, const Cell& b) {
    return a.fg == b.fg && a.bg == b.bg && a.blink == b.blink && a.bold == b.bold &&
           a.reverse == b.reverse && a.underline == b.underline;
}

// The least bytes that bring a terminal showing `before` (none: a cleared screen in the default
// pen, which costs a clear) to `after`: per row, a move to its first changed cell, then each
// changed cell's glyph with an SGR where the pen changes; unchanged cells between are written
// again when that is shorter than a move.
std::size_t least_bytes(const Grid* before, const Grid& after) {
    std::size_t total = before ? 0 : 4;  // ESC [ 2 J
    std::optional<Cell> pen;
    const Cell blank{};
    auto changed = [&](int i) {
        const Cell& c = after[static_cast<std::size_t>(i)];
        return before ? !(c == (*before)[static_cast<std::size_t>(i)]) : !(c == blank);
    };
    for (int r = 0; r < rows; ++r) {
        int at = -1;  // the column the cursor is at on this row, -1: elsewhere
        for (int c = 0; c < columns; ++c) {
            const int i = r * columns + c;
            if (!changed(i)) continue;
            const Cell& cell = after[static_cast<std::size_t>(i)];
            if (at != c) {
                const int move = at < 0 ? 4 + digits(r + 1) + (c > 0 ? 1 + digits(c + 1) : 0)
                                        : 3 + digits(c + 1);
                int rewrite = 0;
                bool can_rewrite = at >= 0 && at < c && pen;
                for (int k = at; can_rewrite && k < c; ++k) {
                    const Cell& g = after[static_cast<std::size_t>(r * columns + k)];
                    can_rewrite = same_pen(g, *pen);
                    rewrite += utf8_length(g.ch);
                }
                total += static_cast<std::size_t>(can_rewrite ? std::min(rewrite, move) : move);
            }
            if (!pen || !same_pen(*pen, cell)) {
                total += static_cast<std::size_t>(pen_cost(pen, cell));
                pen = cell;
            }
            total += static_cast<std::size_t>(utf8_length(cell.ch));
            at = c + 1;
        }
    }
    return total;
}

// ---- Figures ------------------------------------------------------------------------------------

struct Plan {
    std::string marker;      // on the first screen
    std::string to_waiting;  // from the first screen to the screen that waits
    std::string waiting_marker;
    std::string step, step_back;  // an input that moves the selection, and one that moves it back
    bool step_is_down = true;     // `step` is a Down key
    std::string quit_keys;
    bool has_clock = false;
};

struct Figures {
    std::optional<double> start_ms, own_start_ms;
    std::optional<double> first_bytes, first_least, repaint_bytes, repaint_least;
    std::optional<double> down_bytes, down_least;
    std::optional<double> idle_cpu, wakeups_per_minute, clock_after_ms;
    std::optional<double> saver_wakeups_per_frame;
    std::optional<double> key_p50, key_p99;
    std::optional<double> peak_mb;
};

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const auto k = static_cast<std::size_t>(std::ceil(p * static_cast<double>(v.size()))) - 1;
    return v[std::min(k, v.size() - 1)];
}

// Milliseconds from the start to the last byte of the first full screen, median of `runs`.
double start_time(Subject& s, const std::string& marker, int runs) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        s.start();
        if (s.wait_for(marker)) {
            s.settle(5, 1000);
            times.push_back(
                std::chrono::duration<double, std::milli>(s.last_output() - start).count());
        }
        kill(s.pid(), SIGKILL);
        s.stop();
    }
    return percentile(times, 0.5);
}

// The time from an input written to the last byte of the screen change it makes.
std::optional<double> input_to_screen(Subject& s, const std::string& input) {
    s.settle(2, 50);
    const auto start = Clock::now();
    s.send(input);
    bool seen = false;
    while (ms_since(start) < 300) {
        pollfd p{s.fd(), POLLIN, 0};
        if (poll(&p, 1, seen ? 3 : 100) <= 0) {
            if (seen) break;
            continue;
        }
        seen = s.take() || seen;
    }
    if (!seen) return std::nullopt;
    return std::chrono::duration<double, std::milli>(s.last_output() - start).count();
}

std::string mouse_move(int column, int row) {
    return "\x1b[<35;" + std::to_string(column + 1) + ";" + std::to_string(row + 1) + "M";
}

std::vector<std::string> ten_line_menu(const std::string& program) {
    std::vector<std::string> argv = {program, "--menu", "Pick an article", "20", "50", "10"};
    const char* items[] = {"One", "Two",   "Three", "Four", "Five",
                           "Six", "Seven", "Eight", "Nine", "Ten"};
    for (int i = 0; i < 10; ++i) {
        argv.push_back(std::to_string(i + 1));
        argv.push_back(std::string("Article number ") + items[i]);
    }
    return argv;
}

bool on_path(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "");
    for (std::string dir; std::getline(dirs, dir, ':');)
        if (!dir.empty() && access((fs::path(dir) / program).c_str(), X_OK) == 0) return true;
    return false;
}

std::string cell_text(const std::optional<double>& v, const char* format) {
    if (!v) return "—";
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, *v);
    return buffer;
}

std::string ratio_text(const std::optional<double>& bytes, const std::optional<double>& least) {
    if (!bytes || !least || *least <= 0) return "—";
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.0f / %.0f = %.2f", *bytes, *least, *bytes / *least);
    return buffer;
}

}  // namespace

int main(int argc, char** argv) {
    bool install_peers = false, saver = true;
    fs::path magazine;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--install-peers")
            install_peers = true;
        else if (a == "--no-saver")
            saver = false;
        else
            magazine = a;
    }
    const fs::path bin = fs::canonical("/proc/self/exe").parent_path();
    if (magazine.empty()) magazine = bin.parent_path() / "examples" / "magazine";
    for (const char* p : {"zinevue", "zinekit", "tintpad"})
        if (!fs::exists(bin / p)) {
            std::fprintf(stderr, "zinevue_bench: needs %s beside it\n", p);
            return 1;
        }
    if (!fs::exists(magazine / "CFG.MEU")) {
        std::fprintf(stderr, "zinevue_bench: no magazine at %s\n", magazine.c_str());
        return 1;
    }
    if (install_peers && (!on_path("dialog") || !on_path("whiptail"))) {
        const int status = std::system(
            "DEBIAN_FRONTEND=noninteractive apt-get install -y -qq dialog whiptail >/dev/null");
        if (status != 0) std::fprintf(stderr, "zinevue_bench: apt-get install failed\n");
    }
    signal(SIGPIPE, SIG_IGN);

    // Scratch folders: the builder and the painter write beside themselves.
    std::string scratch_template = (fs::temp_directory_path() / "zinevue-bench-XXXXXX").string();
    if (!mkdtemp(scratch_template.data())) {
        std::perror("mkdtemp");
        return 1;
    }
    const fs::path scratch = scratch_template;
    fs::create_directories(scratch / "kit");
    fs::create_directories(scratch / "pad");
    fs::create_directories(scratch / "saver");
    fs::copy(magazine, scratch / "saver", fs::copy_options::recursive);

    struct Entry {
        std::unique_ptr<Subject> subject;
        Plan plan;
        Figures figures;
    };
    std::vector<Entry> entries;
    auto add = [&](std::string name, std::vector<std::string> args, fs::path dir, Plan plan) {
        entries.push_back({std::make_unique<Subject>(name, std::move(args), std::move(dir)),
                           std::move(plan),
                           {}});
    };
    // The sample magazine's first topic has four lines; the builder's second box has several.
    add("zinevue", {(bin / "zinevue").string()}, magazine,
        {"hit any key", "\r", "PgUp/Dn=Menus", "\x1b[B", "\x1b[A", true, "\x1by k", true});
    add("zinekit", {(bin / "zinekit").string()}, scratch / "kit",
        {"<ESC> QUITS", " \x1b[6~", "Select", "\x1b[B", "\x1b[A", true, "", true});
    // The painter: a click leaves the introduction, a right click closes the selection menu; the
    // pointer moving between two cells is its input.
    add("tintpad", {(bin / "tintpad").string(), "BACKG.MNN"}, scratch / "pad",
        {"HIT MOUSE BUTTON", "\x1b[<0;41;13M\x1b[<0;41;13m\x1b[<2;71;23M\x1b[<2;71;23m", "",
         mouse_move(40, 10), mouse_move(41, 10), false, "", false});
    for (const char* peer : {"dialog", "whiptail"})
        if (on_path(peer))
            add(peer, ten_line_menu(peer), {},
                {"Cancel", "", "Cancel", "\x1bOB", "\x1bOA", true, "\x1b\x1b", false});
        else
            std::fprintf(stderr, "zinevue_bench: %s is missing (apt-get install %s)\n", peer, peer);

    // The screensaver's zinevue starts first: its saver comes after about five idle minutes.
    Subject saver_subject("zinevue saver", {(bin / "zinevue").string()}, scratch / "saver");
    if (saver) saver_subject.start();

    // A program that only starts and prints: what starting any program through a pty costs.
    double baseline = 0;
    {
        Subject echo("echo", {"/bin/echo", "ready"}, {});
        baseline = start_time(echo, "ready", 15);
    }

    // Start-up, first screen and full repaint.
    for (auto& e : entries) {
        Subject& s = *e.subject;
        const double start = start_time(s, e.plan.marker, 9);
        e.figures.start_ms = start;
        e.figures.own_start_ms = std::max(0.0, start - baseline);
        s.start();
        if (!s.wait_for(e.plan.marker)) {
            std::fprintf(stderr, "zinevue_bench: %s never showed \"%s\"\n", s.name().c_str(),
                         e.plan.marker.c_str());
            s.stop();
            continue;
        }
        s.settle(300);
        e.figures.first_bytes = static_cast<double>(s.bytes());
        e.figures.first_least = static_cast<double>(least_bytes(nullptr, s.grid()));
        if (!e.plan.to_waiting.empty()) s.send(e.plan.to_waiting);
        if (!e.plan.waiting_marker.empty()) s.wait_for(e.plan.waiting_marker);
        s.settle(300);
        // A resize makes a program draw its whole screen again (dialog only on one of the two).
        const std::size_t before_wider = s.bytes();
        s.resize(columns + 1, rows);
        s.settle(300);
        const std::size_t before_back = s.bytes();
        s.resize(columns, rows);
        s.settle(300);
        e.figures.repaint_bytes =
            static_cast<double>(std::max(before_back - before_wider, s.bytes() - before_back));
        e.figures.repaint_least = static_cast<double>(least_bytes(nullptr, s.grid()));
    }

    // Bytes per Down, against the least the changed cells need.
    for (auto& e : entries) {
        Subject& s = *e.subject;
        if (!s.running() || !e.plan.step_is_down) continue;
        double bytes = 0, least = 0;
        for (int i = 0; i < 3; ++i) {
            const Grid before = s.grid();
            const std::size_t b = s.bytes();
            s.send(e.plan.step);
            s.settle(60);
            bytes += static_cast<double>(s.bytes() - b);
            least += static_cast<double>(least_bytes(&before, s.grid()));
        }
        for (int i = 0; i < 3; ++i) {
            s.send(e.plan.step_back);
            s.settle(60);
        }
        e.figures.down_bytes = bytes / 3;
        e.figures.down_least = least / 3;
    }

    // Key to screen: the subjects take turns, one input each, 200 rounds.
    {
        std::vector<std::vector<double>> samples(entries.size());
        for (int round = 0; round < 200; ++round)
            for (std::size_t k = 0; k < entries.size(); ++k) {
                auto& e = entries[k];
                if (!e.subject->running()) continue;
                const std::string& input = round % 2 == 0 ? e.plan.step : e.plan.step_back;
                if (auto t = input_to_screen(*e.subject, input)) samples[k].push_back(*t);
            }
        for (std::size_t k = 0; k < entries.size(); ++k)
            if (!samples[k].empty()) {
                entries[k].figures.key_p50 = percentile(samples[k], 0.5);
                entries[k].figures.key_p99 = percentile(samples[k], 0.99);
            }
    }

    // Idle: all at once, over 60 seconds with a minute change in the middle.
    {
        for (auto& e : entries)
            if (e.subject->running()) e.subject->settle(200, 1000);
        const double now = wall_seconds();
        const double window_start = std::floor((now - 30) / 60) * 60 + 90;  // next hh:mm:30
        std::fprintf(stderr, "zinevue_bench: idle window from %.0f s on (%.0f s to wait)\n",
                     window_start, window_start - now);
        while (wall_seconds() < window_start) {
            for (auto& e : entries)
                if (e.subject->running()) e.subject->settle(1, 1);
            if (saver) saver_subject.settle(1, 1);
            usleep(200'000);
        }
        std::vector<Subject::Usage> before;
        for (auto& e : entries) before.push_back(e.subject->usage());
        const double boundary = window_start + 30;
        std::vector<std::optional<double>> first_after(entries.size());
        while (wall_seconds() < window_start + 60) {
            std::vector<pollfd> fds;
            for (auto& e : entries)
                fds.push_back({e.subject->running() ? e.subject->fd() : -1, POLLIN, 0});
            if (saver) fds.push_back({saver_subject.fd(), POLLIN, 0});
            if (poll(fds.data(), fds.size(), 100) <= 0) continue;
            const double t = wall_seconds();
            for (std::size_t k = 0; k < entries.size(); ++k)
                if (fds[k].revents & POLLIN) {
                    entries[k].subject->take();
                    if (t >= boundary && !first_after[k]) first_after[k] = (t - boundary) * 1000;
                }
            if (saver && (fds.back().revents & POLLIN)) saver_subject.take();
        }
        for (std::size_t k = 0; k < entries.size(); ++k) {
            auto& e = entries[k];
            if (!e.subject->running()) continue;
            const auto after = e.subject->usage();
            e.figures.idle_cpu = (after.cpu_ms - before[k].cpu_ms) / 60'000.0 * 100.0;
            e.figures.wakeups_per_minute = static_cast<double>(after.switches - before[k].switches);
            if (e.plan.has_clock) e.figures.clock_after_ms = first_after[k];
        }
    }

    // Peak memory.
    for (auto& e : entries)
        if (e.subject->running())
            e.figures.peak_mb = static_cast<double>(e.subject->stop(e.plan.quit_keys)) / 1024.0;

    // The screensaver: wake-ups per frame once it runs.
    if (saver) {
        std::fprintf(stderr, "zinevue_bench: waiting for the idle screensaver\n");
        std::size_t reads = 0;
        const auto give_up = Clock::now() + std::chrono::minutes(7);
        while (Clock::now() < give_up) {
            saver_subject.settle(1000, 1000);
            if (saver_subject.screen_text().find("\u2502 \u250c \u252c") != std::string::npos)
                break;
        }
        saver_subject.settle(50, 500);
        const auto before = saver_subject.usage();
        reads = saver_subject.reads();
        const auto start = Clock::now();
        while (ms_since(start) < 10'000) {
            pollfd p{saver_subject.fd(), POLLIN, 0};
            if (poll(&p, 1, 100) > 0) saver_subject.take();
        }
        const auto after = saver_subject.usage();
        const double frames = static_cast<double>(saver_subject.reads() - reads);
        if (frames > 0)
            entries[0].figures.saver_wakeups_per_frame =
                static_cast<double>(after.switches - before.switches) / frames;
        saver_subject.stop();
    }
    fs::remove_all(scratch);

    // The table.
    std::printf("| figure |");
    for (auto& e : entries) std::printf(" %s |", e.subject->name().c_str());
    std::printf("\n|---|");
    for (std::size_t k = 0; k < entries.size(); ++k) std::printf("---|");
    std::printf("\n");
    auto row = [&](const char* label, const std::function<std::string(const Figures&)>& text) {
        std::printf("| %s |", label);
        for (auto& e : entries) std::printf(" %s |", text(e.figures).c_str());
        std::printf("\n");
    };
    row("start to first screen, ms",
        [](const Figures& f) { return cell_text(f.start_ms, "%.2f"); });
    row("of it the program's own, ms",
        [](const Figures& f) { return cell_text(f.own_start_ms, "%.2f"); });
    row("idle CPU, % of a core", [](const Figures& f) { return cell_text(f.idle_cpu, "%.4f"); });
    row("idle wake-ups per minute",
        [](const Figures& f) { return cell_text(f.wakeups_per_minute, "%.0f"); });
    row("clock change after the minute, ms",
        [](const Figures& f) { return cell_text(f.clock_after_ms, "%.1f"); });
    row("screensaver wake-ups per frame",
        [](const Figures& f) { return cell_text(f.saver_wakeups_per_frame, "%.2f"); });
    row("first screen, bytes / least",
        [](const Figures& f) { return ratio_text(f.first_bytes, f.first_least); });
    row("full repaint, bytes / least",
        [](const Figures& f) { return ratio_text(f.repaint_bytes, f.repaint_least); });
    row("bytes per Down / least",
        [](const Figures& f) { return ratio_text(f.down_bytes, f.down_least); });
    row("key to screen p50, ms", [](const Figures& f) { return cell_text(f.key_p50, "%.3f"); });
    row("key to screen p99, ms", [](const Figures& f) { return cell_text(f.key_p99, "%.3f"); });
    row("peak memory, MB", [](const Figures& f) { return cell_text(f.peak_mb, "%.2f"); });
    std::printf(
        "\nStart: median of 9, fork to the last byte of the first full screen; own: minus %.2f ms "
        "for /bin/echo started the same way. Idle: 60 s with all programs waiting at once, a "
        "minute change in the middle. Key to screen: 200 inputs each, the programs taking turns "
        "(tintpad: a pointer move). Least: what the cells need (per row a move, SGR only where "
        "the colours change, the glyphs).\n",
        baseline);
    return 0;
}
