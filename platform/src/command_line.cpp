/*
 * Sorts a program's arguments into options and operands, and prints its help, version and errors.
 * Options are registered with flag and option before parse, which rejects names it cannot find. An
 * empty result from parse means the program should go on; otherwise it holds the exit status to
 * return. The queries given, value and values read the list that parse filled, so they are of use
 * only after it.
 */
#include "pc/command_line.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

#include "zine_version.h"

namespace pc {

std::string_view program_version() { return zine_version; }

void print_error(std::string_view program, std::string_view message) {
    // One write, so the line does not mix with another process's output on the same stderr.
    std::string line;
    line.append(program).append(": ").append(message).append("\n");
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

CommandLine::CommandLine(ProgramDescription description) : description_(description) {}

void CommandLine::flag(std::string_view name, std::string_view help) {
    options_.push_back({std::string(name), "", std::string(help)});
}

void CommandLine::option(std::string_view name, std::string_view value_name,
                         std::string_view help) {
    options_.push_back({std::string(name), std::string(value_name), std::string(help)});
}

// Names are stored without their leading dashes. The pointer leads into options_, so registering
// another option can invalidate it.
const CommandLine::Option* CommandLine::find(std::string_view name) const {
    for (const Option& o : options_)
        if (o.name == name) return &o;
    return nullptr;
}

std::optional<int> CommandLine::parse(int argc, const char* const* argv) {
    // Cleared so that a second parse does not add to the results of the first.
    given_.clear();
    operands_.clear();
    bool options_ended = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i] != nullptr ? argv[i] : "";
        // A lone "-" is an operand, and after "--" everything is, even "--help".
        if (options_ended || arg == "-" || !arg.starts_with("-")) {
            operands_.emplace_back(arg);
            continue;
        }
        if (arg == "--") {
            options_ended = true;
            continue;
        }
        // Acts at once, so later arguments go unchecked, but a mistake standing before it is
        // reported instead.
        if (arg == "--help" || arg == "-h") {
            std::cout << help_text() << std::flush;
            return 0;
        }
        if (arg == "--version") {
            std::cout << description_.name << ' ' << program_version() << '\n' << std::flush;
            return 0;
        }
        // Splits at the first equals sign, so "--out=a=b" has the name "--out" and the value
        // "a=b". Without one, substr with npos keeps the whole argument.
        const std::size_t equals = arg.find('=');
        const std::string_view name = arg.substr(0, equals);
        // Other single-dash arguments, such as "-x", are never looked up and end as unknown
        // options.
        const Option* o = name.starts_with("--") ? find(name.substr(2)) : nullptr;
        if (o == nullptr) return usage_error("unknown option '" + std::string(name) + "'");
        if (o->value_name.empty()) {
            // Tests for the sign, not for text after it, so even "--name=" is refused for a flag.
            // For an option with a value the same form gives an empty value and leaves the next
            // argument alone.
            if (equals != std::string_view::npos)
                return usage_error("option '" + std::string(name) + "' takes no value");
            given_.emplace_back(o->name, "");
        } else if (equals != std::string_view::npos) {
            given_.emplace_back(o->name, std::string(arg.substr(equals + 1)));
        } else if (i + 1 < argc && argv[i + 1] != nullptr) {
            // The next argument is taken as it stands, even if it begins with a dash. The
            // increment keeps it from being read again as an option or operand.
            given_.emplace_back(o->name, argv[++i]);
        } else {
            return usage_error("option '" + std::string(name) + "' needs a value (" +
                               o->value_name + ")");
        }
    }
    const int count = static_cast<int>(operands_.size());
    if (count < description_.min_operands) {
        return usage_error(description_.operands.empty()
                               ? std::string("missing argument")
                               : "missing " + std::string(description_.operands));
    }
    // A negative maximum means no limit. The element at the maximum's index is the first surplus
    // one: with a maximum of 1, operands "a b" name "b".
    if (description_.max_operands >= 0 && count > description_.max_operands)
        return usage_error("unexpected argument '" +
                           operands_[static_cast<std::size_t>(description_.max_operands)] + "'");
    return std::nullopt;
}

bool CommandLine::given(std::string_view name) const {
    for (const auto& [n, v] : given_)
        if (n == name) return true;
    return false;
}

// The last occurrence wins. A flag that was given yields an empty string, not nullopt; values
// keeps every occurrence in order.
std::optional<std::string> CommandLine::value(std::string_view name) const {
    std::optional<std::string> last;
    for (const auto& [n, v] : given_)
        if (n == name) last = v;
    return last;
}

std::vector<std::string> CommandLine::values(std::string_view name) const {
    std::vector<std::string> all;
    for (const auto& [n, v] : given_)
        if (n == name) all.push_back(v);
    return all;
}

std::string CommandLine::usage_line() const {
    std::string line = "Usage: " + std::string(description_.name) + " [OPTION]...";
    if (!description_.operands.empty()) line.append(" ").append(description_.operands);
    return line;
}

std::string CommandLine::help_text() const {
    std::string text = usage_line() + "\n";
    if (!description_.summary.empty()) {
        text.append(description_.summary);
        if (!description_.summary.ends_with('\n')) text += '\n';
    }
    struct Row {
        std::string left, help;
    };
    std::vector<Row> rows;
    for (const Option& o : options_)
        rows.push_back({"--" + o.name + (o.value_name.empty() ? "" : "=" + o.value_name), o.help});
    rows.push_back({"-h, --help", "show this help and exit"});
    rows.push_back({"--version", "show the version and exit"});
    std::size_t width = 0;
    // The widest left column sets where the help begins. If "-h, --help" is the longest at 10
    // characters, it gets two spaces and the 9 of "--version" get three.
    for (const Row& r : rows) width = std::max(width, r.left.size());
    text += "\nOptions:\n";
    for (const Row& r : rows)
        text += "  " + r.left + std::string(width - r.left.size() + 2, ' ') + r.help + "\n";
    if (!description_.details.empty()) {
        text.append("\n").append(description_.details);
        if (!description_.details.ends_with('\n')) text += '\n';
    }
    return text;
}

// Follows the convention of parse: nullopt to go on, or an exit status once the error is printed.
std::optional<int> CommandLine::change_directory(const std::string& directory) const {
    if (::chdir(directory.c_str()) == 0) return std::nullopt;
    return fail(directory + ": " + std::strerror(errno));
}

int CommandLine::fail(std::string_view message) const {
    print_error(description_.name, message);
    return exit_failure;
}

// The message, usage line and hint go out as one text, so only the first line carries the
// program's name as a prefix.
int CommandLine::usage_error(std::string_view message) const {
    std::string text(message);
    text += "\n" + usage_line() + "\nTry '" + std::string(description_.name) +
            " --help' for more information.";
    print_error(description_.name, text);
    return exit_usage;
}

}  // namespace pc
