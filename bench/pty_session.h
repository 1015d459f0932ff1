// A program run on an 80x25 pseudo-terminal for the benchmarks, and the clock they time it with.
#pragma once

#include <sys/types.h>
#include <vterm.h>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace bench {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point start);

constexpr int pty_rows = 25, pty_columns = 80;

// What the child's environment gets beyond TERM=xterm-256color and LANG=C.UTF-8.
struct Environment {
    std::vector<std::pair<std::string, std::string>> set;
    std::vector<std::string> unset;
};

struct PtyChild {
    pid_t pid = -1;
    int fd = -1;  // the terminal's side, blocking
};

// Runs argv (a name without a slash is looked up on PATH) on a new 80x25 pseudo-terminal in
// `directory` (empty: this one). Exits the benchmark when no terminal can be had.
PtyChild spawn_on_pty(const std::vector<std::string>& argv, const std::filesystem::path& directory,
                      const Environment& environment = {});

// A program on a pseudo-terminal read by libvterm, which answers the queries the program sends
// as a terminal does and keeps the screen. The terminal's side is non-blocking.
class PtySession {
public:
    PtySession(const std::vector<std::string>& argv, const std::filesystem::path& directory,
               const Environment& environment = {});
    ~PtySession();
    PtySession(const PtySession&) = delete;
    PtySession& operator=(const PtySession&) = delete;

    pid_t pid() const { return pid_; }
    int fd() const { return fd_; }
    bool running() const { return pid_ > 0; }

    // Feeds all that has arrived to the emulator; true when something did.
    bool take();
    // Waits up to `timeout_ms` for output, then takes it; true when something came.
    bool take_within(int timeout_ms);
    void send(const std::string& bytes) const;
    void resize(int columns, int rows);

    const VTermScreen* screen() const { return screen_; }
    // Whether one row of the screen holds `text`.
    bool row_shows(const std::string& text) const;

    std::size_t bytes() const { return bytes_; }
    std::size_t reads() const { return reads_; }
    Clock::time_point last_output() const { return last_output_; }

    void signal(int number) const;
    // Collects the ended program (waiting for it when `wait`); true once it is collected.
    bool reap(bool wait);
    // The peak resident memory in kilobytes of the collected program.
    long peak_kb() const { return peak_kb_; }

private:
    pid_t pid_ = -1;
    int fd_ = -1;
    std::unique_ptr<VTerm, decltype(&vterm_free)> vt_{nullptr, vterm_free};
    VTermScreen* screen_ = nullptr;
    std::size_t bytes_ = 0, reads_ = 0;
    Clock::time_point last_output_{};
    long peak_kb_ = 0;
};

}  // namespace bench
