// How each reader's zinevue is started: inside a bubblewrap sandbox (the magazine read-only, a
// private /tmp, no network, a PID namespace of its own, limits on processes, memory and processor
// time), or, when the sandbox is off, as a plain child in the magazine's directory. The plans are
// built by pure functions; Pty starts them.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include "pty_process.h"
#include "server_limits.h"

namespace zinecast {

struct SandboxSetup {
    bool enabled = true;
    std::string zinevue;      // absolute path of the program
    std::string program_dir;  // the folder it is in (its sibling programs come along)
    int program_dir_fd = -1;  // that folder, opened
    std::string magazine;     // absolute path of the magazine's directory
    int magazine_fd = -1;     // that directory, opened
    SandboxLimits limits;
    int readers = 64;
    // Set when the server runs as root: each reader slot runs as a user of its own, so the
    // process limit counts that reader's processes alone.
    std::optional<uid_t> first_reader_uid;
    std::vector<std::string> extra_env;  // TZ and the like, passed as they are
};

struct ReaderTerminal {
    std::string term = "xterm-256color";
    bool truecolor = true;
    unsigned short columns = 80, rows = 25;
};

// Where things are inside the sandbox.
inline constexpr const char* sandbox_magazine = "/magazine";
inline constexpr const char* sandbox_programs = "/run/zinecast/bin";

SpawnPlan reader_plan(const SandboxSetup& setup, int slot, const ReaderTerminal& terminal);
// A plan that starts the sandbox around `true`: whether sandboxes can start here at all.
SpawnPlan probe_plan(const SandboxSetup& setup);

// A terminal name from a client, or a safe default when it is not a plain name.
std::string safe_term(std::string_view requested);

}  // namespace zinecast
