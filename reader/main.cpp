// zineread FILE: shows an article on the terminal.
#include <cstdio>
#include <cstring>
#include <string>
#include <variant>

#include "command_line.h"
#include "pc/dos.h"
#include "pc/terminal_pc.h"
#include "zineread.h"

int main(int argc, char** argv) {
    const auto request = zineread::read_command_line(argc, argv);
    if (request.exit_status) return *request.exit_status;

    // The name is a DOS name too: a magazine's command line may spell it in any case.
    const std::filesystem::path here = std::filesystem::current_path();
    const pc::DosDirectory files(here, here);
    const auto host = files.resolve_existing(request.file);
    auto opened = zineread::open_article(host ? *host : std::filesystem::path(request.file),
                                         request.file);
    if (const auto* error = std::get_if<zineread::OpenError>(&opened)) {
        std::fprintf(stderr, "zineread: %s: %s\n", request.file.c_str(), error->reason.c_str());
        return 1;
    }
    return pc::run_on_terminal([&](pc::PC& pc) {
        zineread::Zineread program(pc, std::move(std::get<zineread::Article>(opened)));
        return program.run();
    });
}
