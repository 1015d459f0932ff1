#include "log.h"

#include <time.h>
#include <unistd.h>

#include <string>

namespace zinecast {

void log_line(std::string_view text) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm utc{};
    gmtime_r(&now.tv_sec, &utc);
    char stamp[32];
    strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &utc);
    std::string line = std::string(stamp) + " zinecast: " + std::string(text) + "\n";
    // One write, so lines from a busy server never interleave.
    [[maybe_unused]] auto n = write(STDERR_FILENO, line.data(), line.size());
}

}  // namespace zinecast
