/*
 * Turns the command line into Options: program_description and declare_options tell
 * pc::CommandLine what may be given, then read_options checks the parsed values and returns either
 * Options or an error text. Options not given keep the defaults set in Options. Addresses must be
 * literals; inet_pton looks up no names, so reading options never waits on the network.
 */
#include "options.h"

#include <arpa/inet.h>

#include <charconv>
#include <cmath>

namespace zinecast {

namespace {

constexpr int most_readers = 10000;
constexpr double most_idle_minutes = 7 * 24 * 60;

bool is_ipv4(const std::string& text) {
    in_addr a;
    return inet_pton(AF_INET, text.c_str(), &a) == 1;
}
bool is_ipv6(const std::string& text) {
    in6_addr a;
    return inet_pton(AF_INET6, text.c_str(), &a) == 1;
}

// Takes the whole text or nothing: from_chars stops at the first character it cannot use, so the
// ptr check is what refuses "80x". A value too large for T is an error as well, so "65536" fails
// as an unsigned short.
template <typename T>
std::optional<T> parse_number(std::string_view text) {
    T value{};
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc{} || ptr != end) return std::nullopt;
    return value;
}

}  // namespace

bool Endpoint::is_loopback() const {
    if (address == "::1") return true;
    return is_ipv4(address) && address.starts_with("127.");
}

std::string Endpoint::describe() const {
    const std::string host = address.find(':') != std::string::npos ? "[" + address + "]" : address;
    return host + ":" + std::to_string(port);
}

// The last colon divides host from port, since an IPv6 address has colons of its own: "[::1]:8080"
// gives ::1 and 8080. Without brackets, "::1:8080" leaves the host ::1, which fails the IPv4 test.
// The address is stored without brackets; describe() puts them back.
std::optional<Endpoint> parse_endpoint(std::string_view text) {
    const auto colon = text.rfind(':');
    if (colon == std::string_view::npos) return std::nullopt;
    std::string host(text.substr(0, colon));
    const auto port = parse_number<unsigned short>(text.substr(colon + 1));
    if (!port) return std::nullopt;
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
        host = host.substr(1, host.size() - 2);
        if (!is_ipv6(host)) return std::nullopt;
    } else if (!is_ipv4(host)) {
        return std::nullopt;
    }
    return Endpoint{host, *port};
}

pc::ProgramDescription program_description() {
    return {.name = "zinecast",
            .operands = "[DIR]",
            .summary =
                "Serves the magazine in DIR (by default the current directory) to web\n"
                "browsers and SSH clients, each reader in a sandboxed zinevue of their own.",
            .max_operands = 1,
            .details =
                "ADDR:PORT is an IPv4 address or an IPv6 one in brackets, and a port (0 "
                "picks a free one).\nThe host key is kept in "
                "$XDG_STATE_HOME/zinecast/ssh_host_key by default."};
}

void declare_options(pc::CommandLine& cli) {
    cli.option("http", "ADDR:PORT", "the web page and its WebSocket (default 127.0.0.1:8080; off)");
    cli.option("ssh", "ADDR:PORT", "SSH readers, any user name, no password (default off)");
    cli.option("readers", "N", "readers served at once (default 64)");
    cli.option("idle-minutes", "M", "a session without a key for M minutes ends (default 30)");
    cli.option("host-key", "FILE", "the SSH host key, made on first start (default below)");
    cli.flag("no-sandbox", "run readers without the sandbox, also when it cannot start");
}

std::variant<Options, std::string> read_options(const pc::CommandLine& cli) {
    Options o;
    for (const char* name : {"http", "ssh"}) {
        const auto v = cli.value(name);
        if (!v) continue;
        // Left empty for "off", which then overwrites the default and turns that server off.
        std::optional<Endpoint> endpoint;
        if (*v != "off") {
            endpoint = parse_endpoint(*v);
            if (!endpoint)
                return "option '--" + std::string(name) + "': not ADDR:PORT: '" + *v + "'";
        }
        (std::string_view(name) == "http" ? o.http : o.ssh) = endpoint;
    }
    if (const auto v = cli.value("readers")) {
        const auto n = parse_number<int>(*v);
        if (!n || *n < 1 || *n > most_readers) {
            return "option '--readers' needs a number from 1 to " + std::to_string(most_readers);
        }
        o.limits.readers = *n;
    }
    if (const auto v = cli.value("idle-minutes")) {
        const auto m = parse_number<double>(*v);
        // from_chars reads "nan" and "inf" as doubles, and nan would pass both range comparisons,
        // so isfinite has to refuse it.
        if (!m || !std::isfinite(*m) || *m <= 0 || *m > most_idle_minutes) {
            return std::string("option '--idle-minutes' needs a number of minutes above 0");
        }
        o.limits.idle = std::chrono::milliseconds(static_cast<long long>(*m * 60000.0));
        // The cast drops fractions: 1.5 minutes gives 90000 ms, but 0.00001 gives 0.6 ms, cut to
        // 0, so the limit is raised to stay above zero.
        if (o.limits.idle.count() < 1) o.limits.idle = std::chrono::milliseconds(1);
    }
    if (const auto v = cli.value("host-key")) {
        if (v->empty()) return std::string("option '--host-key' needs a file name");
        o.host_key = *v;
    }
    o.no_sandbox = cli.given("no-sandbox");
    if (!cli.operands().empty()) o.directory = cli.operands()[0];
    if (!o.http && !o.ssh) return std::string("nothing to serve: both --http and --ssh are off");
    return o;
}

}  // namespace zinecast
