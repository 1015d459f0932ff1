// zinecast's pure parts: the command line, the page's messages, HTTP routing, the sandbox's
// plan and the admission gate, each a table with hostile rows among the normal ones.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <boost/asio/ip/address.hpp>

#include "gate.h"
#include "http_routes.h"
#include "options.h"
#include "protocol.h"
#include "sandbox.h"

namespace zinecast {
namespace {

// In rows with an error the other fields are fillers, since the loop goes on to the next row
// before comparing them.
struct CommandLineCase {
    std::vector<const char*> args;
    std::string http, ssh;  // as described; "" for off
    int readers;
    long long idle_ms;
    std::string directory;
    std::string error;  // part of it; empty when the line is good
};

TEST(CommandLine, ReadsOptionsAndRefusesMistakes) {
    const long long thirty = 30 * 60 * 1000;
    // With no options, HTTP listens on port 8080 and SSH is off, which is why "--http off" alone
    // leaves nothing to serve. 1.5 idle minutes are 90000 ms, and 65536 is one above the highest
    // port. An IPv6 address needs brackets to separate it from the port, and an IPv4 address may
    // not have them. After "--" a name starting with a dash is a directory.
    const CommandLineCase cases[] = {
        {{}, "127.0.0.1:8080", "", 64, thirty, ".", ""},
        {{"--http", "192.0.2.1:80", "--ssh", "[::1]:2222", "mag"},
         "192.0.2.1:80",
         "[::1]:2222",
         64,
         thirty,
         "mag",
         ""},
        {{"--http=127.0.0.1:0", "--readers=3", "--idle-minutes", "1.5"},
         "127.0.0.1:0",
         "",
         3,
         90000,
         ".",
         ""},
        {{"--http", "off", "--ssh", "127.0.0.1:22"}, "", "127.0.0.1:22", 64, thirty, ".", ""},
        {{"--", "-odd-name"}, "127.0.0.1:8080", "", 64, thirty, "-odd-name", ""},
        {{"--http", "localhost:80"}, "", "", 0, 0, "", "not ADDR:PORT: 'localhost:80'"},
        {{"--http", "1.2.3.4:65536"}, "", "", 0, 0, "", "not ADDR:PORT"},
        {{"--http", "1.2.3.4:-1"}, "", "", 0, 0, "", "not ADDR:PORT"},
        {{"--ssh", "::1:80"}, "", "", 0, 0, "", "'--ssh': not ADDR:PORT"},
        {{"--http", "1.2.3.4"}, "", "", 0, 0, "", "not ADDR:PORT"},
        {{"--http", "[1.2.3.4]:80"}, "", "", 0, 0, "", "not ADDR:PORT"},
        {{"--readers", "0"}, "", "", 0, 0, "", "--readers"},
        {{"--readers", "99999999999"}, "", "", 0, 0, "", "--readers"},
        {{"--readers", "5x"}, "", "", 0, 0, "", "--readers"},
        {{"--idle-minutes", "0"}, "", "", 0, 0, "", "--idle-minutes"},
        {{"--idle-minutes", "nan"}, "", "", 0, 0, "", "--idle-minutes"},
        {{"--idle-minutes", "1e300"}, "", "", 0, 0, "", "--idle-minutes"},
        {{"--host-key="}, "", "", 0, 0, "", "--host-key"},
        {{"--http", "off"}, "", "", 0, 0, "", "nothing to serve"},
    };
    for (const auto& c : cases) {
        // The first argument is the program's own name, as in a real argv.
        std::vector<const char*> argv{"zinecast"};
        std::string shown;
        for (auto a : c.args) {
            argv.push_back(a);
            shown += std::string(a) + " ";
        }
        SCOPED_TRACE(shown);
        // A new parser for each row keeps the options of one row from reaching the next.
        pc::CommandLine cli(program_description());
        declare_options(cli);
        // Rows with a mistake pass this step too: the parser accepts their form, and the values
        // are refused by read_options below.
        ASSERT_FALSE(cli.parse(static_cast<int>(argv.size()), argv.data()));
        const auto read = read_options(cli);
        if (!c.error.empty()) {
            ASSERT_TRUE(std::holds_alternative<std::string>(read));
            const auto& error = std::get<std::string>(read);
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
            continue;
        }
        ASSERT_TRUE(std::holds_alternative<Options>(read)) << std::get<std::string>(read);
        const Options& o = std::get<Options>(read);
        // A service that is switched off is an empty optional, shown as "" to match the table.
        EXPECT_EQ(o.http ? o.http->describe() : "", c.http);
        EXPECT_EQ(o.ssh ? o.ssh->describe() : "", c.ssh);
        EXPECT_EQ(o.limits.readers, c.readers);
        // The idle limit is kept in milliseconds, so the default of 30 minutes reads as 1800000.
        EXPECT_EQ(o.limits.idle.count(), c.idle_ms);
        EXPECT_EQ(o.directory, c.directory);
    }
}

TEST(CommandLine, LoopbackAddresses) {
    // The unspecified ("any") addresses listen on every interface: never loopback.
    const std::string any_v4 = boost::asio::ip::address_v4::any().to_string() + ":1";
    // An IPv6 endpoint needs brackets around the address, which to_string() does not add.
    const std::string any_v6 = "[" + boost::asio::ip::address_v6::any().to_string() + "]:1";
    const std::pair<std::string, bool> cases[] = {
        {"127.0.0.1:1", true},  {"127.1.2.3:1", true},           {"[::1]:1", true},
        {any_v4, false},        {"10.0.0.1:1", false},           {any_v6, false},
        {"128.0.0.1:1", false}, {"[::ffff:127.0.0.1]:1", false},
    };
    for (const auto& [text, loopback] : cases) {
        const auto e = parse_endpoint(text);
        ASSERT_TRUE(e) << text;
        EXPECT_EQ(e->is_loopback(), loopback) << text;
    }
}

TEST(ClientMessages, DecodeInputAndRejectTheRest) {
    using namespace std::literals;
    // The first byte must be the digit '0' and the rest is raw input, possibly empty. The sv
    // suffix keeps embedded zero bytes: "0\0\xff" has three bytes, where a plain C string would
    // end after the first. A message of one zero byte is malformed, because that byte is not the
    // digit.
    const std::pair<std::string_view, std::string_view> cases[] = {
        // message, its input bytes or "!" for malformed
        {"0a"sv, "a"sv}, {"0\x1b[A"sv, "\x1b[A"sv}, {"0"sv, ""sv},   {"0\0\xff"sv, "\0\xff"sv},
        {""sv, "!"sv},   {"1{}"sv, "!"sv},          {"\0"sv, "!"sv}, {"a0"sv, "!"sv},
    };
    for (const auto& [message, expected] : cases) {
        const DecodedMessage d = decode_client_message(message);
        // "!" can serve as the mark because no row expects it as real input.
        if (expected == "!") {
            EXPECT_TRUE(std::holds_alternative<MalformedMessage>(d)) << message;
        } else {
            ASSERT_TRUE(std::holds_alternative<InputMessage>(d)) << message;
            EXPECT_EQ(std::get<InputMessage>(d).bytes, expected);
        }
    }
}

TEST(HttpRoutes, ServeThePageAndItsAssetsOnly) {
    struct Case {
        const char* method;
        const char* target;
        // Whether all reader places are taken when the request comes in.
        bool full;
        unsigned status;
        const char* type;  // start of the content type
    };
    // Targets are matched as written, without decoding or resolving dots, so even "/./page.js" is
    // a 404; only the query after "/" is ignored. A full house turns away the page with 503 but
    // still serves its assets. "/session" answers a plain GET with 426, Upgrade Required.
    const Case cases[] = {
        {"GET", "/", false, 200, "text/html"},
        {"GET", "/index.html", false, 200, "text/html"},
        {"GET", "/?reader=1", false, 200, "text/html"},
        {"HEAD", "/", false, 200, "text/html"},
        {"GET", "/page.js", false, 200, "text/javascript"},
        {"GET", "/xterm.js", false, 200, "text/javascript"},
        {"GET", "/xterm.css", false, 200, "text/css"},
        {"GET", "/addon-fit.js", false, 200, "text/javascript"},
        {"GET", "/LICENSE-xterm.txt", false, 200, "text/plain"},
        {"GET", "/", true, 503, "text/html"},
        {"GET", "/page.js", true, 200, "text/javascript"},
        {"GET", "/session", false, 426, "text/plain"},
        {"POST", "/", false, 405, "text/plain"},
        {"DELETE", "/page.js", false, 405, "text/plain"},
        {"GET", "/CFG.MEU", false, 404, "text/plain"},
        {"GET", "/../CFG.MEU", false, 404, "text/plain"},
        {"GET", "/../../etc/passwd", false, 404, "text/plain"},
        {"GET", "/%2e%2e/%2e%2e/etc/passwd", false, 404, "text/plain"},
        {"GET", "//page.js", false, 404, "text/plain"},
        {"GET", "/./page.js", false, 404, "text/plain"},
        {"GET", "/page.js/../page.js", false, 404, "text/plain"},
        {"GET", "/vendor/xterm.js", false, 404, "text/plain"},
        {"GET", "page.js", false, 404, "text/plain"},
        {"GET", "", false, 404, "text/plain"},
        {"GET", "/xterm.js.map", false, 404, "text/plain"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + c.target);
        const Response r = handle_request({c.method, c.target, c.full});
        EXPECT_EQ(r.status, c.status);
        EXPECT_TRUE(r.content_type.starts_with(c.type)) << r.content_type;
        // This includes the HEAD row, so a body is expected from the router for HEAD as well as
        // for GET.
        if (c.status == 200) {
            EXPECT_FALSE(r.body.empty());
        }
        if (c.status == 503) {
            EXPECT_NE(r.body.find("full, try later"), std::string::npos);
        }
        // HTTP requires a 405 answer to name the allowed methods, so the flag must be set for that
        // status and for no other in the table.
        EXPECT_EQ(r.allow_header, c.status == 405);
    }
}

TEST(HttpRoutes, ThePageLoadsOnlyBuiltInAssets) {
    const Response page = handle_request({"GET", "/", false});
    for (const char* asset : {"xterm.js", "addon-fit.js", "xterm.css", "page.js", "page.css"}) {
        // The quotes around the name make sure the page refers to the asset by its bare relative
        // name, not as the tail of a longer path.
        EXPECT_NE(page.body.find(std::string("\"") + asset + "\""), std::string::npos) << asset;
        EXPECT_EQ(handle_request({"GET", std::string("/") + asset, false}).status, 200u) << asset;
    }
}

// The strings must stand next to each other in this order, so an option is matched together with
// its own arguments.
bool has_sequence(const std::vector<std::string>& v, std::vector<std::string> seq) {
    return std::search(v.begin(), v.end(), seq.begin(), seq.end()) != v.end();
}

SandboxSetup sample_setup() {
    SandboxSetup s;
    s.zinevue = "/opt/zine/bin/zinevue";
    s.program_dir = "/opt/zine/bin";
    // The descriptor numbers are only examples and nothing is opened, since reader_plan just
    // describes the launch. They differ from 3 and 4 so that the renumbering can be seen.
    s.program_dir_fd = 11;
    s.magazine = "/srv/magazine";
    s.magazine_fd = 10;
    s.readers = 8;
    return s;
}

// Gives -1 when the plan sets no such limit, which a test can tell from a limit of 0.
long limit_of(const SpawnPlan& p, int resource) {
    for (const auto& l : p.limits) {
        if (l.resource == resource) return static_cast<long>(l.value);
    }
    return -1;
}

TEST(Sandbox, ReadersRunConfinedInTheMagazine) {
    SandboxSetup s = sample_setup();
    s.first_reader_uid = 2000000000;
    // The 3 is the reader's number, which is added to the first user ID: 2000000000 + 3 =
    // 2000000003.
    const SpawnPlan p = reader_plan(s, 3, ReaderTerminal{"xterm-256color", true, 80, 25});
    const auto& a = p.argv;
    ASSERT_FALSE(a.empty());
    EXPECT_EQ(a.front(), "bwrap");
    EXPECT_EQ(a.back(), "/run/zinecast/bin/zinevue");
    EXPECT_TRUE(has_sequence(a, {"--unshare-all"}));  // network, PID, IPC, UTS, user
    EXPECT_FALSE(has_sequence(a, {"--share-net"}));
    EXPECT_TRUE(has_sequence(a, {"--die-with-parent"}));
    // Descriptors are passed in the order of pass_fds and numbered from 3 in the child: the
    // magazine's 10 becomes 3 and the program folder's 11 becomes 4. Changing that order would
    // mount the wrong folder.
    EXPECT_TRUE(has_sequence(a, {"--ro-bind-fd", "3", "/magazine"}));
    EXPECT_TRUE(has_sequence(a, {"--ro-bind-fd", "4", "/run/zinecast/bin"}));
    EXPECT_TRUE(has_sequence(a, {"--tmpfs", "/tmp"}));
    EXPECT_TRUE(has_sequence(a, {"--chdir", "/magazine"}));
    // Nothing of the host is writable, and the host's root is not there at all.
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_NE(a[i], "--bind") << i;
        EXPECT_NE(a[i], "--bind-fd") << i;
        if (a[i] == "--ro-bind") {
            // Looking at the next element stays in range because the last argument is the program
            // path, not an option.
            EXPECT_NE(a[i + 1], "/") << i;
        }
    }
    EXPECT_EQ(p.pass_fds, (std::vector<int>{10, 11}));
    ASSERT_TRUE(p.uid);
    EXPECT_EQ(*p.uid, 2000000003u);
    // The kernel counts processes per user, so with a user of its own a reader needs room only for
    // its own 32.
    EXPECT_EQ(limit_of(p, RLIMIT_NPROC), 32);
    const long memory = static_cast<long>(SandboxLimits{}.memory_bytes);
    // A memory size of 0 means the plan carries no such limit, which limit_of reports as -1.
    EXPECT_EQ(limit_of(p, RLIMIT_AS), memory == 0 ? -1 : memory);
    EXPECT_EQ(limit_of(p, RLIMIT_CPU), 600);
    EXPECT_EQ(p.columns, 80);
    EXPECT_EQ(p.rows, 25);
    EXPECT_TRUE(has_sequence(p.env, {"TERM=xterm-256color"}));
    EXPECT_TRUE(has_sequence(p.env, {"COLORTERM=truecolor"}));
}

TEST(Sandbox, WithoutAUserPerReaderTheProcessLimitCoversAllReaders) {
    const SpawnPlan p = reader_plan(sample_setup(), 0, ReaderTerminal{});
    EXPECT_FALSE(p.uid);
    // All eight readers of the sample share one user and so one process count: 32 * 8 + 64 = 320.
    // A limit of 32 would let a few readers use up the processes of all the others.
    EXPECT_EQ(limit_of(p, RLIMIT_NPROC), 32 * 8 + 64);
}

TEST(Sandbox, ProgramsUnderUsrNeedNoExtraFolder) {
    SandboxSetup s = sample_setup();
    s.zinevue = "/usr/bin/zinevue";
    s.program_dir = "/usr/bin";
    const SpawnPlan p = reader_plan(s, 0, ReaderTerminal{});
    EXPECT_EQ(p.argv.back(), "/usr/bin/zinevue");
    EXPECT_FALSE(has_sequence(p.argv, {"--ro-bind-fd", "4", "/run/zinecast/bin"}));
    // The program folder is not mounted separately here, so its descriptor must not be handed to
    // the child either.
    EXPECT_EQ(p.pass_fds, (std::vector<int>{10}));
}

TEST(Sandbox, OffRunsZinevueInTheMagazine) {
    SandboxSetup s = sample_setup();
    s.enabled = false;
    const SpawnPlan p = reader_plan(s, 0, ReaderTerminal{"vt220", false, 132, 43});
    EXPECT_EQ(p.argv, (std::vector<std::string>{"/opt/zine/bin/zinevue"}));
    // Without bwrap there is no --chdir argument, so the plan itself has to name the working
    // directory.
    EXPECT_EQ(p.directory, "/srv/magazine");
    EXPECT_EQ(p.columns, 132);
    EXPECT_TRUE(has_sequence(p.env, {"TERM=vt220"}));
    EXPECT_FALSE(has_sequence(p.env, {"COLORTERM=truecolor"}));
}

TEST(Sandbox, TerminalNamesFromClientsArePlainNames) {
    // A name made of letters, digits, dots, dashes and plus signs is kept; an empty one, or one
    // with a space, slash, newline or zero byte, becomes "xterm" as a whole instead of being
    // trimmed. The explicit length 3 keeps the zero byte in the test string.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"xterm-256color", "xterm-256color"},
        {"screen.xterm", "screen.xterm"},
        {"rxvt-unicode+x", "rxvt-unicode+x"},
        {"", "xterm"},
        {"xterm; rm -rf /", "xterm"},
        {"../../etc/x", "xterm"},
        {"a\nb", "xterm"},
        {std::string_view("x\0y", 3), "xterm"},
        {std::string(65, 'a'), "xterm"},
    };
    for (const auto& [given, used] : cases) EXPECT_EQ(safe_term(given), used) << given;
}

