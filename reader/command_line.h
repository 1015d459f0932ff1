// zineread's command line: one file name, or --help or --version.
#pragma once

#include <optional>
#include <string>

namespace zineread {

struct Request {
    std::string file;
    std::optional<int> exit_status;  // set: nothing to show, end with this status
};

// Answers --help and --version on standard output, and a wrong command line on standard error.
Request read_command_line(int argc, char** argv);

}  // namespace zineread
