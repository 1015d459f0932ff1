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
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "pty_session.h"

namespace fs = std::filesystem;
using bench::Clock;
using bench::ms_since;

namespace {

// One program in a pseudo-terminal, with a terminal emulator reading what it writes.
class Session {
public:
    Session(const std::vector<std::string>& argv, const fs::path& directory)
        : pty_(argv, directory, {{{"LESSHISTFILE", "-"}}, {"LESS", "COLORTERM"}}) {}

    // Reads until the screen shows `text` (true) or `limit_ms` pass (false).
    bool wait_for(const std::string& text, double limit_ms = 20000) {
        const auto start = Clock::now();
        while (ms_since(start) < limit_ms) {
            if (!pty_.take_within(50)) continue;
            if (pty_.row_shows(text)) return true;
        }
        return false;
    }
    void send(const std::string& bytes) { pty_.send(bytes); }
    // Sends the quit keys and waits for the end: the peak resident memory in kilobytes.
    long finish(const std::string& quit) {
        send(quit);
        for (int i = 0; i < 400; ++i) {
            pty_.take_within(10);
            if (pty_.reap(false)) return pty_.peak_kb();
        }
        pty_.signal(SIGKILL);
        pty_.reap(true);
        return pty_.peak_kb();
    }

private:
    bench::PtySession pty_;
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
