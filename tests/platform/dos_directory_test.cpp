// Files by DOS name on a real directory: find-first with wildcards, masks and path prefixes, the
// system's own programs, case-insensitive open and create, and writes that never lose the old file.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <set>

#include "pc/dos.h"
#include "pc/scripted_pc.h"

namespace {

namespace fs = std::filesystem;
using Names = std::set<std::string>;

std::vector<std::uint8_t> bytes_of(std::string_view s) { return {s.begin(), s.end()}; }

Names names_in(const fs::path& dir) {
    Names names;
    for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
    return names;
}

void make_executable(const pc::ScratchDirectory& dir, const std::string& name) {
    dir.write(name, "#!/bin/sh\nexit 0\n");
    fs::permissions(dir.path() / name, fs::perms::owner_all | fs::perms::group_read);
}

// A directory with files in both cases, long names, a dot-file, a subdirectory and a pipe.
struct Magazine {
    pc::ScratchDirectory dir;
    // Declared after dir because members are initialised in declaration order and this one reads
    // dir.path(). The same directory serves as the magazine and as the place for installed
    // programs.
    pc::DosDirectory files{dir.path(), dir.path()};
    Magazine() {
        for (const char* name : {"CFG.MEU", "cfg.mnn", "readme", "notes.tar.gz", "Xray.txt", "x",
                                 "run.bat", ".hidden"})
            dir.write(name, "data");
        fs::create_directory(dir.path() / "sub");
        dir.write("sub/Inner.dat", "inner");
        ::mkfifo((dir.path() / "pipe.p").c_str(), 0644);
    }
    // Keeps the names alone. The set drops the order, which is why the order is checked separately
    // through find_first.
    Names found(std::string_view pattern, std::uint16_t mask) const {
        Names names;
        for (const auto& e : files.find_all(pattern, mask)) names.insert(e.name);
        return names;
    }
};

TEST(DosFindFirst, WildcardsMasksAndPrefixes) {
    const Magazine m;
    const Names all_files = {"CFG.MEU", "Xray.txt", "cfg.mnn", "notes.tar.gz",
                             "readme",  "run.bat",  "x"};
    Names with_dirs = all_files;
    with_dirs.insert("sub");
    Names with_system = with_dirs;
    with_system.insert("pipe.p");
    struct Case {
        const char* pattern;
        std::uint16_t mask;
        Names expected;
    };
    // Names come back as spelled on disk whatever the case of the pattern, and without the path
    // prefix: "sub\\*.*" gives "Inner.dat". The last dot starts the extension, so "*.GZ" finds
    // notes.tar.gz and "*.TAR" finds nothing. Mask 0 still lists plain files; sub needs the
    // directory bit even when named outright.
    const Case cases[] = {
        {"*.*", 0, all_files},
        {"*.*", pc::dos_attr_directory, with_dirs},
        {"*.*", pc::dos_attr_hidden, all_files},  // dot-files stay hidden on this host
        {"*.*", 0x16, with_system},
        {"*", 0, {"readme", "x"}},  // no dot: names without an extension only
        {"X*.*", 0, {"Xray.txt", "x"}},
        {"cfg.*", 0, {"CFG.MEU", "cfg.mnn"}},
        {"CFG.MN?", 0, {"cfg.mnn"}},
        {"CFG.ME", 0, {}},
        {"?.*", 0, {"x"}},
        {"READ?????", 0, {"readme"}},  // "?" also matches nothing past the end
        {"run.*.*", 0, {"run.bat"}},   // a command's first four characters and "*.*"
        {"NOTES.TAR.GZ", 0, {"notes.tar.gz"}},
        {"notes*.gz", 0, {"notes.tar.gz"}},
        {"*.GZ", 0, {"notes.tar.gz"}},
        {"*.TAR", 0, {}},
        {"SUB", 0, {}},
        {"SUB", pc::dos_attr_directory, {"sub"}},
        {".hidden", 0x16, {}},
        {"sub\\*.*", 0, {"Inner.dat"}},
        {"SUB/INNER.DAT", 0, {"Inner.dat"}},
        {"./Sub\\i*.*", 0, {"Inner.dat"}},
        {"C:SUB\\I*.*", 0, {"Inner.dat"}},
        {"sub\\..\\cfg.mnn", 0, {"cfg.mnn"}},
        {"missing\\*.*", 0x10, {}},
        {"sub\\", 0x10, {}},
        {"", 0x10, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(m.found(c.pattern, c.mask), c.expected)
            << "pattern \"" << c.pattern << "\" mask " << c.mask;
        // find-first gives the first match in name order.
        const auto first = m.files.find_first(c.pattern, c.mask);
        // The set sorts by byte value, so capitals come before small letters: for "X*.*" the first
        // name is "Xray.txt", ahead of "x". begin() may be dereferenced only when something is
        // expected.
        const std::optional<std::string> expected_first =
            c.expected.empty() ? std::nullopt : std::optional(*c.expected.begin());
        EXPECT_EQ(first ? std::optional(first->name) : std::nullopt, expected_first) << c.pattern;
    }
}

TEST(DosFindFirst, ReportsAttributesAndSizes) {
    const Magazine m;
    const auto file = m.files.find_first("CFG.MEU", 0);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->size, 4u);
    EXPECT_EQ(file->attributes, pc::dos_attr_archive);
    const auto dir = m.files.find_first("sub", pc::dos_attr_directory);
    ASSERT_TRUE(dir);
    EXPECT_EQ(dir->attributes, pc::dos_attr_directory);
    // This leaves mode 0400. With write permission gone, the read-only bit is expected beside the
    // archive bit.
    fs::permissions(m.dir.path() / "readme", fs::perms::owner_read);
    const auto read_only = m.files.find_first("README", 0);
    ASSERT_TRUE(read_only);
    EXPECT_EQ(read_only->attributes, pc::dos_attr_archive | pc::dos_attr_read_only);
}

TEST(DosFindFirst, AbsolutePathPrefix) {
    const Magazine m;
    const pc::ScratchDirectory elsewhere;
    elsewhere.write("far.txt", "x");
    const pc::DosDirectory files(elsewhere.path(), elsewhere.path());
    // The finder's own directory holds just far.txt, so a hit must come from the absolute prefix.
    // That prefix mixes the host's slashes with backslashes, and SUB still has to match sub.
    const auto found = files.find_first(m.dir.path().string() + "\\SUB\\*.DAT", 0);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->name, "Inner.dat");
    EXPECT_FALSE(m.files.find_first("far.txt", 0x10));
}

