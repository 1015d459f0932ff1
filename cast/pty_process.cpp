#include "pty_process.h"

#include <errno.h>
#include <fcntl.h>
#include <grp.h>
#include <linux/close_range.h>
#include <pty.h>
#include <signal.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

namespace zinecast {

namespace {

// In the child between fork and exec only async-signal-safe calls are made; a failure sends the
// step and errno up a close-on-exec pipe, which closes empty when exec succeeds.
struct ChildFailure {
    char step[24];
    int error;
};

constexpr int most_passed = 8;

[[noreturn]] void child_fail(int pipe_fd, const char* step) {
    ChildFailure f{};
    f.error = errno;
    for (std::size_t i = 0; i + 1 < sizeof f.step && step[i] != 0; ++i) f.step[i] = step[i];
    [[maybe_unused]] auto n = write(pipe_fd, &f, sizeof f);
    _exit(127);
}

[[noreturn]] void run_child(const SpawnPlan& plan, int slave, int master, int report,
                            char* const* argv, char* const* envp) {
    close(master);
    if (setsid() < 0) child_fail(report, "setsid");
    if (ioctl(slave, TIOCSCTTY, 0) < 0) child_fail(report, "controlling terminal");
    // Copies of everything the child keeps go above every descriptor involved first, so moving
    // them into place (the terminal as 0-2, the passed ones as 3, 4, ..., the report pipe after
    // them) cannot overwrite one still to be moved.
    const int passed = static_cast<int>(plan.pass_fds.size());
    int base = std::max({slave, report, 3 + passed}) + 1;
    for (int fd : plan.pass_fds) base = std::max(base, fd + 1);
    const int slave_copy = fcntl(slave, F_DUPFD, base);
    const int report_copy = fcntl(report, F_DUPFD_CLOEXEC, base);
    if (slave_copy < 0 || report_copy < 0) child_fail(report, "dup");
    report = report_copy;
    int copies[most_passed];
    if (passed > most_passed) child_fail(report, "too many descriptors");
    for (int i = 0; i < passed; ++i) {
        copies[i] = fcntl(plan.pass_fds[static_cast<std::size_t>(i)], F_DUPFD, base);
        if (copies[i] < 0) child_fail(report, "dup");
    }
    for (int fd = 0; fd < 3; ++fd) {
        if (dup2(slave_copy, fd) < 0) child_fail(report, "dup");
    }
    for (int i = 0; i < passed; ++i) {
        if (dup2(copies[i], 3 + i) < 0) child_fail(report, "dup");
    }
    const int report_at = 3 + passed;
    if (dup3(report_copy, report_at, O_CLOEXEC) < 0) child_fail(report, "dup");
    report = report_at;
    close_range(static_cast<unsigned>(report_at + 1), ~0u, 0);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int s = 1; s < NSIG; ++s) signal(s, SIG_DFL);
    for (const ResourceLimit& l : plan.limits) {
        rlimit r{l.value, l.value};
        if (setrlimit(l.resource, &r) < 0) child_fail(report, "resource limit");
    }
    if (plan.uid) {
        const gid_t gid = static_cast<gid_t>(*plan.uid);
        if (setgroups(1, &gid) < 0 || setgid(gid) < 0 || setuid(*plan.uid) < 0) {
            child_fail(report, "change user");
        }
    }
    if (!plan.directory.empty() && chdir(plan.directory.c_str()) < 0) {
        child_fail(report, "change directory");
    }
    execvpe(argv[0], argv, envp);
    child_fail(report, "start");
}

}  // namespace

std::unique_ptr<Pty> Pty::spawn(const SpawnPlan& plan, std::string& error) {
    if (plan.argv.empty()) {
        error = "no program";
        return nullptr;
    }
    // Everything the child needs is built before the fork.
    std::vector<char*> argv, envp;
    for (const auto& a : plan.argv) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (const auto& e : plan.env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);

    int master = -1, slave = -1;
    winsize size{plan.rows, plan.columns, 0, 0};
    if (openpty(&master, &slave, nullptr, nullptr, &size) < 0) {
        error = std::string("open a pseudo-terminal: ") + strerror(errno);
        return nullptr;
    }
    fcntl(master, F_SETFD, FD_CLOEXEC);
    int report[2];
    if (pipe2(report, O_CLOEXEC) < 0) {
        error = std::string("pipe: ") + strerror(errno);
        close(master);
        close(slave);
        return nullptr;
    }
    const pid_t pid = fork();
    if (pid < 0) {
        error = std::string("fork: ") + strerror(errno);
        close(master);
        close(slave);
        close(report[0]);
        close(report[1]);
        return nullptr;
    }
    if (pid == 0) run_child(plan, slave, master, report[1], argv.data(), envp.data());

    close(slave);
    close(report[1]);
    ChildFailure failure{};
    ssize_t n;
    do {
        n = read(report[0], &failure, sizeof failure);
    } while (n < 0 && errno == EINTR);
    close(report[0]);
    std::unique_ptr<Pty> pty(new Pty(master, pid));
    if (n == static_cast<ssize_t>(sizeof failure)) {
        error = std::string(failure.step) + " " + plan.argv[0] + ": " + strerror(failure.error);
        return nullptr;  // the destructor reaps the child
    }
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    return pty;
}

void Pty::resize(unsigned short columns, unsigned short rows) {
    winsize size{rows, columns, 0, 0};
    ioctl(master_, TIOCSWINSZ, &size);
}

bool Pty::poll_exited() {
    if (reaped_) return true;
    int status = 0;
    pid_t r;
    do {
        r = waitpid(pid_, &status, WNOHANG);
    } while (r < 0 && errno == EINTR);
    if (r == pid_ || (r < 0 && errno == ECHILD)) {
        reaped_ = true;
        status_ = status;
    }
    return reaped_;
}

Pty::~Pty() {
    // The terminal's foreground job first (a command the program runs in a group of its own),
    // then the child's own group; a sandbox takes everything inside it down with it. The child's
    // group is only signalled while the child is unreaped, so its number cannot have been reused.
    const pid_t foreground = tcgetpgrp(master_);
    if (foreground > 0 && foreground != pid_) kill(-foreground, SIGKILL);
    if (!poll_exited()) {
        kill(-pid_, SIGKILL);
        kill(pid_, SIGKILL);
        int status = 0;
        while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
    }
    close(master_);
}

}  // namespace zinecast
