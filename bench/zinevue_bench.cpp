// What a reader feels of zinevue, measured through a pseudo-terminal beside two common terminal
// menu programs showing a ten-line menu in the same run: time from start to the full first
// screen, idle CPU and wake-ups while the menu waits, bytes sent per Down key, and peak memory.
//
//   zinevue_bench [magazine folder] [idle seconds]
//
// The magazine folder defaults to the sample magazine of the build tree; zinevue is taken from
// beside this program.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

double ms_since(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

struct Child {
    pid_t pid = -1;
    int fd = -1;
};

Child spawn(const std::vector<std::string>& argv, const fs::path& directory) {
    Child child;
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    child.pid = forkpty(&child.fd, nullptr, nullptr, &size);
    if (child.pid < 0) {
        std::perror("forkpty");
        std::exit(1);
    }
    if (child.pid == 0) {
        if (!directory.empty() && chdir(directory.c_str()) != 0) _exit(127);
        setenv("TERM", "xterm-256color", 1);
        setenv("LANG", "C.UTF-8", 1);
        unsetenv("COLORTERM");
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    return child;
}

// Reads what arrives until `quiet_ms` pass without output (or `limit_ms` in all).
std::string drain(int fd, int quiet_ms, int limit_ms = 5000) {
    std::string out;
    const auto start = Clock::now();
    char buf[65536];
    while (ms_since(start) < limit_ms) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, quiet_ms) <= 0) break;
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0) break;
        out.append(buf, static_cast<std::size_t>(n));
    }
    return out;
}

// Milliseconds from `start` to the last byte of the burst of output that contains `marker`.
std::optional<double> time_to_screen(int fd, Clock::time_point start, const std::string& marker) {
    std::string out;
    char buf[65536];
    double last = 0;
    bool seen = false;
    while (ms_since(start) < 5000) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, seen ? 3 : 1000) <= 0) {
            if (seen) return last;
            continue;
        }
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0) break;
        last = ms_since(start);
        out.append(buf, static_cast<std::size_t>(n));
        if (!seen && out.find(marker) != std::string::npos) seen = true;
    }
    return seen ? std::optional<double>(last) : std::nullopt;
}

void send(int fd, const std::string& bytes) {
    if (write(fd, bytes.data(), bytes.size()) < 0) std::perror("write");
}

struct Usage {
    double cpu_ms = 0;  // user + system time, from the scheduler's own account
    long switches = 0;  // voluntary and involuntary context switches: the wake-ups
};

Usage usage_of(pid_t pid) {
    Usage u;
    std::ifstream sched("/proc/" + std::to_string(pid) + "/schedstat");
    double ns = 0;
    if (sched >> ns) u.cpu_ms = ns / 1e6;
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        long v = 0;
        if (std::sscanf(line.c_str(), "voluntary_ctxt_switches: %ld", &v) == 1) u.switches += v;
        if (std::sscanf(line.c_str(), "nonvoluntary_ctxt_switches: %ld", &v) == 1) u.switches += v;
    }
    return u;
}

// Ends the child (politely first) and returns its peak resident memory in kilobytes.
long finish(Child& child, const std::string& quit_keys) {
    for (char c : quit_keys) {
        send(child.fd, std::string(1, c));
        drain(child.fd, 80, 400);
    }
    int status = 0;
    rusage ru{};
    for (int i = 0; i < 50; ++i) {
        if (wait4(child.pid, &status, WNOHANG, &ru) == child.pid) {
            close(child.fd);
            return ru.ru_maxrss;
        }
        drain(child.fd, 10, 20);
    }
    kill(child.pid, SIGTERM);
    drain(child.fd, 20, 200);
    wait4(child.pid, &status, 0, &ru);
    close(child.fd);
    return ru.ru_maxrss;
}

struct Subject {
    std::string name;
    std::vector<std::string> argv;
    fs::path directory;
    std::string first_screen_marker;
    std::string to_menu;   // keys from the first screen to the waiting menu
    int downs;             // Down keys that each move the bar
    std::string down_key;  // as the terminal sends it in the cursor-key mode the program sets
    std::string quit_keys;
};

struct Figures {
    double start_ms = 0;
    double idle_cpu_percent = 0;
    double wakeups_per_second = 0;
    double bytes_per_down = 0;
    long peak_kb = 0;
};

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