TEST(DosFindFirst, OwnProgramsResolveToTheInstalledOnes) {
    const pc::ScratchDirectory magazine, programs;
    make_executable(programs, "tintpad");
    make_executable(programs, "zineread");
    programs.write("zinevue", "not executable");
    const pc::DosDirectory files(magazine.path(), programs.path());

    struct Case {
        const char* pattern;
        std::optional<std::string> name;
    };
    // An installed program answers in capitals, and the pattern decides the form: with a dot, as
    // in "TINT*.*", the name is "TINTPAD.EXE"; without one, as in "Tint*", it is "TINTPAD". A
    // directory prefix or the extension COM rules it out, and so does a missing execute
    // permission, which is why "ZINE*.*" passes over zinevue.
    const Case cases[] = {
        {"TINTPAD.EXE", "TINTPAD.EXE"},
        {"tintpad.exe", "TINTPAD.EXE"},
        {"TINT*.*", "TINTPAD.EXE"},
        {"TINTPAD", "TINTPAD"},
        {"Tint*", "TINTPAD"},
        {"ZINEVUE.EXE", {}},
        {"ZINEKIT.EXE", {}},
        {"ZINE*.*", "ZINEREAD.EXE"},  // a magazine line "ZINEREAD ARTICLE.TXT" passes the test
        {"zineread", "ZINEREAD"},
        {"sub\\TINTPAD.EXE", {}},
        {"TINTPAD.COM", {}},
    };
    for (const Case& c : cases) {
        const auto found = files.find_first(c.pattern, pc::dos_attr_directory);
        EXPECT_EQ(found ? std::optional(found->name) : std::nullopt, c.name) << c.pattern;
    }
    EXPECT_EQ(files.own_program("TintPad.Exe"), programs.path() / "tintpad");
    EXPECT_EQ(files.own_program("ZINEREAD"), programs.path() / "zineread");
    EXPECT_FALSE(files.own_program("zinevue"));
    // Nor are installed programs among the magazine's own files.
    EXPECT_TRUE(files.find_all("*.*", 0x16).empty());

    // A file of the magazine's own comes first.
    magazine.write("TintPad.exe", "mine");
    const auto found = files.find_first("TINTPAD.EXE", 0x10);
    ASSERT_TRUE(found);
    // The spelling tells which one was chosen: the installed program would have answered as
    // "TINTPAD.EXE".
    EXPECT_EQ(found->name, "TintPad.exe");
}

TEST(DosNames, OpenFindsAnyCase) {
    const Magazine m;
    EXPECT_EQ(m.files.read("cfg.meu"), bytes_of("data"));
    EXPECT_EQ(m.files.read("CFG.MNN"), bytes_of("data"));
    EXPECT_EQ(m.files.read("SUB\\INNER.DAT"), bytes_of("inner"));
    EXPECT_EQ(m.files.resolve_existing("Sub/inner.DAT"), m.dir.path() / "sub" / "Inner.dat");
    EXPECT_FALSE(m.files.read("CFG.BAK"));
    EXPECT_FALSE(m.files.read("sub"));     // a directory is no file
    EXPECT_FALSE(m.files.read("PIPE.P"));  // nor a pipe, which must not wait for a writer
    // CFG.MEU does exist in the base directory; a missing directory in the prefix must fail rather
    // than be dropped.
    EXPECT_FALSE(m.files.read("nowhere\\CFG.MEU"));
    m.dir.write("empty", "");
    // An empty file gives an optional that holds an empty vector, which differs from the empty
    // optional of a missing file.
    EXPECT_EQ(m.files.read("EMPTY"), std::vector<std::uint8_t>{});
}

