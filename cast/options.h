// zinecast's command line, read into Options by a pure function so every spelling, default and
// refusal is tested without starting a server.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

struct CommandLine {
    enum class Action { run, help, version, usage_error };
    Action action = Action::run;
    Options options;
    std::string error;  // for usage_error: what was wrong, without the program name
};

CommandLine parse_command_line(const std::vector<std::string_view>& arguments);
std::optional<Endpoint> parse_endpoint(std::string_view text);

extern const char usage_text[];
extern const char version_text[];

}  // namespace zinecast
