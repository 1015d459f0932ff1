// The program: reads the command line, finds the magazine and zinevue, checks the sandbox, opens
// the listeners and runs the one event loop until SIGTERM or SIGINT.
#pragma once

namespace zinecast {

int run(int argc, char** argv);

}  // namespace zinecast