TEST(DosNames, CreateReusesAnExistingCaseVariant) {
    const Magazine m;
    // On a case-sensitive file system a plain create would leave CFG.MNN beside cfg.mnn, and the
    // name would then fit two files.
    ASSERT_TRUE(m.files.write("CFG.MNN", bytes_of("new")));
    EXPECT_EQ(m.dir.read("cfg.mnn"), bytes_of("new"));
    EXPECT_FALSE(m.dir.exists("CFG.MNN"));
    ASSERT_TRUE(m.files.write("sub\\INNER.DAT", bytes_of("new inner")));
    EXPECT_EQ(m.dir.read("sub/Inner.dat"), bytes_of("new inner"));
    // A new name is created as given.
    ASSERT_TRUE(m.files.write("BACKG.MNN", bytes_of("picture")));
    EXPECT_EQ(m.dir.read("BACKG.MNN"), bytes_of("picture"));
}

TEST(DosNames, WriteKeepsPermissionsAndLeavesNoTemporaryFile) {
    const pc::ScratchDirectory dir;
    const pc::DosDirectory files(dir.path(), dir.path());
    const Names before = {"old.dat"};
    dir.write("old.dat", "old");
    ::chmod((dir.path() / "old.dat").c_str(), 0640);
    ASSERT_TRUE(files.write("OLD.DAT", bytes_of("replaced")));
    struct stat st {};
    ASSERT_EQ(::stat((dir.path() / "old.dat").c_str(), &st), 0);
    // The mask strips the file type bits from st_mode. Mode 0640 was set beforehand because it
    // differs from the 0644 a new file gets under a umask of 022, so a replacement that lost the
    // old mode shows.
    EXPECT_EQ(st.st_mode & 07777, 0640u);

    // umask can be read only by setting it, so a value is set and the old one put back at once.
    const mode_t mask = ::umask(022);
    ::umask(mask);
    ASSERT_TRUE(files.write("NEW.DAT", bytes_of("fresh")));
    ASSERT_EQ(::stat((dir.path() / "NEW.DAT").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u & ~mask);
    EXPECT_EQ(names_in(dir.path()), (Names{"NEW.DAT", "old.dat"}));
}

TEST(DosNames, WriteFailsWhenADirectoryIsInTheWay) {
    const pc::ScratchDirectory dir;
    const pc::DosDirectory files(dir.path(), dir.path());
    fs::create_directory(dir.path() / "cfg.mnn");
    dir.write("cfg.mnn/inside", "kept");
    EXPECT_FALSE(files.write("CFG.MNN", bytes_of("new")));
    EXPECT_EQ(dir.read("cfg.mnn/inside"), bytes_of("kept"));
    EXPECT_FALSE(files.write("nowhere\\CFG.MNN", bytes_of("new")));
    EXPECT_EQ(names_in(dir.path()), Names{"cfg.mnn"});
}

// A write that runs out of room (here the file size limit, which binds root too) fails and
// leaves the old file as it was, with no temporary file beside it.
TEST(DosNames, FailedWriteKeepsTheOldFile) {
    const pc::ScratchDirectory dir;
    const pc::DosDirectory files(dir.path(), dir.path());
    dir.write("cfg.mnn", "old contents");
    // Resource limits belong to the process, and a lowered hard limit cannot be raised again
    // without privilege, so the write runs in a child and the parent checks the result.
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // By default SIGXFSZ kills the process. Ignored, it makes the write call fail with EFBIG,
        // which files.write can then report.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{16, 16};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        // 4096 bytes go far past the 16-byte limit. The child leaves through _exit, which runs no
        // destructors, so its copy of dir does not act on the directory the parent still checks.
        const std::vector<std::uint8_t> big(4096, 'n');
        ::_exit(files.write("CFG.MNN", big) ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // The exit status has a meaning only after a normal exit; the child returns 1 if the write
    // claimed success and 0 if it failed.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the failed write was reported as success";
    EXPECT_EQ(dir.read("cfg.mnn"), bytes_of("old contents"));
    EXPECT_EQ(names_in(dir.path()), Names{"cfg.mnn"});
}

TEST(DosNames, WriteThroughASymbolicLinkReplacesItsTarget) {
    const pc::ScratchDirectory dir;
    const pc::DosDirectory files(dir.path(), dir.path());
    dir.write("real.meu", "old");
    fs::create_symlink("real.meu", dir.path() / "cfg.meu");
    ASSERT_TRUE(files.write("CFG.MEU", bytes_of("new")));
    // Renaming a new file over cfg.meu would turn the link into a plain file and leave real.meu
    // with the old contents.
    EXPECT_TRUE(fs::is_symlink(dir.path() / "cfg.meu"));
    EXPECT_EQ(dir.read("real.meu"), bytes_of("new"));
}

}  // namespace
