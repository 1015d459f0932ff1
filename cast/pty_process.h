// A program on a pseudo-terminal of its own. The Pty owns the child: its destructor ends every
// process of the child's session that it can reach and reaps the child, so a reader who leaves
// leaves nothing running and no zombie behind.
#pragma once

#include <sys/types.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zinecast {

struct ResourceLimit {
    int resource;  // RLIMIT_*
    unsigned long value;
};

struct SpawnPlan {
    std::vector<std::string> argv;  // argv[0] is looked up on PATH
    std::vector<std::string> env;   // the child's whole environment
    std::string directory;          // empty: stay
    unsigned short columns = 80, rows = 25;
    std::vector<ResourceLimit> limits;
    std::optional<uid_t> uid;  // with gid = uid; only when we may change it
    // Descriptors the child gets as 3, 4, ... in this order; everything else is closed.
    std::vector<int> pass_fds;
};

class Pty {
public:
    // Starts the plan's program; on failure returns null and says which step failed.
    static std::unique_ptr<Pty> spawn(const SpawnPlan& plan, std::string& error);
    ~Pty();
    Pty(const Pty&) = delete;
    Pty& operator=(const Pty&) = delete;

    int master() const { return master_; }
    pid_t pid() const { return pid_; }
    void resize(unsigned short columns, unsigned short rows);
    // True once the child has ended (reaped here); its wait status is kept.
    bool poll_exited();
    int exit_status() const { return status_; }

private:
    Pty(int master, pid_t pid) : master_(master), pid_(pid) {}
    int master_;
    pid_t pid_;
    bool reaped_ = false;
    int status_ = 0;
};

}  // namespace zinecast
