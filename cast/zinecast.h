// The program: reads the command line, finds the magazine and zinevue, checks the sandbox, opens
// the listeners and runs the one event loop until SIGTERM or SIGINT.
#pragma once

#include <string_view>
#include <vector>

namespace zinecast {

int run(const std::vector<std::string_view>& arguments);

}  // namespace zinecast
