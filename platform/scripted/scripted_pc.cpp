/*
 * Plays a queue of scripted steps to a program through the waiting hooks of the PC base class.
 * Calls such as press and click only append to steps_; nothing happens until the program waits.
 * Then idle_until or wait_for_any_input calls advance, which takes steps from the front and turns
 * them into queued keys, mouse reports or clock movement, recording frames and snapshots on the
 * way. After construction only advance moves now_ms_. The script has to be queued before the
 * program waits for it, since an empty queue ends the run with an exception.
 */
#include "pc/scripted_pc.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "pc/cp437.h"

namespace pc {

// Clips at the right edge only: column 78 with width 5 gives two cells. The column must not be
// negative and the row must be on the screen. The result is UTF-8, so it can hold more bytes than
// cells.
std::string text_at(const Screen& screen, int column, int row, int width) {
    std::string out;
    for (int c = column; c < column + width && c < screen_columns; ++c)
        append_utf8(out, cp437_to_unicode(char_at(screen, c, row)));
    return out;
}

std::string row_text(const Screen& screen, int row) {
    return text_at(screen, 0, row, screen_columns);
}

std::string screen_text(const Screen& screen) {
    std::string out;
    for (int r = 0; r < screen_rows; ++r) {
        out += row_text(screen, r);
        out += '\n';
    }
    return out;
}

namespace {
std::int64_t ms_of(const TimeOfDay& t) {
    return ((t.hour * 60 + t.minute) * 60 + t.second) * 1000LL + t.hundredths * 10LL;
}
}  // namespace

// The clock starts at the time of day in milliseconds, not at zero: a 10:00 start gives
// 36,000,000, and frame times count from there.
ScriptedPC::ScriptedPC(ScriptedOptions options)
    : PC(options.directory,
         options.programs_directory.empty() ? options.directory : options.programs_directory,
         options.monochrome ? equipment_mono : equipment_colour, options.mouse),
      now_ms_(ms_of(options.start)),
      soft_blink_(options.soft_blink) {}

ScriptedPC& ScriptedPC::type(std::string_view text) {
    for (unsigned char ch : text) steps_.push_back(KeyStep{ch});
    return *this;
}

ScriptedPC& ScriptedPC::press(Key key, int times) {
    for (int i = 0; i < times; ++i) steps_.push_back(KeyStep{key});
    return *this;
}

ScriptedPC& ScriptedPC::keys(std::initializer_list<Key> keys) {
    for (Key k : keys) steps_.push_back(KeyStep{k});
    return *this;
}

ScriptedPC& ScriptedPC::move_mouse(int column, int row) {
    scripted_column_ = column;
    scripted_row_ = row;
    steps_.push_back(MouseStep{column, row, scripted_buttons_});
    return *this;
}

ScriptedPC& ScriptedPC::mouse_down(int column, int row, std::uint16_t button) {
    scripted_column_ = column;
    scripted_row_ = row;
    // The mask is kept while the script is written, not while it runs, so each step carries the
    // full button state: right (2) pressed while left (1) is held queues 3, and releasing left
    // then queues 2.
    scripted_buttons_ = static_cast<std::uint16_t>(scripted_buttons_ | button);
    steps_.push_back(MouseStep{column, row, scripted_buttons_});
    return *this;
}

ScriptedPC& ScriptedPC::mouse_up(int column, int row, std::uint16_t button) {
    scripted_column_ = column;
    scripted_row_ = row;
    scripted_buttons_ = static_cast<std::uint16_t>(scripted_buttons_ & ~button);
    steps_.push_back(MouseStep{column, row, scripted_buttons_});
    return *this;
}

ScriptedPC& ScriptedPC::click(int column, int row, std::uint16_t button) {
    return mouse_down(column, row, button).mouse_up(column, row, button);
}

ScriptedPC& ScriptedPC::wheel(int column, int row, int notches) {
    scripted_column_ = column;
    scripted_row_ = row;
    steps_.push_back(MouseStep{column, row, scripted_buttons_, notches});
    return *this;
}

ScriptedPC& ScriptedPC::idle(double seconds) {
    // Adding 0.5 before the cast rounds to the nearest millisecond: 0.0556 seconds becomes 56, not
    // 55.
    steps_.push_back(IdleStep{static_cast<std::int64_t>(seconds * 1000.0 + 0.5)});
    return *this;
}

ScriptedPC& ScriptedPC::snapshot(std::string name) {
    steps_.push_back(SnapshotStep{std::move(name)});
    return *this;
}

ScriptedPC& ScriptedPC::hang_up() {
    steps_.push_back(HangUpStep{});
    return *this;
}

Screen ScriptedPC::shown_screen() const {
    Screen s{};
    for (int r = 0; r < screen_rows; ++r)
        for (int c = 0; c < screen_columns; ++c)
            s[static_cast<std::size_t>(r * screen_columns + c)] = shown_cell(c, r);
    return s;
}

// With duplicate names the first snapshot taken wins. The reference points into snapshots_, so a
// later snapshot can invalidate it.
const Snapshot& ScriptedPC::snapshot_named(std::string_view name) const {
    for (const auto& s : snapshots_)
        if (s.name == name) return s;
    throw std::out_of_range("no snapshot named " + std::string(name));
}

void ScriptedPC::take_snapshot(std::string name) {
    snapshots_.push_back(Snapshot{std::move(name), video(), shown_screen(), cursor(), blink()});
}

void ScriptedPC::note_frame() {
    Screen shown = shown_screen();
    // Both pictures are compared because a mouse move can change the shown one alone. Only the
    // last frame counts, so a screen that returns to an earlier look is recorded again.
    if (frames_.empty() || frames_.back().shown != shown || frames_.back().cells != video())
        frames_.push_back({now_ms_, video(), shown});
}

void ScriptedPC::advance(bool blocking, std::optional<std::int64_t> moment_ms) {
    // Noted before any step is applied, so the frame carries the time at which this wait began.
    note_frame();
    for (;;) {
        if (steps_.empty()) throw ScriptEnded{};
        Step& step = steps_.front();
        if (auto* snap = std::get_if<SnapshotStep>(&step)) {
            // The name is moved out first because pop_front destroys the step holding it. A
            // snapshot takes no time and does not end the wait.
            std::string name = std::move(snap->name);
            steps_.pop_front();
            take_snapshot(std::move(name));
            continue;
        }
        if (std::holds_alternative<HangUpStep>(step)) {
            steps_.pop_front();
            // 129 is 128 plus the number of SIGHUP, as a shell reports it.
            throw ProgramExit{129};
        }
        if (auto* idle = std::get_if<IdleStep>(&step)) {
            if (blocking) {
                now_ms_ += idle->ms;
                steps_.pop_front();
                continue;
            }
            for (;;) {
                // With 100 ms of idle left, 30 ms to the next boundary and a moment 20 ms away,
                // the clock moves 30 ms and the wait returns, leaving 70 ms. If the idle step ends
                // first, or there is no moment, the whole remainder passes at once.
                const std::int64_t to_next = next_tick_boundary(now_ms_) - now_ms_;
                if (idle->ms <= to_next || !moment_ms) {
                    now_ms_ += idle->ms;
                    steps_.pop_front();
                    return;
                }
                // Shortened in place at the front of the queue, so the next wait goes on with the
                // remainder.
                idle->ms -= to_next;
                now_ms_ += to_next;
                if (now_ms_ >= *moment_ms) return;
            }
        }
        if (auto* key = std::get_if<KeyStep>(&step)) {
            queue_key(key->key);
            steps_.pop_front();
            return;
        }
        const auto mouse = std::get<MouseStep>(step);
        steps_.pop_front();
        mouse_input().hardware_report(mouse.column, mouse.row, mouse.buttons);
        mouse_input().hardware_wheel(mouse.wheel);
        // A blocking wait goes on past mouse steps until a key is queued, the terminal hangs up or
        // the script ends.
        if (!blocking) return;
    }
}

void ScriptedPC::idle_until(std::optional<std::int64_t> moment_ms) {
    ++sleeps_;
    advance(false, moment_ms);
}

std::optional<std::int64_t> ScriptedPC::own_moment_ms() {
    if (!soft_blink_ || !blinking_cells()) return std::nullopt;
    return next_blink_change(now_ms_);
}

void ScriptedPC::wait_for_any_input() { advance(true); }

int ScriptedPC::execute_command(std::string_view line) {
    // Keeps the last screen before the command, which the handler may overwrite. The command is
    // recorded before the handler runs, so the handler already finds it in commands().
    note_frame();
    commands_.emplace_back(line);
    return handler_ ? handler_(*this, line) : 0;
}

int ScriptedPC::run_real_interpreter(std::string_view line) {
    const int null_fd = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    const int status = CommandInterpreter(files(), null_fd, null_fd).run(line);
    if (null_fd >= 0) ::close(null_fd);
    return status;
}

ScriptedPC& ScriptedPC::fail_file_operation(FileOperation operation, int skip) {
    faults_.push_back({operation, skip});
    // Each call installs an equivalent hook, since all of them read the shared faults_ list
    // through this object. One operation uses up at most one fault: two entries with skip 0 fail
    // two operations in a row. One entry with skip 2 lets two pass and fails the third.
    set_file_fault_hook([this](FileOperation op) {
        bool fail = false;
        for (auto it = faults_.begin(); it != faults_.end();) {
            if (it->operation == op && it->skip == 0 && !fail) {
                fail = true;
                it = faults_.erase(it);
                continue;
            }
            if (it->operation == op && it->skip > 0) --it->skip;
            ++it;
        }
        return fail;
    });
    return *this;
}

ScratchDirectory::ScratchDirectory() {
    // mkdtemp replaces the X characters in this buffer, so path_ can be set only after the call.
    std::string templ = (std::filesystem::temp_directory_path() / "zine-test-XXXXXX").string();
    if (::mkdtemp(templ.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = templ;
}

ScratchDirectory::~ScratchDirectory() {
    std::error_code ec;
    // The error_code form reports failure without throwing a filesystem error out of the
    // destructor.
    std::filesystem::remove_all(path_, ec);
}

void ScratchDirectory::write(std::string_view name, std::string_view bytes) const {
    std::ofstream out(path_ / std::string(name), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void ScratchDirectory::write(std::string_view name, const std::vector<std::uint8_t>& bytes) const {
    write(name, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::optional<std::vector<std::uint8_t>> ScratchDirectory::read(std::string_view name) const {
    std::ifstream in(path_ / std::string(name), std::ios::binary);
    // A file that cannot be opened gives nullopt, while an empty file gives an empty vector.
    if (!in) return std::nullopt;
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

bool ScratchDirectory::exists(std::string_view name) const {
    return std::filesystem::exists(path_ / std::string(name));
}

}  // namespace pc
