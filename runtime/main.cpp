// zinevue: the reader's menu, on the terminal.
#include "pc/command_line.h"
#include "pc/terminal_pc.h"
#include "zinevue.h"

int main(int argc, char** argv) {
    pc::CommandLine cli({.name = "zinevue",
                         .operands = "[DIR]",
                         .summary =
                             "Shows the menu of the magazine in DIR (by default the current "
                             "directory):\nits CFG.MEU, and BACKG.MEU behind it when present.",
                         .max_operands = 1,
                         .details = "See zinevue(1) for the keys, the mouse and the settings."});
    if (const auto status = cli.parse(argc, argv)) return *status;
    if (!cli.operands().empty())
        if (const auto status = cli.change_directory(cli.operands()[0])) return *status;
    return pc::run_on_terminal(cli.name(), [&](pc::PC& pc) {
        zinevue::Zinevue program(pc);
        return program.run(argc, argv);
    });
}
