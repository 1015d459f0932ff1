#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>

#include "pc/dos.h"

namespace pc {
namespace {

bool iequal(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::toupper(x) == std::toupper(y);
           });
}

// "?" matches one character (or none at the end), "*" the rest of the part.
bool match_part(std::string_view pattern, std::string_view name) {
    std::size_t i = 0;
    for (; i < pattern.size(); ++i) {
        const char p = pattern[i];
        if (p == '*') return true;
        if (i >= name.size()) {
            if (p != '?') return false;
            continue;
        }
        if (p != '?' && std::toupper(static_cast<unsigned char>(p)) !=
                            std::toupper(static_cast<unsigned char>(name[i])))
            return false;
    }
    return i >= name.size();
}

std::pair<std::string_view, std::string_view> split_name(std::string_view name) {
    const auto dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return {name, {}};
    return {name.substr(0, dot), name.substr(dot + 1)};
}

constexpr std::string_view own_names[] = {"zinekit", "zinevue", "tintpad"};

}  // namespace

bool dos_wildcard_match(std::string_view pattern, std::string_view name) {
    auto [pbase, pext] = split_name(pattern);
    auto [nbase, next] = split_name(name);
    if (pattern.find('.') == std::string_view::npos) pext = {};
    return match_part(pbase, nbase) && match_part(pext, next);
}

DosDirectory::DosDirectory(std::filesystem::path directory, std::filesystem::path programs_directory)
    : directory_(std::move(directory)), programs_directory_(std::move(programs_directory)) {}

std::optional<DirEntry> DosDirectory::find_first(std::string_view pattern,
                                                 std::uint16_t attributes) const {
    std::string pat(pattern);
    std::replace(pat.begin(), pat.end(), '\\', '/');
    std::filesystem::path dir = directory_;
    const auto slash = pat.rfind('/');
    std::string file_pattern = pat;
    if (slash != std::string::npos) {
        const std::string prefix = pat.substr(0, slash + 1);
        dir = prefix.front() == '/' ? std::filesystem::path(prefix) : directory_ / prefix;
        file_pattern = pat.substr(slash + 1);
    }
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || name.front() == '.') continue;
        const bool is_dir = entry.is_directory(ec);
        if (is_dir && !(attributes & dos_attr_directory)) continue;
        if (!dos_wildcard_match(file_pattern, name)) continue;
        DirEntry found{name, static_cast<std::uint16_t>(is_dir ? dos_attr_directory : dos_attr_archive),
                       is_dir ? 0 : static_cast<std::uint64_t>(entry.file_size(ec))};
        return found;
    }
    if (slash == std::string::npos) {
        for (std::string_view own : own_names) {
            for (std::string_view candidate : {std::string(own), std::string(own) + ".EXE"}) {
                if (dos_wildcard_match(file_pattern, candidate)) {
                    if (auto path = own_program(own)) {
                        return DirEntry{std::string(candidate), dos_attr_archive,
                                        static_cast<std::uint64_t>(std::filesystem::file_size(*path, ec))};
                    }
                }
            }
        }
    }
    return std::nullopt;
}

std::optional<std::filesystem::path> DosDirectory::resolve_existing(std::string_view dos_name) const {
    std::string name(dos_name);
    std::replace(name.begin(), name.end(), '\\', '/');
    std::filesystem::path full = directory_ / name;
    std::error_code ec;
    if (std::filesystem::exists(full, ec)) return full;
    const auto parent = full.parent_path();
    const std::string base = full.filename().string();
    for (const auto& entry : std::filesystem::directory_iterator(parent, ec))
        if (iequal(entry.path().filename().string(), base)) return entry.path();
    return std::nullopt;
}

std::filesystem::path DosDirectory::resolve_for_create(std::string_view dos_name) const {
    if (auto existing = resolve_existing(dos_name)) return *existing;
    std::string name(dos_name);
    std::replace(name.begin(), name.end(), '\\', '/');
    return directory_ / name;
}

std::optional<std::vector<std::uint8_t>> DosDirectory::read(std::string_view dos_name) const {
    const auto path = resolve_existing(dos_name);
    if (!path) return std::nullopt;
    std::ifstream in(*path, std::ios::binary);
    if (!in) return std::nullopt;
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    if (in.bad()) return std::nullopt;
    return bytes;
}

bool DosDirectory::write(std::string_view dos_name, std::span<const std::uint8_t> bytes) const {
    const auto final_path = resolve_for_create(dos_name);
    std::string temp = final_path.string() + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) return false;
    bool ok = true;
    std::size_t done = 0;
    while (ok && done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) ok = false; else done += static_cast<std::size_t>(n);
    }
    ok = ok && ::fchmod(fd, 0644) == 0 && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (ok) ok = ::rename(temp.c_str(), final_path.c_str()) == 0;
    if (!ok) ::unlink(temp.c_str());
    return ok;
}

std::optional<std::filesystem::path> DosDirectory::own_program(std::string_view word) const {
    std::string w(word);
    std::transform(w.begin(), w.end(), w.begin(), [](unsigned char c) { return std::tolower(c); });
    if (w.size() > 4 && w.ends_with(".exe")) w.resize(w.size() - 4);
    for (std::string_view own : own_names) {
        if (w == own) {
            auto path = programs_directory_ / std::string(own);
            if (::access(path.c_str(), X_OK) == 0) return path;
        }
    }
    return std::nullopt;
}

}  // namespace pc
