#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "dos_names.h"
#include "pc/dos.h"
#include "pc/key_decoder.h"

namespace pc {
namespace {

using dos_names::iequal;

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// Arguments separated by blanks; a double-quoted argument may hold blanks.
std::vector<std::string> split_arguments(std::string_view text) {
    std::vector<std::string> args;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && is_blank(text[i])) ++i;
        if (i >= text.size()) break;
        std::string arg;
        bool quoted = false;
        for (; i < text.size() && (quoted || !is_blank(text[i])); ++i) {
            if (text[i] == '"')
                quoted = !quoted;
            else
                arg += text[i];
        }
        args.push_back(std::move(arg));
    }
    return args;
}

std::string shell_quote(std::string_view word) {
    std::string out = "'";
    for (char c : word) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    out += '\'';
    return out;
}

bool executable_file(const std::filesystem::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
}

// DOS REN's wildcard template: "?" takes the source's character at that place, "*" the rest of
// the source's part, anything else stands as written.
std::string apply_template(std::string_view templ, std::string_view source) {
    std::string out;
    for (std::size_t i = 0; i < templ.size(); ++i) {
        if (templ[i] == '*') {
            if (i < source.size()) out += source.substr(i);
            break;
        }
        if (templ[i] == '?') {
            if (i < source.size()) out += source[i];
        } else {
            out += templ[i];
        }
    }
    return out;
}

std::string renamed(std::string_view templ, std::string_view source) {
    if (templ.find_first_of("*?") == std::string_view::npos) return std::string(templ);
    const auto sdot = source.rfind('.');
    const std::string_view sbase =
        sdot == std::string_view::npos || sdot == 0 ? source : source.substr(0, sdot);
    const std::string_view sext =
        sbase.size() == source.size() ? std::string_view{} : source.substr(sdot + 1);
    const auto tdot = templ.find('.');
    std::string out = apply_template(templ.substr(0, tdot), sbase);
    if (tdot != std::string_view::npos) {
        const std::string ext = apply_template(templ.substr(tdot + 1), sext);
        if (!ext.empty()) out += "." + ext;
    }
    return out;
}

// Ignores SIGINT and SIGQUIT (and holds SIGCHLD back) for as long as it lives, as system() does
// while it waits for its child. SIGTTOU is held back too: handing the terminal to a child's
// process group and taking it back is done while this program is not the foreground job.
class ParentSignals {
public:
    ParentSignals() {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        ::sigaction(SIGINT, &ignore, &saved_int_);
        ::sigaction(SIGQUIT, &ignore, &saved_quit_);
        sigset_t block;
        sigemptyset(&block);
        sigaddset(&block, SIGCHLD);
        sigaddset(&block, SIGTTOU);
        ::sigprocmask(SIG_BLOCK, &block, &saved_mask_);
    }
    ~ParentSignals() {
        ::sigaction(SIGINT, &saved_int_, nullptr);
        ::sigaction(SIGQUIT, &saved_quit_, nullptr);
        ::sigprocmask(SIG_SETMASK, &saved_mask_, nullptr);
    }
    ParentSignals(const ParentSignals&) = delete;
    ParentSignals& operator=(const ParentSignals&) = delete;

private:
    struct sigaction saved_int_ {};
    struct sigaction saved_quit_ {};
    sigset_t saved_mask_{};
};

// Puts `fd` on `target` in a child, clearing close-on-exec even when it already is there.
void place_descriptor(int fd, int target) {
    if (fd == target) {
        const int flags = ::fcntl(fd, F_GETFD);
        if (flags >= 0) ::fcntl(fd, F_SETFD, flags & ~FD_CLOEXEC);
    } else {
        ::dup2(fd, target);
    }
}

