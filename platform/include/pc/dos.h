// DOS files by name and the command interpreter, on a POSIX host.
//
// DOS names are case-insensitive: opening CFG.MEU finds cfg.meu, and creating a name that exists in
// another case reuses that file. Find-first matches DOS wildcards case-insensitively. The system's
// own program names (ZINEKIT, ZINEVUE, TINTPAD, ZINEREAD, with or without .EXE) stand for the
// installed programs beside the running one, for find-first and for command lines alike.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pc {

constexpr std::uint16_t dos_attr_read_only = 0x01;
constexpr std::uint16_t dos_attr_hidden = 0x02;
constexpr std::uint16_t dos_attr_system = 0x04;
constexpr std::uint16_t dos_attr_directory = 0x10;
constexpr std::uint16_t dos_attr_archive = 0x20;

struct DirEntry {
    std::string name;  // the name as it stands on the host
    std::uint16_t attributes = 0;
    std::uint64_t size = 0;
};

// DOS wildcard match, case-insensitive: "*" and "?" in the base name and in the extension,
// "X*.*" matching names with or without an extension. "*" ends its part; "?" matches one
// character or none at the end of its part; a pattern without a dot matches only names without
// an extension. A name's extension is what follows its last dot, so long host names such as
// "notes.tar.gz" match by the same rules ("NOTES.TAR.GZ", "NOTES*.GZ", "N*.*").
bool dos_wildcard_match(std::string_view pattern, std::string_view name);

// The file operations a disk can refuse, for tests that make one fail.
enum class FileOperation { write, rename, remove };

// A new file written completely and flushed under a temporary name beside its final name, not yet
// in place. The temporary name is a dot-file, so no directory search sees it.
struct StagedFile {
    std::filesystem::path temporary;
};

class DosDirectory {
public:
    // `directory` is the current directory; `programs_directory` holds the installed programs.
    DosDirectory(std::filesystem::path directory, std::filesystem::path programs_directory);

    const std::filesystem::path& directory() const { return directory_; }
    const std::filesystem::path& programs_directory() const { return programs_directory_; }

    // The first entry, in name order, matching the pattern (which may carry a drive, which is
    // ignored, and a path prefix with / or \, relative or absolute, any case). Normal files
    // always match; directories only when the mask has 0x10; other special files (devices, pipes,
    // sockets) count as system files and match only with 0x04; dot-files are hidden and never
    // match. Without a path prefix the system's own programs match too, when nothing in the
    // current directory does.
    std::optional<DirEntry> find_first(std::string_view pattern, std::uint16_t attributes) const;
    // Every entry of the named directory matching the pattern, in name order, by the same rules;
    // the system's own programs are not included.
    std::vector<DirEntry> find_all(std::string_view pattern, std::uint16_t attributes) const;

    // The host path of an existing file of that DOS name, any case.
    std::optional<std::filesystem::path> resolve_existing(std::string_view dos_name) const;
    // Where a file of that name is created: an existing case variant, else the name as given.
    std::filesystem::path resolve_for_create(std::string_view dos_name) const;

    // The file's first `limit` bytes (all of it by default); nullopt when it is missing, not a
    // regular file or cannot be read. Only what is read is held in memory, whatever the file's
    // size.
    std::optional<std::vector<std::uint8_t>> read(
        std::string_view dos_name,
        std::size_t limit = std::numeric_limits<std::size_t>::max()) const;
    // Written beside the final name, flushed, renamed into place; false (old file kept, no
    // temporary file left) on error. A replaced file keeps its permissions; a new one gets 0644
    // less the umask. A symbolic link is followed, so the file it points to is replaced.
    bool write(std::string_view dos_name, std::span<const std::uint8_t> bytes) const;
    // Where `write` puts that name: a symbolic link's target; nullopt when a directory or device
    // stands there.
    std::optional<std::filesystem::path> write_target(std::string_view dos_name) const;

    // The steps of a write, for saves that do more between them (a backup). `stage` first
    // removes what earlier runs that died mid-save left beside `final_path`, then writes the
    // bytes under a temporary name and flushes them; nullopt (nothing left behind) on error.
    // The new file takes the permissions of the file it will replace, if any.
    std::optional<StagedFile> stage(const std::filesystem::path& final_path,
                                    std::span<const std::uint8_t> bytes) const;
    // Renames the staged file to `final_path` and makes that durable. With `replace` false an
    // entry already standing there is never replaced. False on error; the staged file stays.
    bool place(const StagedFile& staged, const std::filesystem::path& final_path,
               bool replace) const;
    void discard(const StagedFile& staged) const;

    // Tests: asked before each write, rename and removal; true makes that operation fail as a full
    // or write-protected disk would.
    void set_fault_hook(std::function<bool(FileOperation)> hook) { fault_hook_ = std::move(hook); }
    bool fails(FileOperation operation) const { return fault_hook_ && fault_hook_(operation); }

    // ZINEKIT, ZINEVUE, TINTPAD or ZINEREAD in any case, with or without .EXE: the installed program, when
    // it exists in the programs directory.
    std::optional<std::filesystem::path> own_program(std::string_view word) const;

private:
    std::filesystem::path directory_;
    std::filesystem::path programs_directory_;
    std::function<bool(FileOperation)> fault_hook_;
};

// The command interpreter. With COMSPEC set, a line runs as `COMSPEC /c line`. Otherwise the
// internal commands CLS, PAUSE, DEL and REN run here with DOS semantics, and every other line
// goes to the host shell, its first word resolved as DOS does (current directory first, any case,
// bare or with .COM/.EXE; the system's own program names; then PATH). A line ends at its first CR
// or LF, as a DOS command line does.
//
// Children run in the current directory with the given descriptors as their standard input and as
// their standard output and error (a negative descriptor: the parent's own), with default signal
// handling; the parent ignores SIGINT and SIGQUIT while it waits. The result is the exit status,
// 128 + the signal number for a child killed by a signal, 127 when it could not be started.
class CommandInterpreter {
public:
    // Console output and PAUSE's key go through these descriptors; COMSPEC comes from the
    // environment.
    CommandInterpreter(const DosDirectory& files, int input_fd, int output_fd);
    // The same with COMSPEC given; empty means our own interpreter.
    CommandInterpreter(const DosDirectory& files, int input_fd, int output_fd, std::string comspec);
    int run(std::string_view line) const;

    // Job control on the terminal `tty_fd`, when this program is its foreground job: each child
    // runs in a process group of its own as the terminal's foreground job, so Ctrl-C and
    // Ctrl-Backslash reach the child and not this program. A child stopped by Ctrl-Z calls
    // `stop_program` with the terminal given back (it stops this program too, so the user's shell
    // sees one stopped job, and returns once continued); then the child gets the terminal and its
    // own terminal settings back and is continued.
    void run_as_foreground_job(int tty_fd, std::function<void()> stop_program);

private:
    int run_child(const std::vector<std::string>& argv) const;
    int run_shell_line(std::string_view line) const;
    int cls() const;
    int pause() const;
    int del(const std::vector<std::string>& args) const;
    int ren(const std::vector<std::string>& args) const;
    void say(std::string_view text) const;

    int wait_for_child(int pid, bool as_job) const;

    const DosDirectory& files_;
    int input_fd_, output_fd_;
    std::string comspec_;
    int job_tty_fd_ = -1;
    std::function<void()> stop_program_;
};

}  // namespace pc
