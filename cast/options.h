// zinecast's command line: the options declared on the shared command-line helper, and what they
// say read into Options by a function of the parsed command line, so every default and refusal
// is tested without starting a server.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "pc/command_line.h"
#include "server_limits.h"

namespace zinecast {

// An address literal (IPv4, or IPv6 in brackets on the command line) and a port (0 picks one).
struct Endpoint {
    std::string address;
    unsigned short port = 0;
    bool is_loopback() const;
    std::string describe() const;  // as given on the command line
};

struct Options {
    std::optional<Endpoint> http = Endpoint{"127.0.0.1", 8080};
    std::optional<Endpoint> ssh;
    Limits limits;
    std::string host_key;  // empty: the default place under the state directory
    bool no_sandbox = false;
    std::string directory = ".";
};

// The program's description and options, for pc::CommandLine.
pc::ProgramDescription program_description();
void declare_options(pc::CommandLine& cli);

// Options from a parsed command line, or what is wrong with it (a usage error).
std::variant<Options, std::string> read_options(const pc::CommandLine& cli);

std::optional<Endpoint> parse_endpoint(std::string_view text);

}  // namespace zinecast
