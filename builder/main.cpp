// zinekit: the menu builder on the terminal.
#include "pc/command_line.h"
#include "pc/terminal_pc.h"
#include "zinekit.h"

// Takes the builder from the command line to its run on the terminal. Arguments are parsed first,
// then DIR becomes the current directory, and the builder starts only when neither step has asked
// to stop.
int main(int argc, char** argv) {
    pc::CommandLine cli({.name = "zinekit",
                         .operands = "[DIR]",
                         .summary = "Designs a magazine's menu in DIR (by default the current "
                                    "directory),\nstarting from the default design; saves it as "
                                    "CFG.MNN (the old file becomes CFG.BAK).",
                         .max_operands = 1,
                         .details = "See zinekit(1) for the keys and the settings."});
    // The test is for a status being present, not for its value, so a status of 0 ends the program
    // too.
    if (const auto status = cli.parse(argc, argv)) return *status;
    if (!cli.operands().empty())
        if (const auto status = cli.change_directory(cli.operands()[0])) return *status;
    pc::mention_unsaved_work(cli.name(), zinekit::unsaved_work_file,
                             "rename it to CFG.MNN to reload it");
    return pc::run_on_terminal(cli.name(),
                               [&](pc::PC& pc) { return zinekit::Zinekit(pc).run(argc, argv); });
}
