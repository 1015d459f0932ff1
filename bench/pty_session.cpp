/*
 * Starts a program on a new pseudo-terminal, feeds its output to libvterm and collects its peak
 * memory when it ends. Output reaches the emulator's screen only through take(), which
 * take_within() calls after a poll, so row_shows() sees just what has been taken so far. pid_
 * doubles as the running flag: once reap() sets it to -1, signal() and the destructor no longer
 * touch the process.
 */
#include "pty_session.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace bench {

double ms_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

PtyChild spawn_on_pty(const std::vector<std::string>& argv, const std::filesystem::path& directory,
                      const Environment& environment) {
    PtyChild child;
    winsize size{};
    size.ws_row = pty_rows;
    size.ws_col = pty_columns;
    child.pid = forkpty(&child.fd, nullptr, nullptr, &size);
    if (child.pid < 0) {
        std::perror("forkpty");
        std::exit(1);
    }
    if (child.pid == 0) {
        // _exit skips the exit handlers and stdio buffers inherited from the benchmark, which
        // would otherwise run or be flushed twice.
        if (!directory.empty() && chdir(directory.c_str()) != 0) _exit(127);
        setenv("TERM", "xterm-256color", 1);
        setenv("LANG", "C.UTF-8", 1);
        // The caller's values come after TERM and LANG and so can replace them; a name in both
        // lists ends up unset.
        for (const auto& [name, value] : environment.set) setenv(name.c_str(), value.c_str(), 1);
        for (const auto& name : environment.unset) unsetenv(name.c_str());
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    return child;
}

PtySession::PtySession(const std::vector<std::string>& argv, const std::filesystem::path& directory,
                       const Environment& environment) {
    const PtyChild child = spawn_on_pty(argv, directory, environment);
    pid_ = child.pid;
    fd_ = child.fd;
    // take() reads until nothing is left, so a blocking descriptor would hang it there.
    fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) | O_NONBLOCK);
    vt_.reset(vterm_new(pty_rows, pty_columns));
    vterm_set_utf8(vt_.get(), 1);
    screen_ = vterm_obtain_screen(vt_.get());
    vterm_screen_reset(screen_, 1);
    // The emulator's answers to the program's queries go back to the program.
    vterm_output_set_callback(
        vt_.get(),
        [](const char* bytes, std::size_t length, void* user) {
            const int fd = *static_cast<const int*>(user);
            if (write(fd, bytes, length) < 0) std::perror("write");
        },
        &fd_);
}

PtySession::~PtySession() {
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    close(fd_);
}

bool PtySession::take() {
    char buffer[65536];
    bool any = false;
    for (;;) {
        const ssize_t n = read(fd_, buffer, sizeof buffer);
        // Drained for now, closed and failed all end the loop alike; reap() is what tells whether
        // the program has ended.
        if (n <= 0) break;
        any = true;
        bytes_ += static_cast<std::size_t>(n);
        last_output_ = Clock::now();
        vterm_input_write(vt_.get(), buffer, static_cast<std::size_t>(n));
        ++reads_;
    }
    return any;
}

bool PtySession::take_within(int timeout_ms) {
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, timeout_ms) <= 0) return false;
    return take();
}

void PtySession::send(const std::string& bytes) const {
    if (write(fd_, bytes.data(), bytes.size()) < 0) std::perror("write");
}

void PtySession::resize(int columns, int rows) {
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    // The kernel signals the new size to the program with SIGWINCH; the emulator gets the same
    // size so both agree on the grid.
    ioctl(fd_, TIOCSWINSZ, &size);
    vterm_set_size(vt_.get(), rows, columns);
}

bool PtySession::row_shows(const std::string& text) const {
    for (int row = 0; row < pty_rows; ++row) {
        char line[512];
        // End row and column are exclusive. Rows are searched one by one, so text that wraps onto
        // the next row is not found.
        const VTermRect rect{row, row + 1, 0, pty_columns};
        const std::size_t n = vterm_screen_get_text(screen_, line, sizeof line, rect);
        if (std::string(line, n).find(text) != std::string::npos) return true;
    }
    return false;
}

void PtySession::signal(int number) const {
    if (pid_ > 0) kill(pid_, number);
}

bool PtySession::reap(bool wait) {
    if (pid_ <= 0) return true;
    int status = 0;
    rusage ru{};
    // With WNOHANG a program still running gives 0, hence false. wait4 also returns the usage of
    // this one child.
    if (wait4(pid_, &status, wait ? 0 : WNOHANG, &ru) != pid_) return false;
    peak_kb_ = ru.ru_maxrss;
    pid_ = -1;
    return true;
}

}  // namespace bench