// After an Esc: the rest of the key it began (an arrow's or a function key's sequence, the key
// held with Alt), which a terminal sends at once, so that none of it is left behind as typed text.
void take_rest_of_key(int fd) {
    const int delay = vt::escape_delay_from_environment();
    auto next = [fd, delay](char& c) {
        pollfd p{fd, POLLIN, 0};
        int ready;
        while ((ready = ::poll(&p, 1, delay)) < 0 && errno == EINTR) {
        }
        if (ready <= 0) return false;
        ssize_t n;
        while ((n = ::read(fd, &c, 1)) < 0 && errno == EINTR) {
        }
        return n == 1;
    };
    char c = 0;
    if (!next(c) || (c != '[' && c != 'O')) return;
    const char intro = c;
    for (bool first = true; next(c); first = false) {
        if (first && intro == '[' && c == '[') {
            next(c);  // the Linux console's ESC [ [ A: one letter more
            return;
        }
        if (c < 0x20 || c > 0x3F) return;  // the final byte, or anything that ends it
    }
}

}  // namespace

CommandInterpreter::CommandInterpreter(const DosDirectory& files, int input_fd, int output_fd)
    : CommandInterpreter(files, input_fd, output_fd, [] {
          const char* comspec = std::getenv("COMSPEC");
          return std::string(comspec ? comspec : "");
      }()) {}

CommandInterpreter::CommandInterpreter(const DosDirectory& files, int input_fd, int output_fd,
                                       std::string comspec)
    : files_(files), input_fd_(input_fd), output_fd_(output_fd), comspec_(std::move(comspec)) {}

void CommandInterpreter::run_as_foreground_job(int tty_fd, std::function<void()> stop_program) {
    job_tty_fd_ = tty_fd;
    stop_program_ = std::move(stop_program);
}

int CommandInterpreter::run(std::string_view line) const {
    // A DOS command line ends at its first CR or LF: whatever follows one (a line end stored in a
    // document's command field) never runs as a command of its own.
    line = line.substr(0, line.find_first_of("\r\n"));
    if (!comspec_.empty()) return run_child({comspec_, "/c", std::string(line)});

    std::size_t start = 0;
    while (start < line.size() && is_blank(line[start])) ++start;
    if (start >= line.size()) return 0;
    std::size_t end = start;
    while (end < line.size() && !is_blank(line[end])) ++end;
    const std::string_view word = line.substr(start, end - start);
    const std::string_view rest = line.substr(end);

    if (iequal(word, "CLS")) return cls();
    if (iequal(word, "PAUSE")) return pause();
    if (iequal(word, "DEL") || iequal(word, "ERASE")) return del(split_arguments(rest));
    if (iequal(word, "REN") || iequal(word, "RENAME")) return ren(split_arguments(rest));
    return run_shell_line(line.substr(start));
}

void CommandInterpreter::say(std::string_view text) const {
    const int fd = output_fd_ >= 0 ? output_fd_ : STDOUT_FILENO;
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        done += static_cast<std::size_t>(n);
    }
}

int CommandInterpreter::cls() const {
    say("\x1b[H\x1b[2J");
    return 0;
}

int CommandInterpreter::pause() const {
    say("Press any key to continue . . .");
    const int fd = input_fd_ >= 0 ? input_fd_ : STDIN_FILENO;
    // On a terminal one key must do: no line editing and no echo while we wait. Ctrl-C is a key
    // like any other here, as it ends DOS's PAUSE.
    termios saved{};
    const bool tty = ::isatty(fd) && ::tcgetattr(fd, &saved) == 0;
    if (tty) {
        termios raw = saved;
        raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | ISIG));
        raw.c_cc[VMIN] = 1;
        raw.c_cc[VTIME] = 0;
        ::tcsetattr(fd, TCSANOW, &raw);
    }
    char key = 0;
    while (::read(fd, &key, 1) < 0 && errno == EINTR) {
    }
    if (key == 0x1B) take_rest_of_key(fd);
    if (tty) ::tcsetattr(fd, TCSANOW, &saved);
    say("\r\n");
    return 0;
}

