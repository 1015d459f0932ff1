// The server's log: one line per event on standard error, with the time.
#pragma once

#include <string_view>

namespace zinecast {

void log_line(std::string_view text);

}  // namespace zinecast
