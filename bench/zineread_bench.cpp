// What a reader feels of zineread on a large article, beside `less` on the same file in the same
// run: the time from start to the full first screen, the time from End to the article's last
// line, and the peak resident memory of the run. Each program runs in a pseudo-terminal of 80x25
// with libvterm as the terminal, so queries the programs send at start are answered as a real
// terminal answers them.
//
//   zineread_bench [size in MB, default 100] [runs, default 7]
//
// zineread is taken from beside this program; the article is written to a temporary directory
// and read once before the runs, so both programs meet it in the page cache.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

double ms_since(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

// One program in a pseudo-terminal, with a terminal emulator reading what it writes.
class Session {
public:
    Session(const std::vector<std::string>& argv, const fs::path& directory) {
        winsize size{};
        size.ws_row = 25;
        size.ws_col = 80;
        pid_ = forkpty(&fd_, nullptr, nullptr, &size);
        if (pid_ < 0) {
            std::perror("forkpty");
            std::exit(1);
        }
        if (pid_ == 0) {
            if (chdir(directory.c_str()) != 0) _exit(127);
            setenv("TERM", "xterm-256color", 1);
            setenv("LANG", "C.UTF-8", 1);
            setenv("LESSHISTFILE", "-", 1);
            unsetenv("LESS");
            unsetenv("COLORTERM");
            std::vector<char*> args;
            for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
            args.push_back(nullptr);
            execvp(args[0], args.data());
            _exit(127);
        }
        vt_ = vterm_new(25, 80);
        vterm_set_utf8(vt_, 1);
        screen_ = vterm_obtain_screen(vt_);
        vterm_screen_reset(screen_, 1);
        vterm_output_set_callback(
            vt_,
            [](const char* bytes, size_t length, void* user) {
                const int fd = *static_cast<int*>(user);
                if (write(fd, bytes, length) < 0) std::perror("write");
            },
            &fd_);
    }
    ~Session() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        close(fd_);
        vterm_free(vt_);
    }

    // Reads until the screen shows `text` (true) or `limit_ms` pass (false).
    bool wait_for(const std::string& text, double limit_ms = 20000) {
        const auto start = Clock::now();
        while (ms_since(start) < limit_ms) {
            if (!read_some(50)) continue;
            if (shows(text)) return true;
        }
        return false;
    }
    void send(const std::string& bytes) {
        if (write(fd_, bytes.data(), bytes.size()) < 0) std::perror("write");
    }
    // Sends the quit keys and waits for the end: the peak resident memory in kilobytes.
    long finish(const std::string& quit) {
        send(quit);
        rusage ru{};
        int status = 0;
        for (int i = 0; i < 400; ++i) {
            read_some(10);
            if (wait4(pid_, &status, WNOHANG, &ru) == pid_) {
                pid_ = -1;
                return ru.ru_maxrss;
            }
        }
        kill(pid_, SIGKILL);
        wait4(pid_, &status, 0, &ru);
        pid_ = -1;
        return ru.ru_maxrss;
    }

private:
    bool read_some(int timeout_ms) {
        pollfd p{fd_, POLLIN, 0};
        if (poll(&p, 1, timeout_ms) <= 0) return false;
        char buffer[65536];
        const ssize_t n = read(fd_, buffer, sizeof buffer);
        if (n <= 0) return false;
        vterm_input_write(vt_, buffer, static_cast<size_t>(n));
        return true;
    }
    bool shows(const std::string& text) const {
        for (int row = 0; row < 25; ++row) {
            char line[512];
            const VTermRect rect{row, row + 1, 0, 80};
            const size_t n = vterm_screen_get_text(screen_, line, sizeof line, rect);
            if (std::string(line, n).find(text) != std::string::npos) return true;
        }
        return false;
    }

    pid_t pid_ = -1;
    int fd_ = -1;
    VTerm* vt_ = nullptr;
    VTermScreen* screen_ = nullptr;
};

struct Subject {
    std::string name;
    std::vector<std::string> argv;
    std::string end_key, quit_key;
};

struct Figures {
    double first_screen_ms = 0, end_ms = 0;
    long peak_kb = 0;
};

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? -1 : v[v.size() / 2];
}

std::string line_label(long n) {
    char label[32];
    std::snprintf(label, sizeof label, "Line %08ld:", n);
    return label;
}

}  // namespace

int main(int argc, char** argv) {
    const long megabytes = argc > 1 ? std::max(1L, std::atol(argv[1])) : 100;
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 7;
    const fs::path zineread = fs::canonical("/proc/self/exe").parent_path() / "zineread";
    if (!fs::exists(zineread)) {
        std::fprintf(stderr, "zineread_bench: needs %s\n", zineread.c_str());
        return 1;
    }
    signal(SIGPIPE, SIG_IGN);

    std::string dir_template = (fs::temp_directory_path() / "zineread-bench-XXXXXX").string();
    if (!mkdtemp(dir_template.data())) return 1;
    const fs::path dir = dir_template;
    const fs::path article = dir / "ARTICLE.TXT";
    long lines = 0;
    {
        std::ofstream out(article, std::ios::binary);
        const std::string text = " The keeper climbed the hundred and twelve steps at dusk.\r\n";
        std::uint64_t written = 0;
        while (written < static_cast<std::uint64_t>(megabytes) * 1000 * 1000) {
            const std::string line = line_label(++lines) + text;
            out << line;
            written += line.size();
        }
    }
    {
        std::ifstream warm(article, std::ios::binary);
        std::vector<char> buffer(1 << 20);
        while (warm.read(buffer.data(), static_cast<std::streamsize>(buffer.size()))) {
        }
    }

    const std::vector<Subject> subjects = {
        {"zineread", {zineread.string(), article.string()}, "\x1b[F", "q"},
        {"less", {"less", article.string()}, "G", "q"},
    };
    std::printf("article: %ld MB, %ld lines\n", megabytes, lines);
    std::printf("%-10s %18s %14s %12s\n", "program", "first screen (ms)", "End (ms)", "peak (MB)");
    for (const Subject& s : subjects) {
        Figures f;
        std::vector<double> first, end;
        for (int run = 0; run < runs; ++run) {
            const auto start = Clock::now();
            Session session(s.argv, dir);
            if (!session.wait_for(line_label(24))) {
                std::fprintf(stderr, "%s: no first screen\n", s.name.c_str());
                break;
            }
            first.push_back(ms_since(start));
            // Once the first screen is there, at once to the end of the article.
            const auto end_start = Clock::now();
            session.send(s.end_key);
            if (!session.wait_for(line_label(lines), 120000)) {
                std::fprintf(stderr, "%s: End never showed the last line\n", s.name.c_str());
                break;
            }
            end.push_back(ms_since(end_start));
            f.peak_kb = std::max(f.peak_kb, session.finish(s.quit_key));
        }
        f.first_screen_ms = median(first);
        f.end_ms = median(end);
        std::printf("%-10s %18.2f %14.2f %12.2f\n", s.name.c_str(), f.first_screen_ms, f.end_ms,
                    static_cast<double>(f.peak_kb) / 1024.0);
    }
    std::printf(
        "(median of %d runs; first screen: start to the screen showing line 24; End: the key "
        "to the screen showing the last line; peak: the largest resident memory of a run)\n",
        runs);
    fs::remove_all(dir);
    return 0;
}
