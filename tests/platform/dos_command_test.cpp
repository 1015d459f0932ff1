// The command interpreter on real directories: the internal commands, COMSPEC /c, and lines for
// the host shell with their first word resolved as DOS does.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <set>

#include "pc/dos.h"
#include "pc/scripted_pc.h"

namespace {

namespace fs = std::filesystem;
using Names = std::set<std::string>;

std::string drain(int fd) {
    std::string out;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
        out.append(buffer, static_cast<std::size_t>(n));
    return out;
}

struct Result {
    int status;
    std::string output;      // what went to the console, standard error included
    std::string input_left;  // what the command left unread of its input
};

// Runs one line with `input` waiting in a pipe as its keyboard and another pipe as its console.
Result run_line(const pc::DosDirectory& files, std::string_view line, std::string_view input = {},
                std::string comspec = {}) {
    int in[2], out[2];
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe");
    if (!input.empty() && ::write(in[1], input.data(), input.size()) < 0)
        throw std::runtime_error("w");
    ::close(in[1]);
    const int status = pc::CommandInterpreter(files, in[0], out[1], std::move(comspec)).run(line);
    ::close(out[1]);
    Result r{status, drain(out[0]), drain(in[0])};
    ::close(out[0]);
    ::close(in[0]);
    return r;
}

void make_script(const pc::ScratchDirectory& dir, const std::string& name,
                 const std::string& body) {
    dir.write(name, "#!/bin/sh\n" + body + "\n");
    fs::permissions(dir.path() / name, fs::perms::owner_all);
}

Names names_in(const fs::path& dir) {
    Names names;
    for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
    return names;
}

struct Magazine {
    pc::ScratchDirectory dir;
    pc::ScratchDirectory programs;
    pc::DosDirectory files{dir.path(), programs.path()};
    Result run(std::string_view line, std::string_view input = {}) const {
        return run_line(files, line, input);
    }
};

TEST(DosCommands, ClsClearsTheConsole) {
    const Magazine m;
    for (const char* line : {"CLS", "cls", "  Cls  "}) {
        const auto r = m.run(line);
        EXPECT_EQ(r.status, 0) << line;
        EXPECT_EQ(r.output, "\x1b[H\x1b[2J") << line;
    }
}

TEST(DosCommands, PauseWaitsForExactlyOneKey) {
    const Magazine m;
    const auto r = m.run("pause", "xyz");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.output, "Press any key to continue . . .\r\n");
    EXPECT_EQ(r.input_left, "yz");
    // With no input at all it does not hang.
    EXPECT_EQ(m.run("PAUSE").output, "Press any key to continue . . .\r\n");
    // A key that sends several bytes is one key: none of it is left over as typed text.
    for (const char* key : {"\x1b[A", "\x1bOP", "\x1b[15~", "\x1b[1;5D", "\x1b[[A", "\x1bx"}) {
        EXPECT_EQ(m.run("PAUSE", std::string(key) + "yz").input_left, "yz") << "after " << key + 1;
    }
    EXPECT_EQ(m.run("PAUSE", "\x1b").input_left, "") << "a lone Esc";
}

TEST(DosCommands, DelRemovesMatchingFilesInAnyCaseButNoDirectories) {
    const Magazine m;
    for (const char* name : {"CFG.BAK", "a.bak", "b.BAK", "keep.txt", "sub/old.tmp"}) {
        fs::create_directories((m.dir.path() / name).parent_path());
        m.dir.write(name, "x");
    }
    fs::create_directory(m.dir.path() / "dir.bak");

    EXPECT_EQ(m.run("DEL cfg.bak").status, 0);
    EXPECT_FALSE(m.dir.exists("CFG.BAK"));
    EXPECT_EQ(m.run("del *.Bak").output, "");
    EXPECT_EQ(names_in(m.dir.path()), (Names{"dir.bak", "keep.txt", "sub"}));
    EXPECT_EQ(m.run("erase SUB\\OLD.*").status, 0);
    EXPECT_TRUE(fs::is_empty(m.dir.path() / "sub"));

    struct Case {
        const char* line;
        const char* output;
    };
    const Case failures[] = {
        {"DEL CFG.BAK", "File not found\r\n"},     {"DEL dir.bak", "File not found\r\n"},
        {"DEL sub", "File not found\r\n"},         {"DEL nowhere\\*.*", "File not found\r\n"},
        {"DEL", "Required parameter missing\r\n"},
    };
    for (const Case& c : failures) {
        const auto r = m.run(c.line);
        EXPECT_EQ(r.output, c.output) << c.line;
        EXPECT_NE(r.status, 0) << c.line;
    }
    EXPECT_EQ(names_in(m.dir.path()), (Names{"dir.bak", "keep.txt", "sub"}));
}

