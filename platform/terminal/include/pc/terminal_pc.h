// The real PC: a POSIX terminal. `run_on_terminal` is what each program's main() calls.
#pragma once

#include <functional>

#include "pc/pc.h"

namespace pc {

// Builds the terminal PC over /dev/tty, runs the program on it, and restores the terminal on every
// way out (return, ProgramExit, signals, crashes). Returns the program's exit status; the program's
// last words are written to the normal screen after the terminal is restored.
int run_on_terminal(const std::function<int(PC&)>& program);

}  // namespace pc
