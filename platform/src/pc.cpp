#include "pc/pc.h"

#include <algorithm>

namespace pc {

std::uint32_t tick_at(std::int64_t ms) {
    ms = std::clamp<std::int64_t>(ms, 0, ms_per_day - 1);
    return static_cast<std::uint32_t>(ms * ticks_per_day / ms_per_day);
}

std::int64_t ms_of_tick(std::uint64_t tick) {
    // The first millisecond at which tick_at() reaches `tick`.
    return static_cast<std::int64_t>((tick * ms_per_day + ticks_per_day - 1) / ticks_per_day);
}

std::int64_t next_tick_boundary(std::int64_t ms) {
    const std::int64_t day = ms / ms_per_day * ms_per_day;
    return day + ms_of_tick(std::uint64_t{tick_at(ms - day)} + 1);
}

TimeOfDay time_of_tick(std::uint32_t tick) {
    return time_of_ms(static_cast<std::int64_t>(tick) * ms_per_day / ticks_per_day);
}

TimeOfDay time_of_ms(std::int64_t ms) {
    const std::int64_t centis = ms / 10;
    TimeOfDay t;
    t.hour = static_cast<std::uint8_t>(centis / 360000 % 24);
    t.minute = static_cast<std::uint8_t>(centis / 6000 % 60);
    t.second = static_cast<std::uint8_t>(centis / 100 % 60);
    t.hundredths = static_cast<std::uint8_t>(centis % 100);
    return t;
}

PC::PC(std::filesystem::path directory, std::filesystem::path programs_directory,
       std::uint16_t equipment, bool mouse_installed)
    : equipment_(equipment),
      mouse_installed_(mouse_installed),
      files_(std::move(directory), std::move(programs_directory)) {
    video_.fill(make_cell(0x20, 0x07));
}

void PC::set_video_mode(int mode) {
    video_.fill(make_cell(0x20, 0x07));
    cursor_ = CursorState{};
    blink_ = true;
    if (mode == 7) {
        cursor_.start_line = 11;
        cursor_.end_line = 12;
    }
}

bool PC::blinking_cells() const {
    if (!blink_) return false;
    for (const Cell c : video_)
        if (cell_attr(c) & 0x80) return true;
    return false;
}

void PC::set_cursor_type(std::uint8_t start_line, std::uint8_t end_line) {
    cursor_.start_line = start_line;
    cursor_.end_line = end_line;
}

void PC::set_cursor_position(int column, int row) {
    cursor_.column = column;
    cursor_.row = row;
}

void PC::note_poll(bool found_something) {
    if (found_something) {
        empty_polls_ = 0;
        return;
    }
    if (++empty_polls_ < empty_polls_before_wait) return;
    empty_polls_ = 0;
    std::optional<std::int64_t> moment;
    if (plan_kind_ == plan_every_tick)
        moment = next_tick_boundary(clock_ms());
    else if (plan_kind_ == plan_at)
        moment = plan_ms_;
    if (const auto own = own_moment_ms()) moment = moment ? std::min(*moment, *own) : *own;
    idle_until(moment);
}

std::int64_t PC::read_clock() {
    last_reading_ms_ = clock_ms();
    return last_reading_ms_;
}

std::int64_t PC::next_minute_moment() const {
    // The minute shown can only change at a tick boundary (the scripted clock, read exactly,
    // is only polled there): the first boundary after the reading that shows another minute.
    const std::int64_t reading = last_reading_ms_;
    const int minute = clock_time_at(reading).minute;
    std::int64_t at = next_tick_boundary(reading);
    if (clock_time_at(at).minute != minute) return at;  // the shown time lagged the wall clock
    const std::int64_t next_minute = (reading / 60'000 + 1) * 60'000;
    at = next_tick_boundary(next_minute - 1);
    for (int i = 0; i < 3 && clock_time_at(at).minute == minute; ++i) at = next_tick_boundary(at);
    return at;
}

std::int64_t PC::ticks_moment(std::uint32_t start, std::uint32_t ticks) const {
    const std::int64_t reading = last_reading_ms_;
    const std::int64_t day = reading / ms_per_day * ms_per_day;
    const std::uint32_t now = tick_at(reading - day);
    if (now - start >= ticks) return reading;  // already due, or `start` is from another day
    const std::uint64_t target = std::uint64_t{start} + ticks;
    return target >= ticks_per_day ? day + ms_per_day : day + ms_of_tick(target);
}

WaitPlan::WaitPlan(PC& pc) : pc_(pc), saved_{pc.plan_kind_, pc.plan_ms_} {
    pc_.plan_kind_ = PC::plan_input_only;
}

WaitPlan::~WaitPlan() {
    pc_.plan_kind_ = saved_.kind;
    pc_.plan_ms_ = saved_.ms;
}

void WaitPlan::next_minute() {
    pc_.plan_kind_ = PC::plan_at;
    pc_.plan_ms_ = pc_.next_minute_moment();
}

void WaitPlan::ticks_after(std::uint32_t start, std::uint32_t ticks) {
    pc_.plan_kind_ = PC::plan_at;
    pc_.plan_ms_ = pc_.ticks_moment(start, ticks);
}

void WaitPlan::next_tick() {
    pc_.plan_kind_ = PC::plan_at;
    pc_.plan_ms_ = next_tick_boundary(pc_.last_reading_ms_);
}

void WaitPlan::input_only() { pc_.plan_kind_ = PC::plan_input_only; }

bool PC::key_waiting() {
    pump_input();
    const bool waiting = !keys_.empty();
    note_poll(waiting);
    return waiting;
}

std::uint8_t PC::read_key() {
    pump_input();
    while (keys_.empty()) {
        wait_for_any_input();
        pump_input();
    }
    empty_polls_ = 0;
    const std::uint8_t b = keys_.front();
    keys_.pop_front();
    return b;
}

void PC::queue_key(Key k) {
    if (is_extended(k)) {
        keys_.push_back(0);
        keys_.push_back(scan_code(k));
    } else {
        keys_.push_back(static_cast<std::uint8_t>(k));
    }
}

TimeOfDay PC::time_of_day() {
    pump_input();
    note_poll(false);
    return clock_time_at(read_clock());
}

std::uint32_t PC::tick_count() {
    pump_input();
    note_poll(false);
    return tick_at(read_clock() % ms_per_day);
}

std::uint16_t PC::mouse_reset() {
    if (!mouse_installed_) return 0;
    mouse_.reset();
    return 0xFFFF;
}

MouseReading PC::mouse_read() {
    pump_input();
    const bool changed = mouse_.changes() != mouse_seen_;
    mouse_seen_ = mouse_.changes();
    note_poll(changed);
    return mouse_.read_and_clear_wheel();
}

std::optional<DirEntry> PC::find_first(std::string_view pattern, std::uint16_t attributes) {
    return files_.find_first(pattern, attributes);
}

std::optional<std::vector<std::uint8_t>> PC::read_file(std::string_view dos_name) {
    return files_.read(dos_name);
}

std::optional<std::vector<std::uint8_t>> PC::read_file(std::string_view dos_name,
                                                       std::size_t limit) {
    return files_.read(dos_name, limit);
}

bool PC::backup_file(std::string_view backup_name, std::string_view file_name) {
    // Whatever the interpreter said, the files tell whether a command did its work: a DEL that
    // met a read-only file or a directory, a REN that found its target taken.
    const auto exists = [&](std::string_view name) {
        return find_first(name, dos_attr_directory).has_value();
    };
    if (exists(backup_name)) {
        run_command("DEL " + std::string(backup_name));
        if (exists(backup_name)) return false;
    }
    if (!file_name.empty() && exists(file_name)) {
        run_command("REN " + std::string(file_name) + " " + std::string(backup_name));
        if (exists(file_name) || !exists(backup_name)) return false;
    }
    return true;
}

namespace {

// Removes a staged file on every way out (a failure, or the program ending while the backup
// commands run) unless it was put in place.
class StagedGuard {
public:
    StagedGuard(const DosDirectory& files, StagedFile staged,
                const std::function<void(const std::string&)>& note)
        : files_(files), staged_(std::move(staged)), note_(note) {
        note_(staged_.temporary.string());
    }
    ~StagedGuard() {
        if (!placed_) files_.discard(staged_);
        note_(std::string());
    }
    StagedGuard(const StagedGuard&) = delete;
    StagedGuard& operator=(const StagedGuard&) = delete;
    const StagedFile& staged() const { return staged_; }
    void placed() { placed_ = true; }

private:
    const DosDirectory& files_;
    StagedFile staged_;
    const std::function<void(const std::string&)>& note_;
    bool placed_ = false;
};

}  // namespace

bool PC::write_file(std::string_view dos_name, std::span<const std::uint8_t> bytes) {
    const auto final_path = files_.write_target(dos_name);
    if (!final_path) return false;
    auto staged = files_.stage(*final_path, bytes);
    if (!staged) return false;
    const std::function<void(const std::string&)> note = [this](const std::string& path) {
        note_temporary_file(path);
    };
    StagedGuard guard(files_, std::move(*staged), note);
    if (!files_.place(guard.staged(), *final_path, true)) return false;
    guard.placed();
    return true;
}

SaveResult PC::save_with_backup(std::string_view dos_name, std::string_view backup_name,
                                std::span<const std::uint8_t> bytes,
                                const std::function<void()>& before_replace) {
    // The name as it stands now, in the case the user gave it; a symbolic link there is renamed
    // to the backup like any file, and the new file takes its name.
    const std::filesystem::path final_path = files_.resolve_for_create(dos_name);
    auto staged = files_.stage(final_path, bytes);
    if (!staged) return SaveResult::not_written;
    const std::function<void(const std::string&)> note = [this](const std::string& path) {
        note_temporary_file(path);
    };
    StagedGuard guard(files_, std::move(*staged), note);

    const bool had_file = find_first(dos_name, dos_attr_directory).has_value();
    if (!backup_file(backup_name, dos_name)) return SaveResult::no_backup;
    if (before_replace) before_replace();
    // The name is free now; should anything stand there after all, it is not replaced.
    if (files_.place(guard.staged(), final_path, false)) {
        guard.placed();
        return SaveResult::saved;
    }
    // The previous file is the backup now: give it its name back, so that the next save cannot
    // delete it as an old backup.
    if (had_file)
        run_command("REN " + std::string(backup_name) + " " + final_path.filename().string());
    return SaveResult::not_replaced;
}

int PC::run_command(std::string_view line) {
    empty_polls_ = 0;
    return execute_command(line);
}

Cell PC::shown_cell(int column, int row) const {
    const Cell c = video_[static_cast<std::size_t>(row * screen_columns + column)];
    if (mouse_installed_ && mouse_.visible() && mouse_.column() == column && mouse_.row() == row)
        return mouse_.overlay(c);
    return c;
}

}  // namespace pc