double start_time(const Subject& s, int runs) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        Child child = spawn(s.argv, s.directory);
        if (auto t = time_to_screen(child.fd, start, s.first_screen_marker)) times.push_back(*t);
        kill(child.pid, SIGKILL);
        waitpid(child.pid, nullptr, 0);
        close(child.fd);
    }
    return median(times);
}

Figures measure(const Subject& s, int idle_seconds) {
    Figures f;
    f.start_ms = start_time(s, 15);

    Child child = spawn(s.argv, s.directory);
    time_to_screen(child.fd, Clock::now(), s.first_screen_marker);
    if (!s.to_menu.empty()) send(child.fd, s.to_menu);
    drain(child.fd, 300);

    const Usage before = usage_of(child.pid);
    drain(child.fd, idle_seconds * 1000 + 100, idle_seconds * 1000);
    const Usage after = usage_of(child.pid);
    f.idle_cpu_percent = (after.cpu_ms - before.cpu_ms) / (idle_seconds * 1000.0) * 100.0;
    f.wakeups_per_second = static_cast<double>(after.switches - before.switches) / idle_seconds;

    std::size_t bytes = 0;
    for (int i = 0; i < s.downs; ++i) {
        send(child.fd, s.down_key);
        bytes += drain(child.fd, 60).size();
    }
    f.bytes_per_down = s.downs > 0 ? static_cast<double>(bytes) / s.downs : 0;
    f.peak_kb = finish(child, s.quit_keys);
    return f;
}

bool on_path(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "");
    std::string dir;
    while (std::getline(dirs, dir, ':'))
        if (!dir.empty() && access((fs::path(dir) / program).c_str(), X_OK) == 0) return true;
    return false;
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

}  // namespace

int main(int argc, char** argv) {
    const fs::path bin = fs::canonical("/proc/self/exe").parent_path();
    const fs::path magazine =
        argc > 1 ? fs::path(argv[1]) : bin.parent_path() / "examples" / "magazine";
    const int idle_seconds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 10;
    const fs::path zinevue = bin / "zinevue";
    if (!fs::exists(zinevue) || !fs::exists(magazine / "CFG.MEU")) {
        std::fprintf(stderr, "zinevue_bench: needs %s and %s\n", zinevue.c_str(),
                     (magazine / "CFG.MEU").c_str());
        return 1;
    }
    signal(SIGPIPE, SIG_IGN);

    std::vector<Subject> subjects;
    // The sample magazine's first topic has four lines: three Downs each move the bar.
    subjects.push_back(
        {"zinevue", {zinevue.string()}, magazine, "hit any key", "\r", 3, "\x1b[B", "\x1by k"});
    // The curses programs switch the terminal to application cursor keys.
    for (const char* peer : {"dialog", "whiptail"})
        if (on_path(peer))
            subjects.push_back(
                {peer, ten_line_menu(peer), {}, "Cancel", "", 9, "\x1bOB", "\x1b\x1b"});

    // A program that only starts and prints: what starting any program through the pty costs.
    std::vector<double> base;
    for (int i = 0; i < 15; ++i) {
        const auto start = Clock::now();
        Child child = spawn({"/bin/echo", "ready"}, {});
        if (auto t = time_to_screen(child.fd, start, "ready")) base.push_back(*t);
        waitpid(child.pid, nullptr, 0);
        close(child.fd);
    }
    const double baseline = median(base);

    std::printf("%-10s %12s %12s %11s %12s %13s %10s\n", "program", "start (ms)", "own (ms)",
                "idle CPU %", "wake-ups/s", "bytes/Down", "peak (MB)");
    for (const auto& s : subjects) {
        const Figures f = measure(s, idle_seconds);
        std::printf("%-10s %12.2f %12.2f %11.4f %12.1f %13.1f %10.2f\n", s.name.c_str(), f.start_ms,
                    std::max(0.0, f.start_ms - baseline), f.idle_cpu_percent, f.wakeups_per_second,
                    f.bytes_per_down, static_cast<double>(f.peak_kb) / 1024.0);
    }
    std::printf(
        "(start: fork to the last byte of the first full screen, median of 15; own: minus "
        "%.2f ms for starting /bin/echo the same way; idle over %d s on the menu)\n",
        baseline, idle_seconds);
    return 0;
}