int CommandInterpreter::del(const std::vector<std::string>& args) const {
    if (args.empty()) {
        say("Required parameter missing\r\n");
        return 1;
    }
    bool any = false, failed = false;
    for (const std::string& arg : args) {
        const auto place = dos_names::place_of(files_.directory(), arg);
        for (const DirEntry& entry : files_.find_all(arg, 0)) {
            any = true;
            if (entry.attributes & dos_attr_read_only) {
                say("Access denied - " + entry.name + "\r\n");
                failed = true;
                continue;
            }
            if (files_.fails(FileOperation::remove) ||
                ::unlink((place->directory / entry.name).c_str()) != 0) {
                say("Access denied - " + entry.name + "\r\n");
                failed = true;
            }
        }
    }
    if (!any) {
        say("File not found\r\n");
        return 1;
    }
    return failed ? 1 : 0;
}

int CommandInterpreter::ren(const std::vector<std::string>& args) const {
    if (args.size() < 2) {
        say("Required parameter missing\r\n");
        return 1;
    }
    if (args.size() > 2) {
        say("Too many parameters - " + args[2] + "\r\n");
        return 1;
    }
    const std::string& target = args[1];
    if (target.find_first_of("/\\:") != std::string::npos) {
        say("Invalid parameter - " + target + "\r\n");
        return 1;
    }
    static constexpr std::string_view duplicate = "Duplicate file name or file not found\r\n";
    const auto place = dos_names::place_of(files_.directory(), args[0]);
    const auto sources = files_.find_all(args[0], 0);
    if (sources.empty()) {
        say(duplicate);
        return 1;
    }
    bool failed = false;
    for (const DirEntry& source : sources) {
        const std::string new_name = renamed(target, source.name);
        const auto from = place->directory / source.name;
        const auto to = place->directory / new_name;
        if (new_name.empty() || new_name == "." || new_name == "..") {
            failed = true;
            continue;
        }
        // Another file of that name in any case is a duplicate; the same file in another case
        // is a change of spelling.
        const auto existing = dos_names::case_variant(place->directory, new_name);
        std::error_code ec;
        const bool same_file = existing && std::filesystem::equivalent(*existing, from, ec);
        if (existing && !same_file) {
            failed = true;
            continue;
        }
        const bool renamed = !files_.fails(FileOperation::rename) &&
                             (same_file ? ::rename(from.c_str(), to.c_str()) == 0
                                        : dos_names::rename_without_replacing(from, to));
        if (!renamed) failed = true;
    }
    if (failed) {
        say(duplicate);
        return 1;
    }
    return 0;
}

int CommandInterpreter::run_shell_line(std::string_view line) const {
    std::size_t end = 0;
    while (end < line.size() && !is_blank(line[end])) ++end;
    const std::string word(line.substr(0, end));
    const std::string_view rest = line.substr(end);

    // A line is the magazine maker's own command line and runs through the shell as written:
    // its arguments, pipes and redirections mean what they mean there. Only the program its first
    // word names is looked for as DOS does: beside the magazine first (any case, bare or with
    // .COM or .EXE), then the system's own programs, then the PATH. The name found replaces that
    // word, quoted, so that a found file whose name holds shell characters is still the program
    // that runs.
    std::optional<std::string> program;
    if (const auto place = dos_names::place_of(files_.directory(), word);
        place && !place->name.empty()) {
        std::vector<std::string> candidates = {place->name, place->name + ".COM",
                                               place->name + ".EXE"};
        const std::string upper_name = dos_names::upper(place->name);
        if (upper_name.size() > 4 && (upper_name.ends_with(".EXE") || upper_name.ends_with(".COM")))
            candidates.push_back(place->name.substr(0, place->name.size() - 4));
        for (const std::string& candidate : candidates) {
            const auto found = dos_names::case_variant(place->directory, candidate);
            if (!found || !executable_file(*found)) continue;
            // The child runs in the current directory, so a relative place stays relative to it.
            if (found->is_absolute()) {
                program = found->string();
            } else {
                const auto relative = found->lexically_relative(files_.directory());
                program = relative.empty() ? found->string() : "./" + relative.string();
            }
            break;
        }
        if (!program && !place->has_directory_part) {
            if (const auto own = files_.own_program(word))
                program = std::filesystem::absolute(*own).string();
        }
    }
    if (!program) return run_child({"/bin/sh", "-c", std::string(line)});
    return run_child({"/bin/sh", "-c", shell_quote(*program) + std::string(rest)});
}

