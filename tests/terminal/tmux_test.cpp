// The real terminal backend, running zinediag inside tmux: what the pane shows (glyphs and
// colours, UTF-8 or code page 437), the DOS code of every key tmux sends (an Esc sequence split
// by a slow link too), SGR mouse reports, the terminal modes on the way in and back out (normal
// exit, Ctrl-C, signals), job control from an interactive shell (Ctrl-Z and fg, also while a
// command runs), a child command that runs on the program's own screen as the foreground job,
// the user's screen as it was after quitting, the notice in a terminal too small (which lets no
// key through), and a terminal that cannot position the cursor.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "pc/cp437.h"

namespace {

namespace fs = std::filesystem;

// Wraps a string as one word for a POSIX shell. A quote inside closes the string, adds an escaped
// quote and opens it again, so it's becomes 'it'\''s'. Calls can nest: a command passed through
// two shells is quoted once for each.
std::string quoted(const std::string& s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// A file that cannot be opened gives an empty string, so a wait can poll for a file that does not
// exist yet. Callers that hand the result to std::stoi must first know that the file has been
// written.
std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// One tmux server on its own socket, with one pane running zinediag under a small shell script
// that records the terminal settings before and after and prints the exit status.
// An interactive shell with job control, the way a user starts the programs.
struct InShell {};

// Each object has its own folder and socket, so several can follow one another in a test without
// meeting the user's tmux server or each other. The constructor returns after its program or shell
// has shown up, and the destructor ends the server and deletes the folder.
class Tmux {
public:
    // The environment text goes unquoted in front of the command, so it has to be valid shell
    // assignments, with quotes around values that contain spaces.
    explicit Tmux(const std::string& environment = "", int columns = 100, int rows = 30) {
        make_directory();
        std::ofstream script(dir_ / "run.sh");
        // The inner sh writes its own pid and then execs zinediag, which keeps that pid, so
        // diag.pid names the program and not a shell around it. ulimit stops core files when the
        // signal tests end it. The final sleep keeps the pane open, so the screen can still be
        // captured after the program has ended.
        script << "cd " << quoted(dir_.string()) << "\n"
               << "ulimit -c 0\n"
               << "stty -g > stty.before\n"
               << environment << " sh -c 'echo $$ > diag.pid; exec \"$0\"' "
               << quoted(ZINEDIAG_PATH) << "\n"
               << "echo \"status=$?\"\n"
               << "stty -g > stty.after\n"
               << "echo finished\n"
               << "exec sleep 600\n";
        // Flushes the script to disk before the pane's shell starts to read it.
        script.close();
        // The host's COLORTERM and NO_COLOR are removed here, so only the environment argument,
        // applied later inside the script, can set them. The path is quoted twice: once for the
        // shell of popen and once for the shell that tmux starts.
        tmux("new-session -d -s zine -x " + std::to_string(columns) + " -y " +
             std::to_string(rows) + " " +
             quoted("env -u COLORTERM -u NO_COLOR sh " + quoted((dir_ / "run.sh").string())));
        // The title appears after the exec, so once it is seen diag.pid is complete and can be
        // read.
        wait_until([&] { return screen().find("zinediag - keys") != std::string::npos; },
                   "zinediag to start");
        pid_ = std::stoi(read_file(dir_ / "diag.pid"));
    }
    // A pane running bash with job control in the scratch folder; `start_diag` starts zinediag.
    Tmux(InShell, int columns = 100, int rows = 30) {
        make_directory();
        // Without startup files and with a fixed PS1 the prompt is the same on every machine, and
        // its dollar sign is what the wait below looks for.
        tmux("new-session -d -s zine -x " + std::to_string(columns) + " -y " +
             std::to_string(rows) + " " +
             quoted("cd " + quoted(dir_.string()) +
                    " && exec env -u COLORTERM -u NO_COLOR PS1='$ ' bash --norc --noprofile -i"));
        wait_until([&] { return screen().find('$') != std::string::npos; }, "the shell");
    }
    // Types the command line that starts zinediag (with `environment` before it) and waits for it.
    void start_diag(const std::string& environment = "") {
        // The typed line stays visible in the pane and holds the text status=$?, so a later wait
        // for status=0 can match only the printed result.
        type_line(environment + " sh -c 'echo $$ > diag.pid; exec \"$0\"' " +
                  quoted(ZINEDIAG_PATH) + "; echo \"status=$?\"");
        wait_for_text("zinediag - keys");
        pid_ = std::stoi(read_file(dir_ / "diag.pid"));
    }
    // With -l tmux sends the text literally, so a word in it that is also a key name is typed as
    // letters. Enter goes separately because there it has to be a key name.
    void type_line(const std::string& line) const {
        tmux("send-keys -t zine -l " + quoted(line));
        keys("Enter");
    }
    // The server may be gone already, so a failing kill-server is not reported. The error_code
    // form of remove_all keeps the destructor from throwing.
    ~Tmux() {
        tmux("kill-server", false);
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    // Runs one tmux command through a shell and returns its output and error text together. The
    // arguments are shell text, so callers quote what needs it. /dev/null as configuration keeps
    // the user's key bindings and options out. A failing command marks the test as failed but does
    // not end it.
    std::string tmux(const std::string& args, bool check = true) const {
        const std::string command =
            std::string(TMUX_PATH) + " -S " + quoted(socket_) + " -f /dev/null " + args + " 2>&1";
        FILE* p = ::popen(command.c_str(), "r");
        std::string out;
        char buffer[4096];
        // Reads to the end before pclose waits for the process, so tmux cannot block on a full
        // pipe.
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;)
            out.append(buffer, n);
        const int status = ::pclose(p);
        if (check && status != 0) ADD_FAILURE() << "tmux " << args << " failed: " << out;
        return out;
    }

    std::string screen() const { return tmux("capture-pane -p -t zine"); }
    // The text with its colour sequences, in the form that parse_coloured reads.
    std::string screen_with_colours() const { return tmux("capture-pane -e -p -t zine"); }
    std::vector<std::string> lines() const {
        std::vector<std::string> out;
        std::istringstream in(screen());
        for (std::string line; std::getline(in, line);) out.push_back(line);
        return out;
    }
    // Asks tmux for one format variable of the pane. Flags come back as the text 1 or 0 and sizes
    // as decimal text. The single quotes keep the shell from touching the # and the braces.
    std::string flag(const std::string& name) const {
        std::string v = tmux("display -p -t zine '#{" + name + "}'");
        while (!v.empty() && (v.back() == '\n' || v.back() == '\r')) v.pop_back();
        return v;
    }
    // Names are separated by spaces, so "Escape Escape" is two keys. They pass through the shell
    // unquoted, so a backslash has to be doubled for it.
    void keys(const std::string& names) const { tmux("send-keys -t zine " + names); }
    // Sends exact bytes to the program, past tmux's key names: Esc [ B goes as " 1b 5b 42". The
    // loop variable is unsigned because a negative char would be widened and print as ffffffc3
    // where c3 is meant.
    void bytes(std::string_view raw) const {
        std::string args = "send-keys -t zine -H";
        char hex[4];
        for (unsigned char c : raw) {
            std::snprintf(hex, sizeof hex, " %02x", c);
            args += hex;
        }
        tmux(args);
    }

    // Polls up to 500 times with 10 ms pauses, so it gives up after five seconds plus the time the
    // checks take. FAIL returns from this function only: the failure is recorded, but the calling
    // test goes on with its next line.
    void wait_until(const std::function<bool()>& done, const std::string& what) const {
        for (int i = 0; i < 500; ++i) {
            if (done()) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        FAIL() << "gave up waiting for " << what << "; the pane shows:\n" << screen();
    }
    void wait_for_text(const std::string& text) const {
        wait_until([&] { return screen().find(text) != std::string::npos; }, "\"" + text + "\"");
    }

    // The newest lines of zinediag's event log (the area is centred in the pane).
    std::string log_line(int back) const {
        const auto l = lines();
        const std::size_t row = origin_row() + 23 - static_cast<std::size_t>(back);
        if (row >= l.size()) return "";
        std::string s = l[row].size() > origin_column() ? l[row].substr(origin_column()) : "";
        // For a line of spaces find_last_not_of returns npos, and npos + 1 is 0, so the result is
        // empty.
        return s.substr(0, s.find_last_not_of(' ') + 1);
    }
    // Meaningful only in a pane of at least 80 columns, and origin_row likewise from 25 rows,
    // because the subtraction is unsigned. An odd remainder is rounded down: 91 columns give 5.
    std::size_t origin_column() const { return (columns() - 80) / 2; }
    std::size_t origin_row() const { return (rows() - 25) / 2; }
    std::size_t columns() const { return std::stoul(flag("pane_width")); }
    std::size_t rows() const { return std::stoul(flag("pane_height")); }

    // Signals the program alone, not its process group. In a pane made with InShell, start_diag
    // has to come first: until then pid_ is 0, which kill takes as the caller's own process group.
    void kill(int sig) const { ::kill(pid_, sig); }
    int pid() const { return pid_; }
    const fs::path& dir() const { return dir_; }

    // After zinediag ended: its status, and the terminal as it was before.
    void expect_restored(int status) const {
        // The script prints this word after it has written stty.after, so both files are complete
        // when they are compared. The shell panes of InShell never print it, so those tests check
        // the flags themselves.
        wait_for_text("finished");
        EXPECT_NE(screen().find("status=" + std::to_string(status)), std::string::npos) << screen();
        // stty -g prints all settings as one line, so a single comparison finds any setting left
        // changed.
        EXPECT_EQ(read_file(dir_ / "stty.before"), read_file(dir_ / "stty.after"));
        EXPECT_EQ(flag("alternate_on"), "0");
        EXPECT_EQ(flag("mouse_any_flag"), "0");
        EXPECT_EQ(flag("mouse_sgr_flag"), "0");
        EXPECT_EQ(flag("wrap_flag"), "1");
        EXPECT_EQ(flag("cursor_flag"), "1");
    }

private:
    void make_directory() {
        char pattern[] = "zine-tmux-XXXXXX";
        const fs::path base = fs::temp_directory_path();
        const std::string templ = (base / pattern).string();
        std::vector<char> buffer(templ.begin(), templ.end());
        // mkdtemp replaces the X characters in place, so it needs a writable buffer that ends in a
        // zero byte.
        buffer.push_back('\0');
        if (!::mkdtemp(buffer.data())) throw std::runtime_error("mkdtemp failed");
        dir_ = buffer.data();
        socket_ = (dir_ / "socket").string();
    }

    fs::path dir_;
    std::string socket_;
    int pid_ = 0;
};

class TmuxTest : public testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so a machine without tmux reports
    // failures and not silently skipped tests.
    void SetUp() override {
        if (!fs::exists(TMUX_PATH)) FAIL() << "tmux is missing; the terminal tests need it";
    }
};

// Colours as tmux reports them in capture-pane -e: fg and bg as ANSI indexes, and blink.
struct Shown {
    // One cell of the pane. Foregrounds run from 0 to 15, with 8 to 15 the bright ones;
    // backgrounds run from 0 to 7.
    char32_t glyph;
    int fg, bg;
    bool blink;
};

// Turns a coloured capture into rows of cells, so that rows[r][c] is the cell at row r and column
// c. Colours stay in force from cell to cell and across line ends until a sequence changes them:
// Esc [91;44m followed by A gives A with foreground 9 and background 4. It expects valid UTF-8,
// one column per character, and no escape sequences but those ending in m.
std::vector<std::vector<Shown>> parse_coloured(const std::string& capture) {
    std::vector<std::vector<Shown>> rows(1);
    int fg = 7, bg = 0;
    bool blink = false;
    for (std::size_t i = 0; i < capture.size();) {
        const auto c = static_cast<unsigned char>(capture[i]);
        if (c == '\n') {
            rows.emplace_back();
            ++i;
        } else if (c == 0x1b && i + 1 < capture.size() && capture[i + 1] == '[') {
            const std::size_t m = capture.find('m', i);
            std::istringstream params(capture.substr(i + 2, m - i - 2));
            for (std::string p; std::getline(params, p, ';');) {
                // An empty parameter counts as 0, a reset, so ";31" resets first and then selects
                // foreground 1. Codes not listed below leave the state as it is.
                const int n = p.empty() ? 0 : std::stoi(p);
                if (n == 0)
                    fg = 7, bg = 0, blink = false;
                else if (n == 5)
                    blink = true;
                else if (n == 25)
                    blink = false;
                else if (n >= 30 && n <= 37)
                    fg = n - 30;
                else if (n >= 90 && n <= 97)
                    fg = n - 90 + 8;
                else if (n >= 40 && n <= 47)
                    bg = n - 40;
                else if (n == 39)
                    fg = 7;
                else if (n == 49)
                    bg = 0;
            }
            i = m + 1;
        } else {
            char32_t cp = c;
            // The lead byte tells how many bytes follow, and its low bits start the code point;
            // each following byte adds six bits. E2 96 91 starts as 2, becomes 0x96 and then
            // 0x2591, the light shade.
            int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
            cp = extra == 3 ? c & 7 : extra == 2 ? c & 15 : extra == 1 ? c & 31 : c;
            for (int k = 1; k <= extra; ++k) cp = cp << 6 | (capture[i + k] & 0x3F);
            rows.back().push_back({cp, fg, bg, blink});
            i += 1 + extra;
        }
    }
    return rows;
}

// DOS has blue in bit 0 and red in bit 2, ANSI the other way round, so those two bits trade places
// while green and brightness stay. DOS 1 becomes 4, and 14 becomes 11.
int ansi(int dos) { return (dos & 8) | (dos & 2) | (dos & 1) << 2 | (dos >> 2 & 1); }

TEST_F(TmuxTest, ShowsEveryGlyphAndColourCentredInTheTerminal) {
    Tmux t;
    const auto rows = parse_coloured(t.screen_with_colours());
    const std::size_t top = t.origin_row(), left = t.origin_column();
    ASSERT_GE(rows.size(), top + 25);
    for (int ch = 0; ch < 256; ++ch) {
        // The characters stand in 16 rows of 16, two columns apart, starting at row 2 and column 3
        // of the area. Character 0xB0 is in row 13, column 3.
        const auto& row = rows[top + 2 + static_cast<std::size_t>(ch / 16)];
        const std::size_t column = left + 3 + 2 * static_cast<std::size_t>(ch % 16);
        ASSERT_GT(row.size(), column);
        EXPECT_EQ(row[column].glyph, pc::cp437_to_unicode(static_cast<std::uint8_t>(ch)))
            << "character 0x" << std::hex << ch;
    }
    int checked = 0;
    for (int attr = 0; attr < 256; ++attr) {
        const std::size_t r =
            top + 2 + static_cast<std::size_t>((attr >> 4 & 7) + (attr & 0x80 ? 8 : 0));
        // The low four bits choose the column and the high four the row, with the blink bit moving
        // down by eight rows. Attribute 0x9E is in row 11, column 70 of the area, as yellow on
        // blue, blinking.
        const std::size_t column = left + 42 + 2 * static_cast<std::size_t>(attr & 15);
        if (r == top + 12 && column == left + 40) continue;  // the mouse pointer's cell
        const Shown& s = rows[r][column];
        EXPECT_EQ(s.fg, ansi(attr & 15)) << "attribute 0x" << std::hex << attr;
        EXPECT_EQ(s.bg, ansi(attr >> 4 & 7)) << "attribute 0x" << std::hex << attr;
        EXPECT_EQ(s.blink, (attr & 0x80) != 0) << "attribute 0x" << std::hex << attr;
        ++checked;
    }
    EXPECT_EQ(checked, 256);
    // The pointer sits in the middle of the area, its colours inverted, over the cell shown.
    const Shown& pointer = rows[top + 12][left + 40];
    // 0x71 is foreground 1 on background 7, and DOS blue, 1, is ANSI 4.
    EXPECT_EQ(pointer.fg, ansi(1));  // (0x0E AND 0x77) XOR 0x77 = 0x71
    EXPECT_EQ(pointer.bg, 7);
}

TEST_F(TmuxTest, TheDisplayIsMonochromeWhenTheUserOrTheTerminalHasNoColour) {
    const struct {
        const char* environment;
        const char* display;
    } cases[] = {
        {"NO_COLOR=1", "display monochrome"},   {"NO_COLOR=", "display colour"},
        {"TERM=vt220", "display monochrome"},   {"TERM=xterm-mono", "display monochrome"},
        {"TERM=linux-m", "display monochrome"}, {"TERM=xterm-256color", "display colour"},
    };
    // The variables are set on the line that starts the program, so each case needs a pane of its
    // own. An empty NO_COLOR counts as not set.
    for (const auto& c : cases) {
        Tmux t(c.environment);
        EXPECT_NE(t.screen().find(c.display), std::string::npos) << c.environment << " shows:\n"
                                                                 << t.screen();
    }
}

struct KeyCase {
    const char* send;  // tmux key names, or raw bytes when `raw`
    bool raw;
    // The newest log line expected. "key 2E" is the marker itself and stands for input that must
    // produce no key.
    const char* logged;
};

TEST_F(TmuxTest, EveryKeyArrivesWithItsDosCode) {
    // Keys without an ASCII code are logged as 00 and a second byte, the others as one byte.
    const KeyCase cases[] = {
        {"Up", false, "key 00 48"},
        {"Down", false, "key 00 50"},
        {"Left", false, "key 00 4B"},
        {"Right", false, "key 00 4D"},
        {"Home", false, "key 00 47"},
        {"End", false, "key 00 4F"},
        {"PPage", false, "key 00 49"},
        {"NPage", false, "key 00 51"},
        {"IC", false, "key 00 52"},
        {"DC", false, "key 00 53"},
        {"F1", false, "key 00 3B"},
        {"F2", false, "key 00 3C"},
        {"F3", false, "key 00 3D"},
        {"F4", false, "key 00 3E"},
        {"F5", false, "key 00 3F"},
        {"F6", false, "key 00 40"},
        {"F7", false, "key 00 41"},
        {"F8", false, "key 00 42"},
        {"F9", false, "key 00 43"},
        {"F10", false, "key 00 44"},
        {"F11", false, "key 00 85"},
        {"C-Left", false, "key 00 73"},
        {"C-Right", false, "key 00 74"},
        {"C-Up", false, "key 00 8D"},
        {"C-Down", false, "key 00 91"},
        {"C-Home", false, "key 00 77"},
        {"C-End", false, "key 00 75"},
        {"C-PPage", false, "key 00 84"},
        {"C-NPage", false, "key 00 76"},
        {"BTab", false, "key 00 0F"},
        {"Tab", false, "key 09"},
        {"Enter", false, "key 0D"},
        {"BSpace", false, "key 08"},
        {"C-h", false, "key 08"},
        {"C-a", false, "key 01"},
        {"M-x", false, "key 00 2D"},
        {"a", false, "key 61"},
        // Raw encodings of other terminals.
        {"\x1b[[A", true, "key 00 3B"},
        {"\x1b[[E", true, "key 00 3F"},
        {"\x1b[11~", true, "key 00 3B"},
        {"\x1b[7~", true, "key 00 47"},
        {"\x1b[8^", true, "key 00 75"},
        {"\x1bOd", true, "key 00 73"},
        {"\x1bOA", true, "key 00 48"},
        {"\x1b[1;5D", true, "key 00 73"},
        {"\x1b[99~", true, "key 2E"},  // unknown: nothing, so the marker stays last
        // Answers to the glyph-width probe at start that come too late are no keys.
        {"\x1b[2;2R", true, "key 2E"},
        {"\x1b[0n", true, "key 2E"},
        {"\xc3\xa9", true, "key 82"},
        {"\xe2\x96\x91", true, "key B0"},
    };
    Tmux t;
    for (const KeyCase& c : cases) {
        // The marker sets each case apart from the one before. BSpace and C-h both log "key 08",
        // so without it the wait for the second would be met by the first one's entry.
        t.keys(".");
        t.wait_until([&] { return t.log_line(0) == "key 2E"; }, "the marker key");
        if (c.raw)
            t.bytes(c.send);
        else
            t.keys(c.send);
        // That nothing arrives cannot be waited for, so another key is sent behind it. When b
        // shows up as 62, the entry before it has to be the marker still; a stray key would stand
        // between them.
        if (std::string(c.logged) == "key 2E") {
            t.keys("b");
            t.wait_until([&] { return t.log_line(0) == "key 62"; }, "the key after");
            EXPECT_EQ(t.log_line(1), "key 2E") << "sent " << c.send;
            continue;
        }
        t.wait_until([&] { return t.log_line(0) == c.logged && t.log_line(1) == "key 2E"; },
                     std::string(c.logged) + " for " + c.send);
    }
    // A lone Esc arrives after its short delay.
    t.keys("Escape");
    t.wait_until([&] { return t.log_line(0) == "key 1B"; }, "Esc");
    // A second Esc straight after the first leaves the program with status 0. Other tests send
    // both at once for the same purpose.
    t.keys("Escape");
    t.expect_restored(0);
    EXPECT_NE(t.screen().find("zinediag: "), std::string::npos) << "the last words";
}

TEST_F(TmuxTest, MousePressesAndReleasesOfBothButtonsReachTheDriver) {
    Tmux t;
    const int left = static_cast<int>(t.origin_column()), top = static_cast<int>(t.origin_row());
    // Builds one SGR report from a cell of the area; reports count from 1 over the whole pane.
    // With the area at column 10 and row 2, cell 10,4 becomes Esc [<0;21;7M. A final M is a press
    // or a movement, m a release.
    auto at = [&](int code, int column, int row, char final) {
        return "\x1b[<" + std::to_string(code) + ";" + std::to_string(left + column + 1) + ";" +
               std::to_string(top + row + 1) + final;
    };
    // The steps build on each other, because the buttons held carry over from one report to the
    // next. The log shows the position in pixels, eight to a cell, so cell 10,4 is 80 32, then the
    // buttons, 1 for left plus 2 for right. In the codes 32 marks movement, and 35 is movement
    // with no button. Row 40 is held at the last row, 24, which is 192.
    const struct {
        std::string report;
        const char* logged;
    } steps[] = {
        {at(35, 10, 4, 'M'), "mouse 80 32 0"},          // hover
        {at(0, 10, 4, 'M'), "mouse 80 32 1"},           // left down
        {at(2, 10, 4, 'M'), "mouse 80 32 3"},           // right down too
        {at(32, 20, 6, 'M'), "mouse 160 48 3"},         // dragged with both
        {at(0, 20, 6, 'm'), "mouse 160 48 2"},          // left up
        {at(2, 20, 6, 'm'), "mouse 160 48 0"},          // right up
        {at(35, -5, 40, 'M'), "mouse 0 192 0"},         // outside the area: held at its edge
        {at(64, 3, 3, 'M'), "mouse 24 24 0 wheel -1"},  // the wheel turned up
        {at(65, 3, 3, 'M'), "mouse 24 24 0 wheel 1"},   // and down
    };
    for (const auto& s : steps) {
        t.bytes(s.report);
        t.wait_until([&] { return t.log_line(0) == s.logged; }, s.logged);
    }
    // A click in one report: both changes are seen.
    t.bytes(at(0, 1, 1, 'M') + at(0, 1, 1, 'm'));
    // The newest entry is the release and the one before it the press, so a program that looked
    // only at the final button state would fail here.
    t.wait_until([&] { return t.log_line(0) == "mouse 8 8 0" && t.log_line(1) == "mouse 8 8 1"; },
                 "a quick click");
}

TEST_F(TmuxTest, ModesAreOnWhileRunningAndRestoredOnEveryWayOut) {
    {
        Tmux t;
        EXPECT_EQ(t.flag("alternate_on"), "1");
        EXPECT_EQ(t.flag("mouse_any_flag"), "1");
        EXPECT_EQ(t.flag("mouse_sgr_flag"), "1");
        EXPECT_EQ(t.flag("wrap_flag"), "0");
        // Ctrl-C ends the program with 130, which is 128 plus SIGINT's number, 2.
        t.keys("C-c");
        t.expect_restored(130);
    }
    const struct {
        int sig;
        int status;
    } signals[] = {{SIGTERM, 128 + SIGTERM}, {SIGHUP, 128 + SIGHUP},   {SIGINT, 128 + SIGINT},
                   {SIGQUIT, 128 + SIGQUIT}, {SIGSEGV, 128 + SIGSEGV}, {SIGABRT, 128 + SIGABRT}};
    // Each signal ends the program, so each needs a new pane. The shell prints 128 plus the
    // number, 143 for SIGTERM.
    for (const auto& s : signals) {
        SCOPED_TRACE("signal " + std::to_string(s.sig));
        Tmux t;
        t.kill(s.sig);
        t.expect_restored(s.status);
    }
}

// The state letter of a process ('T' when stopped), from /proc.
char process_state(int pid) {
    // The name in parentheses may itself hold spaces or parentheses, so the search starts from the
    // last one: in "12 (sh) S 1" the state is two characters after it. A process that is gone has
    // no file and gives '?'.
    const std::string stat = read_file("/proc/" + std::to_string(pid) + "/stat");
    const auto close = stat.rfind(')');
    return close == std::string::npos || close + 2 >= stat.size() ? '?' : stat[close + 2];
}

TEST_F(TmuxTest, CtrlZSuspendsAndFgBringsTheProgramBackRepainted) {
    Tmux t{InShell{}};
    t.start_diag();
    // Leaves an entry in the log, which shows after fg that the program kept its state and
    // repainted it.
    t.keys("x");
    t.wait_until([&] { return t.log_line(0) == "key 78"; }, "a key");
    t.keys("C-z");
    // This word comes from bash when it notices the stopped job, so the terminal is back with the
    // shell when the flags are read.
    t.wait_for_text("Stopped");
    EXPECT_EQ(t.flag("alternate_on"), "0");
    EXPECT_EQ(t.flag("mouse_any_flag"), "0");
    EXPECT_EQ(t.flag("cursor_flag"), "1");
    EXPECT_EQ(t.screen().find("zinediag - keys"), std::string::npos);
    t.type_line("fg");
    t.wait_until([&] { return t.flag("alternate_on") == "1"; }, "the alternate screen again");
    t.wait_until([&] { return t.log_line(0) == "key 78"; }, "the repaint");
    EXPECT_EQ(t.flag("mouse_any_flag"), "1");
    t.keys("y");
    t.wait_until([&] { return t.log_line(0) == "key 79"; }, "keys after fg");
    // A stop sent from outside stops it the same way.
    t.kill(SIGTSTP);
    t.wait_until([&] { return t.flag("alternate_on") == "0"; }, "the normal screen");
    // fg returns the status of the job it resumed, so end=0 shows that the program itself ended
    // normally after two stops.
    t.type_line("fg; echo \"end=$?\"");
    t.wait_until([&] { return t.log_line(0) == "key 79"; }, "the repaint after fg");
    t.keys("Escape Escape");
    t.wait_for_text("end=0");
}

TEST_F(TmuxTest, CtrlZDuringACommandStopsTheWholeProgramAndFgResumesTheCommandThenTheMenu) {
    Tmux t{InShell{}};
    // The script writes its pid before it prints, so once the text is on the screen child.pid can
    // be read. It then loops until the test creates the file named go.
    std::ofstream(t.dir() / "child.sh")
        << "echo $$ > child.pid\necho child running\nwhile [ ! -e go ]; do sleep 0.05; done\n";
    t.start_diag("ZINEDIAG_COMMAND='sh child.sh'");
    t.keys("F12");
    t.wait_for_text("child running");
    const int child = std::stoi(read_file(t.dir() / "child.pid"));
    t.keys("C-z");
    t.wait_for_text("Stopped");
    EXPECT_EQ(t.flag("alternate_on"), "0");
    // The command runs in a process group of its own, so the shell's message says nothing about it
    // and its state is polled separately.
    t.wait_until([&] { return process_state(child) == 'T'; }, "the command to stop");
    EXPECT_EQ(process_state(t.pid()), 'T');
    t.type_line("fg; echo \"end=$?\"");
    t.wait_until([&] { return process_state(child) != 'T'; }, "the command to go on");
    // Checked without a wait: by the time the command runs again, the program has to be back on
    // its alternate screen, or the command would write on the user's.
    EXPECT_EQ(t.flag("alternate_on"), "1");
    std::ofstream(t.dir() / "go").put('\n');
    t.wait_until([&] { return t.log_line(0) == "command ended with status 0"; }, "the menu");
    EXPECT_NE(t.screen().find("zinediag - keys"), std::string::npos);
    t.keys("Escape Escape");
    t.wait_for_text("end=0");
}

// The single quotes around the command keep $$ from the pane's shell, so it becomes the pid of the
// shell that runs the command.
TEST_F(TmuxTest, WithoutJobControlCtrlZLeavesNothingStopped) {
    // The pane's shell runs zinediag without job control: no one could continue a stopped job.
    Tmux t("ZINEDIAG_COMMAND='echo $$ > child.pid; while [ ! -e go ]; do sleep 0.05; done'");
    t.keys("C-z");
    t.keys("x");
    t.wait_until([&] { return t.log_line(0) == "key 78"; }, "keys after Ctrl-Z");
    EXPECT_NE(process_state(t.pid()), 'T');
    t.keys("F12");
    t.wait_until([&] { return fs::exists(t.dir() / "child.pid"); }, "the command");
    const int child = std::stoi(read_file(t.dir() / "child.pid"));
    t.keys("C-z");
    t.keys("C-z");
    // There is no event to wait for when nothing should happen, so a fixed pause gives a wrong
    // stop time to show.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_NE(process_state(child), 'T');
    EXPECT_NE(process_state(t.pid()), 'T');
    std::ofstream(t.dir() / "go").put('\n');
    t.wait_until([&] { return t.log_line(0) == "command ended with status 0"; }, "the menu");
}

TEST_F(TmuxTest, CtrlCAndCtrlBackslashDuringACommandEndOnlyTheCommand) {
    Tmux t("ZINEDIAG_COMMAND='exec sleep 30'");
    const struct {
        // A name for send-keys. The backslash is doubled once for C++ and once for the shell, so
        // tmux receives C-\.
        const char* key;
        const char* logged;
    } cases[] = {{"C-c", "command ended with status 130"},
                 {"C-\\\\", "command ended with status 131"}};
    for (const auto& c : cases) {
        t.keys(".");
        t.wait_until([&] { return t.log_line(0) == "key 2E"; }, "the marker key");
        t.keys("F12");
        // The program turns mouse reports off when it hands over the terminal. A Ctrl-C sent
        // before that would reach the program and end it instead of the command.
        t.wait_until([&] { return t.flag("mouse_any_flag") == "0"; }, "the command");
        t.keys(c.key);
        // 130 is 128 plus SIGINT, 2, and 131 is 128 plus SIGQUIT, 3.
        t.wait_until([&] { return t.log_line(0) == c.logged; }, c.logged);
        EXPECT_EQ(t.flag("mouse_any_flag"), "1");
    }
    t.keys("q");
    t.wait_until([&] { return t.log_line(0) == "key 71"; }, "keys after the command");
}

TEST_F(TmuxTest, AChildRunsOnTheProgramsScreenAsTheForegroundJobAndTheUsersScreenIsKept) {
    Tmux t{InShell{}};
    t.type_line("printf 'my own screen\\n'");
    // The typed line shows a backslash and an n after these words, so only the printed line, with
    // a real line end, matches.
    t.wait_for_text("my own screen\n");
    // The empty quotes inside "was" vanish when the command runs, but they keep the typed line
    // from holding "child was here". The check at the end, that these words are not on the user's
    // screen, depends on that.
    t.start_diag(
        "ZINEDIAG_COMMAND='stty -a > child.stty; cat /proc/$$/stat > child.stat; "
        "echo child wa\"\"s here; while [ ! -e go ]; do sleep 0.02; done'");
    t.keys("F12");
    t.wait_until(
        [&] {
            // The redirection creates the file before cat fills it, so existence is not enough.
            // child.stat is written after child.stty, so both can be read then.
            return fs::exists(t.dir() / "child.stat") && !read_file(t.dir() / "child.stat").empty();
        },
        "the child");
    t.wait_for_text("child was here");
    EXPECT_EQ(t.flag("alternate_on"), "1");
    EXPECT_EQ(t.flag("mouse_any_flag"), "0");
    EXPECT_EQ(t.flag("wrap_flag"), "1");
    std::vector<std::string> words;
    std::istringstream in(read_file(t.dir() / "child.stty"));
    // stty writes a mode that is off with a minus, as in -echo, so whole words are compared; a
    // plain search would find echo in both.
    for (std::string w; in >> w;) words.push_back(w);
    for (const char* mode : {"icrnl", "isig", "icanon", "echo", "ixon", "iexten"})
        EXPECT_NE(std::find(words.begin(), words.end(), mode), words.end()) << mode;
    // pid (name) state ppid pgrp session tty tpgid: its own group, the terminal's foreground.
    std::string stat = read_file(t.dir() / "child.stat");
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string state;
    int ppid = 0, pgrp = 0, session = 0, tty = 0, tpgid = 0;
    fields >> state >> ppid >> pgrp >> session >> tty >> tpgid;
    // Equal numbers mean that the command's group owns the terminal. The next check shows that it
    // is not the program's group, which keeps keys such as Ctrl-C from signalling the program too.
    EXPECT_EQ(pgrp, tpgid);
    EXPECT_NE(pgrp, ::getpgid(t.pid()));
    std::ofstream(t.dir() / "go").put('\n');
    t.wait_until([&] { return t.log_line(0) == "command ended with status 0"; }, "the repaint");
    EXPECT_EQ(t.flag("mouse_any_flag"), "1");
    EXPECT_EQ(t.screen().find("child was here"), std::string::npos);
    t.keys("Escape Escape");
    t.wait_for_text("status=0");
    EXPECT_EQ(t.flag("alternate_on"), "0");
    const std::string after = t.screen();
    EXPECT_NE(after.find("my own screen"), std::string::npos) << after;
    EXPECT_EQ(after.find("child was here"), std::string::npos) << after;
    EXPECT_EQ(after.find("zinediag - keys"), std::string::npos) << after;
    EXPECT_NE(after.find("zinediag: "), std::string::npos) << "the last words: " << after;
}

TEST_F(TmuxTest, AChildFindsTheScreenAndTheCursorAsTheProgramLeftThem) {
    const struct {
        const char* keys;  // F2 steps the cursor: underline, block, hidden
        const char* cursor;
    } cases[] = {{"", "1"}, {"F2 F2", "0"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cursor);
        Tmux t("ZINEDIAG_COMMAND='while [ ! -e go ]; do sleep 0.02; done'");
        // The empty case sends nothing and keeps the visible cursor of the start. In the other the
        // F12 below is queued behind both F2 keys, so the cursor is hidden before the command
        // starts.
        if (*c.keys) t.keys(c.keys);
        t.keys("F12");
        t.wait_until([&] { return t.flag("mouse_any_flag") == "0"; }, "the command");
        EXPECT_EQ(t.flag("cursor_flag"), c.cursor);
        EXPECT_NE(t.screen().find("zinediag - keys"), std::string::npos) << "not cleared";
        std::ofstream(t.dir() / "go").put('\n');
        t.wait_until([&] { return t.log_line(0) == "command ended with status 0"; }, "the menu");
    }
}

TEST_F(TmuxTest, ATerminalTooSmallShowsANoticeUntilResizedAndLetsNoInputThrough) {
    Tmux t;
    // From here tmux copies what the program writes into a file, so the control sequences
    // themselves can be searched, which a capture of the screen does not show.
    t.tmux("pipe-pane -t zine -o " + quoted("cat > " + quoted((t.dir() / "sent").string())));
    t.keys(".");
    t.wait_until([&] { return t.log_line(0) == "key 2E"; }, "the marker key");
    t.tmux("resize-window -t zine -x 60 -y 20");
    t.wait_for_text("Please make this terminal at least 80x25.");
    t.wait_for_text("Ctrl-C leaves the program.");
    EXPECT_EQ(t.screen().find("zinediag - keys"), std::string::npos);
    // Keys and a mouse click, all sent while the notice is up. The marker from before must still
    // be the newest entry after the resize, so this input has to be dropped and not just held
    // back.
    t.keys("x Enter F1");
    t.bytes("\x1b[<0;5;5M\x1b[<0;5;5m");
    t.tmux("resize-window -t zine -x 90 -y 27");
    t.wait_for_text("zinediag - keys");
    EXPECT_EQ(t.screen().find("Please make"), std::string::npos);
    EXPECT_EQ(t.log_line(0), "key 2E") << "nothing typed behind the notice reached the program";
    const auto l = t.lines();
    ASSERT_GE(l.size(), 2u);
    // With 90 columns the area starts at column 5 and the title one column further, hence six
    // spaces; with 27 rows it starts at row 1.
    EXPECT_EQ(l[1].rfind("      zinediag - keys", 0), 0u) << "centred: " << l[1];
    t.tmux("resize-window -t zine -x 70 -y 24");
    t.wait_for_text("Please make this terminal at least 80x25.");
    t.keys("C-c");
    t.expect_restored(130);
    // The terminal was asked once for the size the program needs, and given its old one back.
    const std::string sent = read_file(t.dir() / "sent");
    EXPECT_NE(sent.find("\x1b[8;25;80t"), std::string::npos);
    // The sequence names rows first, then columns. The first and last places found are the same,
    // so the second time the terminal was too small brought no second request. The size given back
    // is 20 by 60, the one at the time of the request, not the 24 by 70 at the end.
    EXPECT_EQ(sent.find("\x1b[8;25;80t"), sent.rfind("\x1b[8;25;80t"));
    EXPECT_NE(sent.find("\x1b[8;20;60t"), std::string::npos);
}

TEST_F(TmuxTest, AnEscSequenceSplitByASlowLinkStaysOneKey) {
    Tmux t;
    t.keys(".");
    t.wait_until([&] { return t.log_line(0) == "key 2E"; }, "the marker key");
    t.bytes("\x1b");
    // The program has to wait longer than this pause before it takes an Esc for a key of its own.
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    t.bytes("[B");
    t.wait_until([&] { return t.log_line(0) == "key 00 50"; }, "Down");
    // Had the sequence been broken up, entries such as "key 1B" would stand between the marker and
    // the last key.
    EXPECT_EQ(t.log_line(1), "key 2E");
}

TEST_F(TmuxTest, ATerminalThatCannotPositionTheCursorIsRefused) {
    Tmux t{InShell{}};
    // A terminfo entry without cursor addressing, and one with it, under names of their own.
    const fs::path terminfo = t.dir() / "terminfo";
    // A terminfo folder sorts its entries by the first letter of their names, so nocursor belongs
    // in n and withcursor in w.
    fs::create_directories(terminfo / "n");
    fs::create_directories(terminfo / "w");
    fs::copy_file("/lib/terminfo/d/dumb", terminfo / "n" / "nocursor");
    fs::copy_file("/lib/terminfo/x/xterm", terminfo / "w" / "withcursor");
    const struct {
        const char* environment;
        const char* message;
    } cases[] = {
        {"TERM=dumb", "zinediag: this terminal cannot position the cursor (TERM=dumb)\n"},
        {"TERM=nocursor", "zinediag: this terminal cannot position the cursor (TERM=nocursor)\n"},
        {"TERM=", "zinediag: this terminal cannot position the cursor (TERM is not set)\n"},
        {"TERM=withcursor", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.environment);
        // Clearing first removes the status=1 of the case before, which would otherwise end the
        // wait at once. The assignments hold for this one command, so the shell keeps its own
        // TERM.
        t.type_line("clear; TERMINFO=" + quoted(terminfo.string()) + " " + c.environment + " " +
                    quoted(ZINEDIAG_PATH) + " 2> err.txt; echo \"status=$?\"");
        // An empty message marks the case that has to start; it shows that the copied entries are
        // found through TERMINFO and that an unknown name alone is no reason to refuse.
        if (*c.message == '\0') {
            t.wait_for_text("zinediag - keys");
            t.keys("Escape Escape");
            t.wait_for_text("status=0");
            continue;
        }
        t.wait_for_text("status=1");
        // The file is complete because the status is printed after the program has ended. The
        // comparison is exact, so any further output on standard error fails the test.
        EXPECT_EQ(read_file(t.dir() / "err.txt"), c.message);
        EXPECT_EQ(t.screen().find("\x1b"), std::string::npos);
    }
}

TEST_F(TmuxTest, ACodePage437TerminalGetsAndSendsCodePage437Bytes) {
    for (const char* environment : {"ZINE_CHARSET=cp437", "LC_ALL=en_US.IBM437"}) {
        SCOPED_TRACE(environment);
        Tmux t(environment);
        t.tmux("pipe-pane -t zine -o " + quoted("cat > " + quoted((t.dir() / "sent").string())));
        t.tmux("resize-window -t zine -x 96 -y 28");  // a full repaint, now recorded
        t.wait_until([&] { return read_file(t.dir() / "sent").find("\xB0") != std::string::npos; },
                     "the repaint");
        // A single byte 82 is é in code page 437, while in UTF-8 it could only continue a
        // character, so the key arrives only if input is decoded by the code page as well.
        t.bytes("\x82");
        t.wait_until([&] { return t.log_line(0) == "key 82"; }, "é typed");
        const std::string sent = read_file(t.dir() / "sent");
        for (const char* glyph : {"\xB0", "\xB1", "\xB2", "\xDB", "\xC9", "\x82"})
            EXPECT_NE(sent.find(glyph), std::string::npos) << "byte " << int(glyph[0] & 0xFF);
        // These three bytes are the UTF-8 form of the shade that code page 437 has at B0, so
        // finding them would mean that glyphs went out in both encodings.
        EXPECT_EQ(sent.find("\xE2\x96\x91"), std::string::npos) << "no UTF-8 glyphs";
        t.keys("Escape Escape");
        t.expect_restored(0);
    }
}

}  // namespace
