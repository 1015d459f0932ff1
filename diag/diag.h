// zinediag: a look at what the PC gives a program on this terminal. It shows the code page 437
// table and every colour combination, and echoes each key with its DOS code and each change of
// the mouse as the driver reports it. Esc pressed twice, or Ctrl-C, ends it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "pc/pc.h"

namespace diag {

// The event log's rows; the newest line is on the last.
constexpr int log_first_row = 19;
constexpr int log_last_row = 23;

class Diag {
public:
    explicit Diag(pc::PC& pc) : pc_(pc) {}
    int run(int argc, char** argv);

    // How an event is logged: "key 41", "key 00 48", "mouse 96 40 1", "mouse 96 40 0 wheel -1".
    static std::string key_text(pc::Key key);
    static std::string mouse_text(const pc::MouseReading& reading);

private:
    void draw();
    void put(int column, int row, std::string_view text, std::uint8_t attr);
    void log(const std::string& line);
    void show_clock();
    void next_cursor_shape();
    void run_user_command();

    pc::PC& pc_;
    int keys_seen_ = 0;
    int mouse_events_ = 0;
    int cursor_shape_ = 0;
    std::uint8_t shown_second_ = 0xFF;
};

}  // namespace diag