int CommandInterpreter::run_child(const std::vector<std::string>& argv) const {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    // argv[0] of the shell is "sh", as system() gives it.
    std::string shell_name = "sh";
    if (argv.front() == "/bin/sh") args[0] = shell_name.data();
    const std::string directory = files_.directory().string();

    const ParentSignals signals;
    // Only the terminal's foreground job may hand the terminal on, and only when it can take it
    // back: in a process namespace that cannot see our own group (a sandbox), both read as 0.
    const pid_t own_group = ::getpgrp();
    const bool as_job = job_tty_fd_ >= 0 && own_group > 0 && ::tcgetpgrp(job_tty_fd_) == own_group;
    const pid_t pid = ::fork();
    if (pid < 0) return 127;
    if (pid == 0) {
        // Only async-signal-safe calls from here on. The child takes the terminal itself too, so
        // it never reads it before it is the foreground job (SIGTTOU is still held back here).
        if (as_job) {
            ::setpgid(0, 0);
            ::tcsetpgrp(job_tty_fd_, ::getpid());
        }
        struct sigaction dfl {};
        dfl.sa_handler = SIG_DFL;
        sigemptyset(&dfl.sa_mask);
        for (int sig = 1; sig < NSIG; ++sig) {
            if (sig != SIGKILL && sig != SIGSTOP) ::sigaction(sig, &dfl, nullptr);
        }
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        // Move the given descriptors out of the way first, so that placing one cannot close
        // the other.
        const int in = input_fd_ >= 0 ? ::fcntl(input_fd_, F_DUPFD_CLOEXEC, 10) : -1;
        const int out = output_fd_ >= 0 ? ::fcntl(output_fd_, F_DUPFD_CLOEXEC, 10) : -1;
        if (!directory.empty() && ::chdir(directory.c_str()) != 0) ::_exit(127);
        if (in >= 0) place_descriptor(in, STDIN_FILENO);
        if (out >= 0) {
            place_descriptor(out, STDOUT_FILENO);
            place_descriptor(out, STDERR_FILENO);
        }
        ::execvp(argv.front().c_str(), args.data());
        ::_exit(127);
    }
    if (as_job) {
        ::setpgid(pid, pid);
        ::tcsetpgrp(job_tty_fd_, pid);
    }
    const int status = wait_for_child(pid, as_job);
    if (as_job) ::tcsetpgrp(job_tty_fd_, ::getpgrp());
    return status;
}

int CommandInterpreter::wait_for_child(int pid, bool as_job) const {
    for (;;) {
        int status = 0;
        const pid_t waited = ::waitpid(pid, &status, as_job ? WUNTRACED : 0);
        if (waited < 0 && errno == EINTR) continue;
        if (waited < 0) return 127;
        if (WIFEXITED(status)) return WEXITSTATUS(status);
        if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
        if (!WIFSTOPPED(status)) return 127;
        // Ctrl-Z stopped the child: the terminal back to us, and the whole program stops as one
        // job. Once continued, the child gets the terminal as it left it, and goes on.
        termios child_modes{};
        const bool modes_known = ::tcgetattr(job_tty_fd_, &child_modes) == 0;
        ::tcsetpgrp(job_tty_fd_, ::getpgrp());
        if (stop_program_) stop_program_();
        if (modes_known) ::tcsetattr(job_tty_fd_, TCSADRAIN, &child_modes);
        ::tcsetpgrp(job_tty_fd_, pid);
        ::kill(-pid, SIGCONT);
    }
}

}  // namespace pc
