// Figures of the terminal backend, as a user feels them:
//  - idle: CPU and wake-ups per second of a program polling for a key as the programs do, on a
//    pseudo-terminal, over 10 seconds (the built-in poll loop, and zinediag when it is beside);
//  - bytes sent for one changed cell, for two recoloured 48-cell rows and for a full repaint,
//    each beside the least those cells need;
//  - the time from a key written to the terminal to the frame that shows it.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "pc/cp437.h"
#include "pc/frame_encoder.h"
#include "pc/terminal_pc.h"

namespace {

using Clock = std::chrono::steady_clock;
using Screen = std::array<pc::Cell, pc::screen_cells>;

// The program under test: waits for keys as the programs do, and shows each one.
int poll_loop(pc::PC& pc) {
    int count = 0;
    for (;;) {
        while (!pc.key_waiting()) pc.tick_count();
        const std::uint8_t b = pc.read_key();
        if (b == 'q') return 0;
        ++count;
        pc.video()[0] = pc::make_cell(b, 0x1F);
        pc.video()[1] = pc::make_cell(static_cast<std::uint8_t>('0' + count % 10), 0x1F);
    }
}

// The floor of this machine: a process that only waits on the terminal, 18.2 times a second.
int bare_wait() {
    const int tty = ::open("/dev/tty", O_RDWR | O_CLOEXEC);
    for (;;) {
        pollfd p{tty, POLLIN, 0};
        timespec ts{0, 54'925'000};
        if (::ppoll(&p, 1, &ts, nullptr) > 0) return 0;
    }
}

struct Child {
    pid_t pid = -1;
    int master = -1;
};

Child spawn(const std::vector<std::string>& argv) {
    winsize ws{};
    ws.ws_col = 80;
    ws.ws_row = 25;
    Child c;
    c.pid = ::forkpty(&c.master, nullptr, nullptr, &ws);
    if (c.pid == 0) {
        ::setenv("TERM", "xterm-256color", 1);
        ::unsetenv("COLORTERM");
        ::unsetenv("NO_COLOR");
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    return c;
}

// Reads whatever the child wrote, for up to `ms`; returns it.
std::string drain(int fd, int ms) {
    std::string out;
    const auto until = Clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
        if (left <= 0) break;
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left)) <= 0) break;
        char buffer[65536];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0) break;
        out.append(buffer, static_cast<std::size_t>(n));
    }
    return out;
}

void finish(Child& c, const char* quit) {
    if (::write(c.master, quit, std::strlen(quit)) < 0) ::kill(c.pid, SIGTERM);
    drain(c.master, 300);
    int status = 0;
    if (::waitpid(c.pid, &status, WNOHANG) == 0) {
        ::kill(c.pid, SIGTERM);
        ::waitpid(c.pid, &status, 0);
    }
    ::close(c.master);
}

std::uint64_t cpu_ns(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/schedstat");
    std::uint64_t ns = 0;
    in >> ns;
    return ns;
}

std::uint64_t voluntary_switches(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("voluntary_ctxt_switches:", 0) == 0) return std::stoull(line.substr(24));
    return 0;
}

