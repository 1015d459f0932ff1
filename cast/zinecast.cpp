/*
 * Turns the command line into a running server in steps that each end the start with a message and
 * a failure code if they do not succeed. The checks fill one SandboxSetup (reader program,
 * magazine, folder handles, user numbers), and a trial run decides whether it stays enabled before
 * any port is opened. The web and SSH listeners then share one Server on a single-threaded event
 * loop. Signals are handled as events on that same loop: a stop signal shuts the server down and
 * gives its sessions a short grace, and SIGCHLD tells it that a program has ended.
 */
#include "zinecast.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <strings.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/steady_timer.hpp>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>

#include "log.h"
#include "options.h"
#include "server.h"
#include "ssh_server.h"
#include "web_server.h"

namespace zinecast {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;
namespace fs = std::filesystem;

namespace {

// A sandbox per reader slot runs as a user of its own when we are root: these numbers are far
// above any account's.
constexpr uid_t first_reader_uid = 2'000'000'000;

int complain(const std::string& message) {
    pc::print_error("zinecast", message);
    return pc::exit_failure;
}

// Compares names without regard to case, so cfg.meu on a case-sensitive file system passes for
// CFG.MEU. A directory that cannot be opened counts as not having the file.
bool has_file(const std::string& directory, const char* dos_name) {
    DIR* d = opendir(directory.c_str());
    if (!d) return false;
    bool found = false;
    while (dirent* e = readdir(d)) {
        if (strcasecmp(e->d_name, dos_name) == 0) found = true;
    }
    closedir(d);
    return found;
}

// zinevue beside this program (a build tree or an install's bin folder), else on PATH.
std::string find_zinevue() {
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        const fs::path beside = self.parent_path() / "zinevue";
        if (access(beside.c_str(), X_OK) == 0) return beside.string();
    }
    if (const char* path = getenv("PATH")) {
        // With PATH "/usr/bin::bin:/opt/z", /usr/bin and /opt/z are tried in that order; the empty
        // entry and "bin" are skipped, as both would depend on the current directory.
        std::string_view rest = path;
        while (!rest.empty()) {
            const auto colon = rest.find(':');
            const std::string folder(rest.substr(0, colon));
            rest = colon == std::string_view::npos ? "" : rest.substr(colon + 1);
            if (folder.empty() || folder[0] != '/') continue;
            const std::string candidate = folder + "/zinevue";
            if (access(candidate.c_str(), X_OK) == 0) return candidate;
        }
    }
    return {};
}

// Starts the sandbox around `true` once and says whether it worked, and if not, why.
bool sandbox_works(const SandboxSetup& setup, std::string& why) {
    std::string error;
    auto pty = Pty::spawn(probe_plan(setup), error);
    if (!pty) {
        why = error;
        return false;
    }
    // What bwrap says when it fails is on the terminal; keep a line of it for the message.
    std::string said;
    // Waits at most about 5 seconds (500 rounds of 10 ms). Reading in each round keeps a talkative
    // child from blocking on a full terminal before it can exit.
    for (int i = 0; i < 500 && !pty->poll_exited(); ++i) {
        char buffer[512];
        const ssize_t n = read(pty->master(), buffer, sizeof buffer);
        if (n > 0) said.append(buffer, static_cast<std::size_t>(n));
        usleep(10000);
    }
    char buffer[512];
    // Picks up what was written between the last read and the exit, often the very line that
    // explains the failure.
    for (ssize_t n; (n = read(pty->master(), buffer, sizeof buffer)) > 0;) {
        said.append(buffer, static_cast<std::size_t>(n));
    }
    // Only a normal exit with status 0 counts; a death by signal, or a child still running when
    // the rounds are used up, is a failure.
    if (pty->poll_exited() && WIFEXITED(pty->exit_status()) &&
        WEXITSTATUS(pty->exit_status()) == 0) {
        return true;
    }
    while (!said.empty() && (said.back() == '\n' || said.back() == '\r')) said.pop_back();
    why = said.empty() ? "bwrap did not start" : said.substr(0, 200);
    return false;
}

// Opens, binds and listens. On failure it returns nothing and sets the error text. Only numeric
// addresses are taken, as no name lookup is done: "localhost" gives "bad address localhost".
std::optional<tcp::acceptor> listen_on(asio::io_context& io, const Endpoint& e,
                                       std::string& error) {
    boost::system::error_code ec;
    const auto address = asio::ip::make_address(e.address, ec);
    if (ec) {
        error = "bad address " + e.address;
        return std::nullopt;
    }
    tcp::acceptor acceptor(io);
    const tcp::endpoint endpoint(address, e.port);
    acceptor.open(endpoint.protocol(), ec);
    // Each step runs only if those before it succeeded, so ec still holds the first failure when
    // it is reported below.
    if (!ec) acceptor.set_option(asio::socket_base::reuse_address(true), ec);
    if (!ec) acceptor.bind(endpoint, ec);
    if (!ec) acceptor.listen(asio::socket_base::max_listen_connections, ec);
    if (ec) {
        error = "listen on " + e.describe() + ": " + ec.message();
        return std::nullopt;
    }
    return acceptor;
}

// Asks the socket rather than the options, so a requested port 0 is shown as the port the system
// picked.
std::string shown(const tcp::acceptor& a) {
    const auto e = a.local_endpoint();
    return Endpoint{e.address().to_string(), e.port()}.describe();
}

}  // namespace

