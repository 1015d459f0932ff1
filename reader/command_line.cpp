/*
 * Turns the arguments into either a file name or an exit status, reading left to right and
 * stopping at the first one that settles the outcome. Help and version end with status 0, a wrong
 * command line with status 2. Callers must look at `exit_status` before `file`, which stays empty
 * whenever a status is set.
 */
#include "command_line.h"

#include <cstdio>
#include <string_view>

namespace zineread {
namespace {

constexpr const char* usage =
    "usage: zineread FILE\n"
    "Shows an article: text in code page 437 or UTF-8, ANSI art, BIN or XBin.\n"
    "Keys: Up/Down a line, PgUp/PgDn/Space a page, Home/End, / or F3 find,\n"
    "n or F3 the next match, Esc or q back. The mouse wheel scrolls.\n";

}  // namespace

Request read_command_line(int argc, char** argv) {
    Request request;
    // Optional, so that an empty argument still counts as the one name given.
    std::optional<std::string> file;
    bool options_end = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (!options_end && arg == "--") {
            options_end = true;
        } else if (!options_end && (arg == "--help" || arg == "-h")) {
            std::fputs(usage, stdout);
            request.exit_status = 0;
            return request;
        } else if (!options_end && arg == "--version") {
            std::puts("zineread 1.0");
            request.exit_status = 0;
            return request;
        } else if (!options_end && arg.size() > 1 && arg[0] == '-') {
            // A lone `-` is too short to get here and is taken as a file name, as is `-x` after
            // `--`.
            std::fprintf(stderr, "zineread: unknown option '%s'\n%s", argv[i], usage);
            request.exit_status = 2;
            return request;
        } else if (file) {
            std::fprintf(stderr, "zineread: one file at a time\n%s", usage);
            request.exit_status = 2;
            return request;
        } else {
            file = std::string(arg);
        }
    }
    if (!file) {
        std::fprintf(stderr, "zineread: which file?\n%s", usage);
        request.exit_status = 2;
        return request;
    }
    request.file = *file;
    return request;
}

}  // namespace zineread