TEST(DosCommands, DelLeavesReadOnlyFiles) {
    const Magazine m;
    m.dir.write("locked.bak", "x");
    fs::permissions(m.dir.path() / "locked.bak", fs::perms::owner_read);
    const auto r = m.run("DEL LOCKED.BAK");
    EXPECT_EQ(r.output, "Access denied - locked.bak\r\n");
    EXPECT_TRUE(m.dir.exists("locked.bak"));
}

TEST(DosCommands, RenRenamesAndRefusesDuplicates) {
    const Magazine m;
    m.dir.write("backg.mnn", "picture");
    m.dir.write("cfg.mnn", "document");
    m.dir.write("Cfg.Bak", "backup");

    auto r = m.run("REN BACKG.MNN BACKG.BAK");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.output, "");
    const std::string picture = "picture";
    EXPECT_EQ(m.dir.read("BACKG.BAK"), std::vector<std::uint8_t>(picture.begin(), picture.end()));
    EXPECT_EQ(names_in(m.dir.path()), (Names{"BACKG.BAK", "Cfg.Bak", "cfg.mnn"}));

    // The target exists in another case, or the source does not exist: nothing changes.
    for (const char* line : {"REN CFG.MNN CFG.BAK", "ren nothing.mnn other.mnn"}) {
        r = m.run(line);
        EXPECT_EQ(r.output, "Duplicate file name or file not found\r\n") << line;
        EXPECT_NE(r.status, 0) << line;
    }
    EXPECT_EQ(names_in(m.dir.path()), (Names{"BACKG.BAK", "Cfg.Bak", "cfg.mnn"}));
    EXPECT_EQ(m.dir.read("Cfg.Bak"), std::vector<std::uint8_t>({'b', 'a', 'c', 'k', 'u', 'p'}));

    // Another spelling of the same file is no duplicate.
    EXPECT_EQ(m.run("ren cfg.mnn CFG.MNN").status, 0);
    EXPECT_EQ(names_in(m.dir.path()), (Names{"BACKG.BAK", "CFG.MNN", "Cfg.Bak"}));

    EXPECT_EQ(m.run("REN CFG.MNN").output, "Required parameter missing\r\n");
    EXPECT_EQ(m.run("REN CFG.MNN sub\\CFG.X").output, "Invalid parameter - sub\\CFG.X\r\n");
}

TEST(DosCommands, RenWithWildcards) {
    const Magazine m;
    for (const char* name : {"a.txt", "bb.TXT", "c.doc", "page1.txt"}) m.dir.write(name, name);
    EXPECT_EQ(m.run("REN *.TXT *.OLD").status, 0);
    EXPECT_EQ(m.run("REN page1.* ?AGE2.*").status, 0);
    EXPECT_EQ(names_in(m.dir.path()), (Names{"a.OLD", "bb.OLD", "c.doc", "pAGE2.OLD"}));
}

TEST(DosCommands, ComspecRunsTheLineWithSlashC) {
    const Magazine m;
    make_script(m.dir, "shell", "printf '%s|' \"$0\" \"$@\" > args.out\nexit 3");
    m.dir.write("X.BAK", "x");
    const std::string comspec = (m.dir.path() / "shell").string();
    const auto r = run_line(m.files, "DEL X.BAK\r\nDEL *.*", {}, comspec);
    EXPECT_EQ(r.status, 3);
    // It ran in the current directory and got the line whole; DEL was its business, not ours.
    const auto args = m.dir.read("args.out");
    ASSERT_TRUE(args);
    EXPECT_EQ(std::string(args->begin(), args->end()), comspec + "|/c|DEL X.BAK|");
    EXPECT_TRUE(m.dir.exists("X.BAK"));
}

