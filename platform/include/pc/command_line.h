// Command lines of the programs: --help, --version, options, operands and "prog: message" errors,
// handled the same way by every program.
//
// How a main() uses it:
//
//     int main(int argc, char** argv) {
//         pc::CommandLine cli({.name = "zinevue",
//                              .operands = "[DIR]",
//                              .summary = "Shows the magazine's menu in this terminal.",
//                              .max_operands = 1});
//         cli.flag("sample", "open a copy of the sample magazine");
//         cli.option("port", "N", "listen on port N");
//         if (const auto status = cli.parse(argc, argv)) return *status;  // --help, errors
//
//         if (cli.given("sample")) ...
//         const std::optional<std::string> port = cli.value("port");
//         for (const std::string& operand : cli.operands()) ...
//         if (!cli.operands().empty())
//             if (const auto status = cli.change_directory(cli.operands()[0])) return *status;
//         if (something_failed) return cli.fail("cannot read " + name);  // "zinevue: ..." and 1
//         return pc::run_on_terminal(cli.name(), [&](pc::PC& pc) { ... });
//     }
//
// `parse` prints and returns the exit status itself when the program must not go on:
//   --help, -h               the help text on stdout, 0
//   --version                "<name> <version>" on stdout, 0 (the project's version)
//   an unknown option        "<name>: unknown option '--x'" and the usage line on stderr, 2
//   a missing or extra value, too few or too many operands: the same form, 2
// Options are long (--name, --name=value, --name value); "--" ends them, so a later "-x" is an
// operand, and so is "-" alone. An option given twice keeps its last value (`values` has them all).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pc {

// The version of the programs, as the build sets it (e.g. "1.0.0").
std::string_view program_version();

// Exit statuses shared by the programs.
constexpr int exit_failure = 1;  // the program could not do its work
constexpr int exit_usage = 2;    // the command line was wrong

struct ProgramDescription {
    std::string_view name;      // as the user types it: "zinevue"
    std::string_view operands;  // the operands in the usage line: "[DIR]", "FILE..."
    std::string_view summary;   // one or more lines after the usage line in --help
    int min_operands = 0;
    int max_operands = 0;           // -1: no limit
    std::string_view details = {};  // printed at the end of --help (keys, environment, ...)
};

class CommandLine {
public:
    explicit CommandLine(ProgramDescription description);

    // Declares an option without a value (--name) or with one (--name VALUE, --name=VALUE).
    void flag(std::string_view name, std::string_view help);
    void option(std::string_view name, std::string_view value_name, std::string_view help);

    // Reads the arguments. Empty when the program goes on; otherwise the status main() returns,
    // after the help, the version or the error has been printed.
    std::optional<int> parse(int argc, const char* const* argv);

    bool given(std::string_view name) const;
    std::optional<std::string> value(std::string_view name) const;  // the last one given
    std::vector<std::string> values(std::string_view name) const;   // all, in order
    const std::vector<std::string>& operands() const { return operands_; }

    std::string_view name() const { return description_.name; }
    // "Usage: <name> [OPTION]... <operands>"
    std::string usage_line() const;
    std::string help_text() const;

    // Makes `directory` the current directory, for programs that work on the files of one
    // directory. Empty when it is done; otherwise "<name>: <directory>: <reason>" has been
    // printed and the result is exit_failure.
    std::optional<int> change_directory(const std::string& directory) const;

    // Prints "<name>: <message>" on stderr; returns exit_failure, for `return cli.fail(...)`.
    int fail(std::string_view message) const;
    // Prints "<name>: <message>", the usage line and a pointer to --help on stderr; returns
    // exit_usage.
    int usage_error(std::string_view message) const;

private:
    struct Option {
        std::string name, value_name, help;
    };
    const Option* find(std::string_view name) const;

    ProgramDescription description_;
    std::vector<Option> options_;
    std::vector<std::pair<std::string, std::string>> given_;  // option name, value ("" for flags)
    std::vector<std::string> operands_;
};

// Prints "<program>: <message>" on stderr, for code that has no CommandLine at hand.
void print_error(std::string_view program, std::string_view message);

}  // namespace pc
