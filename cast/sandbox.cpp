/*
 * Builds the SpawnPlan for a reader's program, either inside bwrap or directly, and starts nothing
 * itself. reader_plan chooses between the two; sandboxed joins bwrap's arguments, the environment,
 * limits, user and passed descriptors. Those parts must agree on whether the program directory
 * lies under /usr, which decides its mount, its PATH entry and the second descriptor.
 */
#include "sandbox.h"

#include <sys/resource.h>
#include <unistd.h>

namespace zinecast {

namespace {

// The sandbox binds the whole of /usr, so programs there need no mount of their own. The closing
// slash keeps out names such as "/usrlocal".
bool under_usr(const std::string& path) { return path.starts_with("/usr/"); }

// For example, 20 processes and 10 readers without separate users give 20 * 10 + 64 = 264. A
// memory_bytes of 0 sets no memory limit.
std::vector<ResourceLimit> limits_for(const SandboxSetup& s) {
    // Without a user per reader every reader's processes count against the same user, so the
    // process limit then bounds all readers together.
    const unsigned long processes =
        s.first_reader_uid ? s.limits.processes
                           : s.limits.processes * static_cast<unsigned long>(s.readers) + 64;
    std::vector<ResourceLimit> limits{
        {RLIMIT_NPROC, processes},
        {RLIMIT_CPU, s.limits.cpu_seconds},
        {RLIMIT_FSIZE, s.limits.file_bytes},
        {RLIMIT_CORE, 0},
    };
    if (s.limits.memory_bytes != 0) limits.push_back({RLIMIT_AS, s.limits.memory_bytes});
    return limits;
}

std::vector<std::string> environment(const SandboxSetup& s, const ReaderTerminal& t,
                                     const std::string& path) {
    std::vector<std::string> env{"TERM=" + safe_term(t.term), "LANG=C.UTF-8", "HOME=/tmp",
                                 "PATH=" + path};
    if (t.truecolor) env.push_back("COLORTERM=truecolor");
    for (const auto& e : s.extra_env) env.push_back(e);
    return env;
}

// bwrap's arguments up to the program to run inside.
std::vector<std::string> bwrap_prefix(const SandboxSetup& s) {
    // "bwrap" itself is looked up on the server's PATH.
    std::vector<std::string> a{
        "bwrap",    "--unshare-all", "--die-with-parent", "--hostname", "zine", "--ro-bind",
        "/usr",     "/usr",          "--symlink",         "usr/bin",    "/bin", "--symlink",
        "usr/sbin", "/sbin",         "--symlink",         "usr/lib",    "/lib",
    };
    if (access("/usr/lib64", F_OK) == 0) a.insert(a.end(), {"--symlink", "usr/lib64", "/lib64"});
    for (const char* etc : {"/etc/alternatives", "/etc/localtime", "/etc/ld.so.cache"}) {
        a.insert(a.end(), {"--ro-bind-try", etc, etc});
    }
    // bwrap applies --size to the --tmpfs that follows it, so the two must stay in this order.
    a.insert(a.end(), {"--proc", "/proc", "--dev", "/dev", "--size",
                       std::to_string(s.limits.tmp_bytes), "--tmpfs", "/tmp"});
    // The magazine and the programs are handed over opened (descriptors 3 and 4), so a reader's
    // user needs no way through the folders above them.
    a.insert(a.end(), {"--ro-bind-fd", "3", sandbox_magazine});
    if (!under_usr(s.program_dir)) a.insert(a.end(), {"--ro-bind-fd", "4", sandbox_programs});
    a.insert(a.end(), {"--chdir", sandbox_magazine, "--"});
    return a;
}

std::string program_inside(const SandboxSetup& s) {
    if (under_usr(s.program_dir)) return s.zinevue;
    return std::string(sandbox_programs) + "/zinevue";
}

SpawnPlan sandboxed(const SandboxSetup& s, int slot, const ReaderTerminal& t,
                    std::vector<std::string> command) {
    SpawnPlan plan;
    plan.argv = bwrap_prefix(s);
    plan.argv.insert(plan.argv.end(), command.begin(), command.end());
    const std::string inside_path =
        (under_usr(s.program_dir) ? std::string() : std::string(sandbox_programs) + ":") +
        "/usr/local/bin:/usr/bin:/bin";
    plan.env = environment(s, t, inside_path);
    plan.columns = t.columns;
    plan.rows = t.rows;
    plan.limits = limits_for(s);
    // Slot 5 with a first user of 60000 runs as 60005, so readers running together need different
    // slots to have separate users.
    if (s.first_reader_uid) plan.uid = *s.first_reader_uid + static_cast<uid_t>(slot);
    // The order fixes the numbers bwrap_prefix names: the magazine arrives as 3, the program
    // directory as 4.
    plan.pass_fds = {s.magazine_fd};
    if (!under_usr(s.program_dir)) plan.pass_fds.push_back(s.program_dir_fd);
    return plan;
}

}  // namespace

// The result becomes TERM in the program's environment. "xterm-256color" passes, while a slash, a
// space or a byte outside ASCII turns the whole name into "xterm", so TERM never holds a path.
std::string safe_term(std::string_view requested) {
    if (requested.empty() || requested.size() > 64) return "xterm";
    for (char c : requested) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.' || c == '+';
        if (!plain) return "xterm";
    }
    return std::string(requested);
}

// Without the sandbox the program starts in the magazine's directory and gets the server's own
// PATH, with a fixed list if that is unset.
SpawnPlan reader_plan(const SandboxSetup& s, int slot, const ReaderTerminal& t) {
    if (s.enabled) return sandboxed(s, slot, t, {program_inside(s)});
    SpawnPlan plan;
    plan.argv = {s.zinevue};
    const char* path = getenv("PATH");
    plan.env = environment(s, t, path ? path : "/usr/local/bin:/usr/bin:/bin");
    plan.directory = s.magazine;
    plan.columns = t.columns;
    plan.rows = t.rows;
    plan.limits = limits_for(s);
    return plan;
}

// Uses the same mounts, limits and first user as a real reader but runs "true", so a failure
// points to the sandbox and not to zinevue. It ignores s.enabled.
SpawnPlan probe_plan(const SandboxSetup& s) { return sandboxed(s, 0, ReaderTerminal{}, {"true"}); }

}  // namespace zinecast
