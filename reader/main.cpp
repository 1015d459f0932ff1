// zineread FILE: shows an article on the terminal.
#include <filesystem>
#include <variant>

#include "pc/command_line.h"
#include "pc/dos.h"
#include "pc/terminal_pc.h"
#include "zineread.h"

int main(int argc, char** argv) {
    pc::CommandLine cli(
        {.name = "zineread",
         .operands = "FILE",
         .summary = "Shows an article: text in code page 437 or UTF-8, ANSI art, BIN or XBin.",
         .min_operands = 1,
         .max_operands = 1,
         .details = "Keys: Up and Down a line, PgUp, PgDn and Space a page, Home and End,\n"
                    "/ or F3 to find (n or F3 again for the next match), Esc or q to go back.\n"
                    "The mouse wheel scrolls; a click on a key of the status line does what "
                    "it says."});
    // A status from parsing ends the program here, before an article is opened or the terminal is
    // taken over.
    if (const auto status = cli.parse(argc, argv)) return *status;
    const std::string& name = cli.operands()[0];

    // The name is a DOS name too: a magazine's command line may spell it in any case.
    const std::filesystem::path here = std::filesystem::current_path();
    const auto host = pc::DosDirectory(here, here).resolve_existing(name);
    // When nothing on disk matches, the path is the name as typed; `open_article` gets the typed
    // spelling in both cases.
    auto opened = zineread::open_article(host ? *host : std::filesystem::path(name), name);
    // Reported before `run_on_terminal` starts, and with the name the user typed rather than the
    // one found on disk.
    if (const auto* error = std::get_if<zineread::OpenError>(&opened))
        return cli.fail(name + ": " + error->reason);
    // The article is moved out of `opened`, so this function must run only once, and while
    // `opened` still exists.
    return pc::run_on_terminal(cli.name(), [&](pc::PC& pc) {
        return zineread::Zineread(pc, std::move(std::get<zineread::Article>(opened))).run();
    });
}