TEST(Gate, AdmitsReadersUpToTheLimitAndReusesSlots) {
    Limits limits;
    limits.readers = 2;
    limits.pending_connections = 3;
    Gate gate(limits);
    // The result is the slot number, starting at 0, and an empty result means refused.
    EXPECT_EQ(gate.admit_reader("a"), 0);
    EXPECT_EQ(gate.admit_reader("b"), 1);
    EXPECT_TRUE(gate.full());
    EXPECT_FALSE(gate.admit_reader("c"));
    gate.release_reader(0);
    EXPECT_FALSE(gate.full());
    // The freed slot 0 is given out again, so slot numbers stay below the reader limit.
    EXPECT_EQ(gate.admit_reader("d"), 0);
    gate.release_reader(7);  // not a slot: nothing happens
    gate.release_reader(1);
    gate.release_reader(1);  // twice: counted once
    // Only "d" in slot 0 is left. If the bad or the repeated release were counted, the number
    // would fall too low and the gate would admit too many readers.
    EXPECT_EQ(gate.readers(), 1);

    // Pending connections have a count of their own: three get in although a reader is still
    // admitted, the fourth is refused, and one release makes room for one more.
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(gate.admit_connection("x"));
    EXPECT_FALSE(gate.admit_connection("x"));
    gate.release_connection();
    EXPECT_TRUE(gate.admit_connection("x"));
}

}  // namespace
}  // namespace zinecast
