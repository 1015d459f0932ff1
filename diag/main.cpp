// zinediag: what the terminal gives the programs, shown and echoed.
#include "diag.h"
#include "pc/command_line.h"
#include "pc/terminal_pc.h"

int main(int argc, char** argv) {
    pc::CommandLine cli({.name = "zinediag",
                         .summary = "Shows the code page 437 table in the 16 colours and echoes "
                                    "each key and mouse\nevent with its DOS code, to check a "
                                    "terminal. Esc twice or Ctrl-C ends it.",
                         .details = "See zinediag(1)."});
    // When parse returns a status the program ends with it here, before the terminal is set up.
    if (const auto status = cli.parse(argc, argv)) return *status;
    // The Diag lives only for this call, on the PC that run_on_terminal supplies, and its result
    // becomes the exit status.
    return pc::run_on_terminal(cli.name(),
                               [&](pc::PC& pc) { return diag::Diag(pc).run(argc, argv); });
}