void measure_idle(const char* name, const std::vector<std::string>& argv, const char* quit) {
    Child c = spawn(argv);
    drain(c.master, 500);  // start-up and first frame
    const std::uint64_t cpu0 = cpu_ns(c.pid), wakes0 = voluntary_switches(c.pid);
    const auto t0 = Clock::now();
    const std::string output = drain(c.master, 10'000);
    const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    const std::uint64_t cpu1 = cpu_ns(c.pid), wakes1 = voluntary_switches(c.pid);
    std::printf(
        "idle %-9s %.1f s: CPU %.4f%% of one core (goal < 0.1%%), %.1f wake-ups/s (goal <= 19), "
        "%zu bytes sent\n",
        name, seconds, 100.0 * static_cast<double>(cpu1 - cpu0) / 1e9 / seconds,
        static_cast<double>(wakes1 - wakes0) / seconds, output.size());
    finish(c, quit);
}

void measure_latency(const std::string& self) {
    Child c = spawn({self, "--poll-loop"});
    drain(c.master, 500);
    std::vector<double> us;
    for (int i = 0; i < 300; ++i) {
        const char key = static_cast<char>('A' + i % 20);  // never the 'q' that ends it
        const auto t0 = Clock::now();
        if (::write(c.master, &key, 1) != 1) break;
        std::string seen;
        while (seen.find("\x1b[?2026l") == std::string::npos) {
            pollfd p{c.master, POLLIN, 0};
            if (::poll(&p, 1, 1000) <= 0) break;
            char buffer[4096];
            const ssize_t n = ::read(c.master, buffer, sizeof buffer);
            if (n <= 0) break;
            seen.append(buffer, static_cast<std::size_t>(n));
        }
        us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
        drain(c.master, 2);
    }
    std::sort(us.begin(), us.end());
    if (!us.empty())
        std::printf(
            "key to screen over %zu keys: median %.0f us, 99th percentile %.0f us, worst %.0f us "
            "(goal < 2 ms)\n",
            us.size(), us[us.size() / 2], us[us.size() * 99 / 100], us.back());
    finish(c, "q");
}

pc::CursorState hidden() {
    pc::CursorState c;
    c.start_line = 0x20;
    return c;
}

// A menu-like screen: a shaded background, a double frame, a highlighted bar and text.
Screen menu_screen() {
    Screen s;
    s.fill(pc::make_cell(0xB0, 0x17));
    for (int r = 3; r <= 20; ++r)
        for (int c = 5; c <= 74; ++c) {
            std::uint8_t ch = ' ';
            if (r == 3 || r == 20) ch = 0xCD;
            if (c == 5 || c == 74) ch = 0xBA;
            if (r == 3 && c == 5) ch = 0xC9;
            s[static_cast<std::size_t>(r * 80 + c)] = pc::make_cell(ch, 0x1F);
        }
    const std::string line = "Selection line of the topic, with its words";
    for (int r = 5; r < 19; ++r)
        for (std::size_t i = 0; i < line.size(); ++i)
            s[static_cast<std::size_t>(r * 80 + 10) + i] =
                pc::make_cell(static_cast<std::uint8_t>(line[i]), r == 8 ? 0x70 : 0x1E);
    return s;
}

// The least a change needs: each changed cell's glyph, one cursor placement per run of changed
// cells, and one colour change wherever the colour differs from the cell written before.
std::size_t least_bytes(const Screen& before, const Screen& after, bool full) {
    std::size_t bytes = 0;
    int last_attr = -1;
    bool in_run = false;
    for (int i = 0; i < pc::screen_cells; ++i) {
        const bool changed =
            full || before[static_cast<std::size_t>(i)] != after[static_cast<std::size_t>(i)];
        if (!changed || i % 80 == 0) in_run = false;
        if (!changed) continue;
        const pc::Cell cell = after[static_cast<std::size_t>(i)];
        if (!in_run) bytes += 6;  // ESC [ r ; c H, at its shortest for a two-digit place
        in_run = true;
        if (pc::cell_attr(cell) != last_attr) bytes += 8;  // ESC [ 3x ; 4x m
        last_attr = pc::cell_attr(cell);
        bytes += pc::cp437_to_utf8(pc::cell_char(cell)).size();
    }
    return bytes;
}

void measure_bytes() {
    const Screen base = menu_screen();
    auto report = [&](const char* what, const Screen& next, bool full) {
        pc::vt::FrameEncoder e;
        const std::string first = e.encode(base, {}, hidden());
        const std::string sent = full ? first : e.encode(next, {}, hidden());
        std::printf(
            "bytes for %-28s %6zu sent (16 of them the synchronized-output markers), least %zu\n",
            what, sent.size(), least_bytes(base, full ? base : next, full));
    };
    Screen one = base;
    one[5 * 80 + 12] = pc::make_cell('X', 0x1E);
    report("one changed cell:", one, false);
    Screen bar = base;
    for (int c = 10; c < 58; ++c) {
        bar[static_cast<std::size_t>(8 * 80 + c)] =
            pc::make_cell(pc::cell_char(bar[static_cast<std::size_t>(8 * 80 + c)]), 0x1E);
        bar[static_cast<std::size_t>(9 * 80 + c)] =
            pc::make_cell(pc::cell_char(bar[static_cast<std::size_t>(9 * 80 + c)]), 0x70);
    }
    report("two recoloured 48-cell rows:", bar, false);
    report("a full repaint:", base, true);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::string(argv[1]) == "--poll-loop") return pc::run_on_terminal("platform_terminal_bench", poll_loop);
    if (argc > 1 && std::string(argv[1]) == "--bare-wait") return bare_wait();
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    measure_bytes();
    measure_latency(self);
    measure_idle("bare wait", {self, "--bare-wait"}, "q");
    measure_idle("poll loop", {self, "--poll-loop"}, "q");
    const auto diag = std::filesystem::path(self).parent_path() / "zinediag";
    if (std::filesystem::exists(diag)) measure_idle("zinediag", {diag.string()}, "\x1b\x1b");
    return 0;
}