TEST(DosCommands, ComspecComesFromTheEnvironment) {
    const Magazine m;
    make_script(m.dir, "shell", "echo \"$1 $2\" > args.out");
    const char* saved = std::getenv("COMSPEC");
    const std::string saved_value = saved ? saved : "";
    ::setenv("COMSPEC", (m.dir.path() / "shell").c_str(), 1);
    EXPECT_EQ(pc::CommandInterpreter(m.files, -1, -1).run("cls"), 0);
    EXPECT_TRUE(m.dir.exists("args.out"));
    // Set but empty: our own interpreter.
    ::setenv("COMSPEC", "", 1);
    m.dir.write("gone.bak", "x");
    EXPECT_EQ(pc::CommandInterpreter(m.files, -1, -1).run("del gone.bak"), 0);
    EXPECT_FALSE(m.dir.exists("gone.bak"));
    if (saved)
        ::setenv("COMSPEC", saved_value.c_str(), 1);
    else
        ::unsetenv("COMSPEC");
}

TEST(DosCommands, FirstWordIsLookedForInTheCurrentDirectoryFirst) {
    const Magazine m;
    make_script(m.dir, "View.EXE", "echo \"view:$*\"");
    make_script(m.dir, "tool", "echo tool");
    make_script(m.dir, "it's&x", "echo odd");
    make_script(m.dir, "zinevue", "echo the magazine zinevue");
    make_script(m.programs, "tintpad", "echo \"painter:$1\"");
    make_script(m.programs, "zinevue", "echo installed zinevue");
    m.dir.write("notes", "echo not executable");
    fs::create_directory(m.dir.path() / "bin");
    make_script(m.dir, "bin/Show", "echo show");

    struct Case {
        const char* line;
        int status;
        const char* output;
    };
    const Case cases[] = {
        {"VIEW hello world", 0, "view:hello world\n"},
        {"view.exe a", 0, "view:a\n"},
        {"TOOL", 0, "tool\n"},
        {"Tool.com", 0, "tool\n"},
        {"IT'S&X", 0, "odd\n"},
        {"BIN\\SHOW", 0, "show\n"},
        {"TINTPAD BACKG.MNN", 0, "painter:BACKG.MNN\n"},
        {"tintpad.exe x", 0, "painter:x\n"},
        {"ZINEVUE", 0, "the magazine zinevue\n"},
        {"view a | tr a-z A-Z", 0, "VIEW:A\n"},  // the rest stays a shell line
        // A line ends at its first CR or LF: what follows never runs.
        {"VIEW a\necho second", 0, "view:a\n"},
        {"echo one\recho two\r\n", 0, "one\n"},
        {"\nVIEW b", 0, ""},
        {"exit 5", 5, ""},
        {"echo out; echo err >&2", 0, "out\nerr\n"},
        {"kill -TERM $$", 128 + SIGTERM, ""},
    };
    for (const Case& c : cases) {
        const auto r = m.run(c.line);
        EXPECT_EQ(r.status, c.status) << c.line;
        EXPECT_EQ(r.output, c.output) << c.line;
    }
    // Not executable, so not run from here: the shell looks for it on PATH.
    EXPECT_EQ(m.run("notes").status, 127);
}

TEST(DosCommands, ChildReadsTheGivenInputInTheCurrentDirectory) {
    const Magazine m;
    const auto r = m.run("read line; echo \"got:$line\"; pwd", "typed\nmore");
    EXPECT_EQ(r.output, "got:typed\n" + fs::canonical(m.dir.path()).string() + "\n");
}

TEST(DosCommands, ChildGetsDefaultSignalsWhileTheParentIgnoresInterrupts) {
    const Magazine m;
    struct sigaction quiet {
    }, saved_pipe{}, saved_int{};
    quiet.sa_handler = SIG_IGN;
    ::sigaction(SIGPIPE, &quiet, &saved_pipe);
    struct sigaction handler {};
    handler.sa_handler = +[](int) {};
    ::sigaction(SIGINT, &handler, &saved_int);

    // The shell reports the signals it ignores; it ignores none, nor does it see the parent's.
    // Then it interrupts its parent, which is waiting for it and must ignore that.
    const auto r = m.run("grep SigIgn /proc/$$/status; kill -INT $PPID; echo survived");
    EXPECT_EQ(r.output, "SigIgn:\t0000000000000000\nsurvived\n");

    struct sigaction now {};
    ::sigaction(SIGINT, nullptr, &now);
    EXPECT_EQ(now.sa_handler, handler.sa_handler) << "SIGINT was not restored";
    ::sigaction(SIGPIPE, &saved_pipe, nullptr);
    ::sigaction(SIGINT, &saved_int, nullptr);
}

}  // namespace
