// What a file far larger than its layout costs the programs: each program opens its document or
// background once as a file of the normal size and once as a sparse file of 100 GiB holding the
// same bytes first, through a pseudo-terminal. Figures: the median time from the step that reads
// the file to the screen that shows it, and the peak resident memory of the run.
//
//   huge_files_bench [sample magazine folder]
//
// The magazine folder defaults to the sample magazine of the build tree; the programs are taken
// from beside this program.
#include <signal.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "pty_session.h"

namespace fs = std::filesystem;
using bench::Clock;
using bench::ms_since;

namespace {

// Waits until a row of the screen holds `marker`; false after five seconds. The session's
// terminal answers the programs' questions at start, as a real terminal does, so what is timed is
// the reading of the files, not a wait for an answer that never comes.
bool wait_for(bench::PtySession& session, const std::string& marker) {
    const auto start = Clock::now();
    while (ms_since(start) < 5000) {
        session.take_within(100);
        if (session.row_shows(marker)) return true;
    }
    return false;
}

struct Step {
    std::string keys;    // sent first
    std::string marker;  // then waited for
};

struct Subject {
    std::string name;
    std::string program;
    std::vector<std::string> arguments;
    std::vector<std::string> files;  // made huge in the huge run
    std::vector<Step> steps;         // the last one reads the file and shows it
};

struct Figures {
    double ms = 0;
    long peak_kb = 0;
    bool ok = true;
};

Figures run(const Subject& s, const fs::path& bin, const fs::path& dir) {
    std::vector<double> times;
    Figures f;
    for (int i = 0; i < 9; ++i) {
        std::vector<std::string> argv = {(bin / s.program).string()};
        argv.insert(argv.end(), s.arguments.begin(), s.arguments.end());
        bench::PtySession session(argv, dir);
        bool ok = true;
        for (std::size_t k = 0; k < s.steps.size() && ok; ++k) {
            const auto start = Clock::now();
            session.send(s.steps[k].keys);
            ok = wait_for(session, s.steps[k].marker);
            if (ok && k + 1 == s.steps.size()) times.push_back(ms_since(start));
        }
        f.ok = f.ok && ok;
        session.signal(SIGKILL);
        session.reap(true);
        f.peak_kb = std::max(f.peak_kb, session.peak_kb());
    }
    std::sort(times.begin(), times.end());
    f.ms = times.empty() ? 0 : times[times.size() / 2];
    return f;
}

void put(const fs::path& from, const fs::path& to) {
    fs::copy_file(from, to, fs::copy_options::overwrite_existing);
}

}  // namespace

int main(int argc, char** argv) {
    const fs::path bin = fs::canonical("/proc/self/exe").parent_path();
    const fs::path magazine =
        argc > 1 ? fs::path(argv[1]) : bin.parent_path() / "examples" / "magazine-custom";
    if (!fs::exists(magazine / "CFG.MEU") || !fs::exists(magazine / "BACKG.MEU")) {
        std::fprintf(stderr, "no magazine with CFG.MEU and BACKG.MEU in %s\n", magazine.c_str());
        return 1;
    }
    char templ[] = "/tmp/huge-bench-XXXXXX";
    if (!mkdtemp(templ)) return 1;
    const fs::path dir = templ;

    const std::string click = "\x1b[<0;41;13M\x1b[<0;41;13m";
    const std::string pgdn = "\x1b[6~";
    const std::vector<Subject> subjects = {
        {"zinevue: CFG.MEU and BACKG.MEU at start",
         "zinevue",
         {},
         {"CFG.MEU", "BACKG.MEU"},
         {{"", "hit any key"}}},
        {"tintpad: BACKG.MNN when the drawing opens",
         "tintpad",
         {"BACKG.MNN"},
         {"BACKG.MNN"},
         {{"", "TINTPAD"}, {click, "Quits Menu"}}},
        {"zinekit: CFG.MNN on reload",
         "zinekit",
         {},
         {"CFG.MNN"},
         {{"", "hit any key"}, {" ", "How To"}, {pgdn + pgdn + pgdn + "\r", "Winter"}}},
    };

    std::printf("%-44s %12s %10s %12s %10s\n", "file read", "normal ms", "peak kB", "100 GiB ms",
                "peak kB");
    for (const Subject& s : subjects) {
        Figures figures[2];
        for (const bool huge : {false, true}) {
            put(magazine / "CFG.MEU", dir / "CFG.MEU");
            put(magazine / "CFG.MEU", dir / "CFG.MNN");
            put(magazine / "BACKG.MEU", dir / "BACKG.MEU");
            put(magazine / "BACKG.MEU", dir / "BACKG.MNN");
            if (huge)
                for (const auto& name : s.files)
                    fs::resize_file(dir / name, std::uintmax_t{100} << 30);
            figures[huge] = run(s, bin, dir);
        }
        std::printf("%-44s %12.1f %10ld %12.1f %10ld%s\n", s.name.c_str(), figures[0].ms,
                    figures[0].peak_kb, figures[1].ms, figures[1].peak_kb,
                    figures[0].ok && figures[1].ok ? "" : "  (a screen did not come)");
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
    return 0;
}