int run(int argc, char** argv) {
    pc::CommandLine cli(program_description());
    declare_options(cli);
    if (const auto status = cli.parse(argc, argv)) return *status;
    auto read = read_options(cli);
    if (const auto* error = std::get_if<std::string>(&read)) return cli.usage_error(*error);
    // A reference into `read`, which must therefore live as long as the options are used.
    const Options& options = std::get<Options>(read);
    // Writing to a connection or pipe whose other end has closed then fails with EPIPE instead of
    // killing the whole server.
    signal(SIGPIPE, SIG_IGN);

    std::error_code ec;
    const fs::path magazine = fs::canonical(options.directory, ec);
    if (ec || !fs::is_directory(magazine)) {
        return complain("no such directory: " + options.directory);
    }
    if (!has_file(magazine, "CFG.MEU")) {
        return complain("no magazine in " + magazine.string() + " (CFG.MEU is missing)");
    }
    SandboxSetup setup;
    setup.zinevue = find_zinevue();
    if (setup.zinevue.empty()) {
        return complain("zinevue is neither beside zinecast nor on PATH");
    }
    setup.program_dir = fs::path(setup.zinevue).parent_path().string();
    setup.magazine = magazine.string();
    // O_PATH handles keep naming these same directories even if their paths are later renamed or
    // replaced; O_CLOEXEC closes them in a program started by exec.
    setup.magazine_fd = open(setup.magazine.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    setup.program_dir_fd = open(setup.program_dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (setup.magazine_fd < 0 || setup.program_dir_fd < 0) {
        return complain(std::string("open the magazine: ") + strerror(errno));
    }
    setup.readers = options.limits.readers;
    if (geteuid() == 0) setup.first_reader_uid = first_reader_uid;
    if (const char* tz = getenv("TZ")) setup.extra_env.push_back(std::string("TZ=") + tz);

    if (options.no_sandbox) {
        setup.enabled = false;
        log_line("readers run without a sandbox (--no-sandbox)");
    } else if (std::string why; !sandbox_works(setup, why)) {
        setup.enabled = false;
        log_line("the sandbox cannot start: " + why);
        for (const auto& e : {options.http, options.ssh}) {
            if (e && !e->is_loopback()) {
                return complain("refusing to serve " + e->describe() +
                                " without a sandbox; serve 127.0.0.1 only, or give --no-sandbox");
            }
        }
        log_line("readers run without a sandbox, on this machine only");
    }

    std::string host_key;
    if (options.ssh) {
        host_key = options.host_key.empty() ? default_host_key_path() : options.host_key;
        if (const std::string error = prepare_host_key(host_key); !error.empty()) {
            return complain("host key: " + error);
        }
    }

    // The loop goes before the server: its pending handlers own sessions that refer to it.
    auto loop = std::make_unique<asio::io_context>(1);
    asio::io_context& io = *loop;
    Server server(io, options, setup);
    std::string error;
    if (options.http) {
        auto acceptor = listen_on(io, *options.http, error);
        if (!acceptor) return complain(error);
        std::cout << "zinecast: serving " << setup.magazine << " on http://" << shown(*acceptor)
                  << "/" << std::endl;
        serve_web(server, std::move(*acceptor));
    }
    if (options.ssh) {
        auto acceptor = listen_on(io, *options.ssh, error);
        if (!acceptor) return complain(error);
        // Taken before the acceptor is moved into serve_ssh, since a moved-from acceptor has no
        // local endpoint to ask for.
        const std::string where = shown(*acceptor);
        if (!serve_ssh(server, std::move(*acceptor), host_key, error)) return complain(error);
        std::cout << "zinecast: serving " << setup.magazine << " on ssh " << where << std::endl;
    }

    {
        // The loop's own waits live in this block, so they go before the loop does.
        asio::signal_set stop_signals(io, SIGTERM, SIGINT, SIGHUP);
        asio::steady_timer check(io);
        std::chrono::steady_clock::time_point last_call;
        // After a shut-down the loop ends when the last session has gone, or when the readers who
        // do not take their last words have had a few seconds.
        std::function<void()> wait_for_sessions = [&] {
            // Looked at every 20 ms after a stop signal, so the loop ends soon after the last
            // session does, and otherwise just past the 3 seconds.
            if (server.sessions() == 0 || std::chrono::steady_clock::now() > last_call) {
                return io.stop();
            }
            check.expires_after(std::chrono::milliseconds(20));
            check.async_wait([&](boost::system::error_code t) {
                if (!t) wait_for_sessions();
            });
        };
        stop_signals.async_wait([&](boost::system::error_code e, int signal_number) {
            if (e) return;
            log_line(std::string("signal ") + strsignal(signal_number));
            server.shut_down();
            // Must be set before the first call of wait_for_sessions: its initial value lies in
            // the past and would stop the loop at once.
            last_call = std::chrono::steady_clock::now() + std::chrono::seconds(3);
            wait_for_sessions();
        });
        asio::signal_set children(io, SIGCHLD);
        std::function<void()> watch_children = [&] {
            // A wait delivers one signal, so the handler starts the next. Exits close together can
            // merge into one SIGCHLD, so child_ended is given no process number.
            children.async_wait([&](boost::system::error_code e, int) {
                if (e) return;
                server.child_ended();
                watch_children();
            });
        };
        watch_children();
        // The renewed child wait keeps work pending, so the loop runs on without sessions until
        // io.stop() is called.
        io.run();
    }
    loop.reset();  // sessions still waiting go now, their programs with them
    log_line("closed");
    return 0;
}

}  // namespace zinecast
