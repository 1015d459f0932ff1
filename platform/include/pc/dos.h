// DOS files by name and the command interpreter, on a POSIX host.
//
// DOS names are case-insensitive: opening CFG.MEU finds cfg.meu, and creating a name that exists in
// another case reuses that file. Find-first matches DOS wildcards case-insensitively. The system's
// own program names (ZINEKIT, ZINEVUE, TINTPAD, with or without .EXE) stand for the installed
// programs beside the running one, for find-first and for command lines alike.
#pragma once

#include <cstdint>
#include <filesystem>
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
// "X*.*" matching names with or without an extension.
bool dos_wildcard_match(std::string_view pattern, std::string_view name);

class DosDirectory {
public:
    // `directory` is the current directory; `programs_directory` holds the installed programs.
    DosDirectory(std::filesystem::path directory, std::filesystem::path programs_directory);

    const std::filesystem::path& directory() const { return directory_; }
    const std::filesystem::path& programs_directory() const { return programs_directory_; }

    // The first entry matching the pattern (which may carry a path prefix with / or \). Normal
    // files always match; directories only when the mask has 0x10; hidden dot-files never.
    std::optional<DirEntry> find_first(std::string_view pattern, std::uint16_t attributes) const;

    // The host path of an existing file of that DOS name, any case.
    std::optional<std::filesystem::path> resolve_existing(std::string_view dos_name) const;
    // Where a file of that name is created: an existing case variant, else the name as given.
    std::filesystem::path resolve_for_create(std::string_view dos_name) const;

    std::optional<std::vector<std::uint8_t>> read(std::string_view dos_name) const;
    // Written beside the final name, flushed, renamed into place; false (old file kept) on error.
    bool write(std::string_view dos_name, std::span<const std::uint8_t> bytes) const;

    // ZINEKIT, ZINEVUE or TINTPAD in any case, with or without .EXE: the installed program, when
    // it exists in the programs directory.
    std::optional<std::filesystem::path> own_program(std::string_view word) const;

private:
    std::filesystem::path directory_;
    std::filesystem::path programs_directory_;
};

// The command interpreter. With COMSPEC set, a line runs as `COMSPEC /c line`. Otherwise the
// internal commands CLS, PAUSE, DEL and REN run here with DOS semantics, and every other line
// goes to the host shell, its first word resolved as DOS does (current directory first, any case,
// bare or with .COM/.EXE; the system's own program names; then PATH).
class CommandInterpreter {
public:
    // Console output and PAUSE's key go through these descriptors.
    CommandInterpreter(const DosDirectory& files, int input_fd, int output_fd);
    int run(std::string_view line) const;

private:
    const DosDirectory& files_;
    int input_fd_, output_fd_;
};

}  // namespace pc
