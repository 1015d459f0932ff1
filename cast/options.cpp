#include "options.h"

#include <arpa/inet.h>

#include <charconv>
#include <cmath>

namespace zinecast {

const char usage_text[] =
    "usage: zinecast [--http ADDR:PORT] [--ssh ADDR:PORT] [--readers N] [--idle-minutes M]\n"
    "                [--host-key FILE] [--no-sandbox] [DIR]\n"
    "Serves the magazine in DIR (default .) to web browsers and SSH clients, each reader in a\n"
    "zinevue of their own.\n"
    "  --http ADDR:PORT    the web page and its WebSocket (default 127.0.0.1:8080; 'off' for "
    "none)\n"
    "  --ssh ADDR:PORT     SSH readers, any user name, no password (default off)\n"
    "  --readers N         readers served at once (default 64)\n"
    "  --idle-minutes M    a session without a key for M minutes ends (default 30)\n"
    "  --host-key FILE     the SSH host key, made on first start\n"
    "                      (default $XDG_STATE_HOME/zinecast/ssh_host_key)\n"
    "  --no-sandbox        run readers without the sandbox even when it cannot start\n"
    "  --help, --version   this text, the version\n";

const char version_text[] = "zinecast 1.0\n";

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

CommandLine parse_command_line(const std::vector<std::string_view>& arguments) {
    CommandLine result;
    Options& o = result.options;
    auto fail = [&](std::string message) {
        result.action = CommandLine::Action::usage_error;
        result.error = std::move(message);
        return result;
    };
    bool directory_given = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view a = arguments[i];
        // Options take their value as the next word or after '='.
        std::string_view name = a;
        std::optional<std::string_view> value;
        if (a.starts_with("--")) {
            if (const auto eq = a.find('='); eq != std::string_view::npos) {
                name = a.substr(0, eq);
                value = a.substr(eq + 1);
            }
        }
        auto take_value = [&]() -> std::optional<std::string_view> {
            if (value) return value;
            if (i + 1 < arguments.size()) return arguments[++i];
            return std::nullopt;
        };
        if (name == "--help" || name == "-h") {
            result.action = CommandLine::Action::help;
            return result;
        }
        if (name == "--version") {
            result.action = CommandLine::Action::version;
            return result;
        }
        if (name == "--no-sandbox" && !value) {
            o.no_sandbox = true;
        } else if (name == "--http" || name == "--ssh") {
            const auto v = take_value();
            if (!v) return fail("option '" + std::string(name) + "' needs ADDR:PORT");
            std::optional<Endpoint> endpoint;
            if (*v != "off") {
                endpoint = parse_endpoint(*v);
                if (!endpoint) {
                    return fail("option '" + std::string(name) + "': not ADDR:PORT: '" +
                                std::string(*v) + "'");
                }
            }
            (name == "--http" ? o.http : o.ssh) = endpoint;
        } else if (name == "--readers") {
            const auto v = take_value();
            const auto n = v ? parse_number<int>(*v) : std::nullopt;
            if (!n || *n < 1 || *n > most_readers) {
                return fail("option '--readers' needs a number from 1 to " +
                            std::to_string(most_readers));
            }
            o.limits.readers = *n;
        } else if (name == "--idle-minutes") {
            const auto v = take_value();
            const auto m = v ? parse_number<double>(*v) : std::nullopt;
            if (!m || !std::isfinite(*m) || *m <= 0 || *m > most_idle_minutes) {
                return fail("option '--idle-minutes' needs a number of minutes above 0");
            }
            o.limits.idle = std::chrono::milliseconds(static_cast<long long>(*m * 60000.0));
            if (o.limits.idle.count() < 1) o.limits.idle = std::chrono::milliseconds(1);
        } else if (name == "--host-key") {
            const auto v = take_value();
            if (!v || v->empty()) return fail("option '--host-key' needs a file name");
            o.host_key = std::string(*v);
        } else if (a == "--") {
            if (i + 1 < arguments.size() && !directory_given) {
                o.directory = std::string(arguments[++i]);
                directory_given = true;
            }
            if (i + 1 < arguments.size()) return fail("more than one directory given");
        } else if (a.starts_with("-") && a != "-") {
            return fail("unknown option '" + std::string(a) + "'");
        } else {
            if (directory_given) return fail("more than one directory given");
            o.directory = std::string(a);
            directory_given = true;
        }
    }
    if (!o.http && !o.ssh) return fail("nothing to serve: both --http and --ssh are off");
    return result;
}

}  // namespace zinecast
