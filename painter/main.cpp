// tintpad: the background painter on the terminal.
#include <filesystem>
#include <string>
#include <vector>

#include "pc/command_line.h"
#include "pc/terminal_pc.h"
#include "tintpad.h"

int main(int argc, char** argv) {
    pc::CommandLine cli({.name = "tintpad",
                         .operands = "[FILE]",
                         .summary = "Paints a background for the menu with the mouse, starting "
                                    "from FILE when given\n(the builder starts it as 'tintpad "
                                    "BACKG.MNN'); saves BACKG.MNN (the old file\nbecomes "
                                    "BACKG.BAK). Needs a terminal with a mouse.",
                         .max_operands = 1,
                         .details = "See tintpad(1) for the mouse, the keys and the settings."});
    if (const auto status = cli.parse(argc, argv)) return *status;

    std::vector<const char*> args{argv[0]};
    for (const std::string& operand : cli.operands()) args.push_back(operand.c_str());
    // Looked at before the painter runs, since a save may create the file.
    std::error_code ec;
    const bool named_file_missing =
        !cli.operands().empty() && !std::filesystem::exists(cli.operands().front(), ec);
    pc::mention_unsaved_work(cli.name(), tintpad::unsaved_work_file,
                             "start tintpad BACKG.SAV to go on with it");
    bool file_unread = false;
    const int status = pc::run_on_terminal(cli.name(), [&](pc::PC& pc) {
        tintpad::Tintpad t(pc);
        const int result = t.run(static_cast<int>(args.size()), args.data());
        file_unread = t.file_argument_unread();
        return result;
    });
    // The painter starts from the initial layout either way; a mistyped name must not pass
    // unnoticed. Without a mouse it never began a picture, and its own message says why.
    if (status == 0 && (named_file_missing || file_unread))
        cli.fail(cli.operands().front() +
                 (named_file_missing ? ": not found" : ": could not be read") +
                 "; the picture began from the initial layout");
    return status;
}
