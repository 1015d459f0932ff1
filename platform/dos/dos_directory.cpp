/*
 * Maps DOS file names onto a host directory tree and searches, reads and replaces files there. A
 * DOS path is first split into a host directory that exists and a last component, and that
 * component is then looked up in whatever case the disk holds, or matched as a wildcard pattern.
 * Saving goes through a chain: pick the target, write a complete temporary file beside it, then
 * rename it into place, or discard it if the rename fails. The two directories given at
 * construction are the base for relative names and for the bundled programs; listings are not
 * cached, so each call sees the disk as it is then.
 */
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <random>

#include "dos_names.h"
#include "pc/dos.h"

namespace pc {

namespace dos_names {

bool iequal(std::string_view a, std::string_view b) {
    // The size test must come first: std::equal is given no end for b and would read past a
    // shorter one.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               // The unsigned char parameters matter, because toupper is undefined for negative
               // values, which bytes above 0x7F become where char is signed.
               return std::toupper(x) == std::toupper(y);
           });
}

std::string upper(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// Finds the entry of `directory` that `name` means when case is ignored, and returns it as spelled
// on disk. An exact spelling wins; otherwise the smallest name in byte order does, so the answer
// does not depend on the order the host lists entries. With "Readme.txt" and "README.TXT" present,
// "readme.txt" gives "README.TXT", since 'E' sorts before 'e'.
std::optional<std::filesystem::path> case_variant(const std::filesystem::path& directory,
                                                  std::string_view name) {
    if (name.empty()) return std::nullopt;
    std::error_code ec;
    const std::filesystem::path exact = directory / std::string(name);
    if (std::filesystem::exists(exact, ec)) return exact;
    std::optional<std::filesystem::path> best;
    for (const auto& entry : std::filesystem::directory_iterator(directory, ec)) {
        const std::string entry_name = entry.path().filename().string();
        // exists() follows links, so a dangling link is passed over here just as in the exact test
        // above.
        if (!iequal(entry_name, name) || !entry.exists(ec)) continue;
        if (!best || entry_name < best->filename().string()) best = entry.path();
    }
    return best;
}

// Walks the directory components one by one through case_variant and gives nullopt as soon as one
// is missing or is no directory. The last component is not looked up: it may be a pattern, a name
// yet to be created, or empty, as in "SUB\". For "c:sub\a.txt" the drive goes, "sub" is matched in
// any case below `current`, and the name is "a.txt".
std::optional<Place> place_of(const std::filesystem::path& current, std::string_view dos_name) {
    std::string name(dos_name);
    std::replace(name.begin(), name.end(), '\\', '/');
    Place place;
    // A drive letter names no place of its own on the host: the current drive is all there is.
    if (name.size() >= 2 && std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':') {
        name.erase(0, 2);
        // Set even when no slash follows, so that "C:ZINEKIT" counts as a stated place and callers
        // do not fall back to the bundled programs.
        place.has_directory_part = true;
    }
    const auto slash = name.rfind('/');
    if (slash == std::string::npos) {
        place.directory = current;
        place.name = name;
        return place;
    }
    place.has_directory_part = true;
    place.name = name.substr(slash + 1);
    // A leading slash starts at the host's root, not at `current`. For "/A.TXT" the slash is at 0,
    // so `rest` is empty and the directory stays "/".
    std::filesystem::path dir = name.front() == '/' ? std::filesystem::path("/") : current;
    std::string_view rest = std::string_view(name).substr(0, slash);
    std::error_code ec;
    while (!rest.empty()) {
        const auto next = rest.find('/');
        const std::string_view part = rest.substr(0, next);
        rest = next == std::string_view::npos ? std::string_view{} : rest.substr(next + 1);
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            // Appended rather than cancelled against the part before it, so the host resolves it;
            // after a symbolic link it leads to the parent of the link's target.
            dir /= "..";
            continue;
        }
        const auto found = case_variant(dir, part);
        if (!found || !std::filesystem::is_directory(*found, ec)) return std::nullopt;
        dir = *found;
    }
    place.directory = dir;
    return place;
}

// Renames only if `to` is free, with the check and the rename as one step in the kernel, so that a
// file appearing in between is not overwritten.
bool rename_without_replacing(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    // EINVAL is what a file system without RENAME_NOREPLACE reports. A hard link is the
    // substitute, as link() also refuses an existing name; for a moment the file then has both
    // names. Other errors, such as EEXIST, are final.
    if (errno != EINVAL || ::link(from.c_str(), to.c_str()) != 0) return false;
    ::unlink(from.c_str());
    return true;
}

}  // namespace dos_names

namespace {

using dos_names::iequal;

// "?" matches one character (or none once the name has ended), "*" the rest of the part.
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

// A host name's base and extension: the extension follows the last dot; a leading dot starts no
// extension.
std::pair<std::string_view, std::string_view> split_name(std::string_view name) {
    const auto dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return {name, {}};
    // "README." yields an empty extension, the same as "README", so matching treats the two alike.
    return {name.substr(0, dot), name.substr(dot + 1)};
}

// Must be lower case: own_program compares them with a lowercased word, and find_first derives the
// DOS spelling by uppercasing them.
constexpr std::string_view own_names[] = {"zinekit", "zinevue", "tintpad", "zineread"};

// The DOS attributes of an entry as the host shows it; nullopt for an entry that is not there
// (a dangling link).
std::optional<std::uint16_t> attributes_of(const std::filesystem::directory_entry& entry) {
    std::error_code ec;
    const auto status = entry.status(ec);
    if (ec) return std::nullopt;
    switch (status.type()) {
        case std::filesystem::file_type::directory:
            return dos_attr_directory;
        case std::filesystem::file_type::regular: {
            // Only the owner's write bit decides, whoever runs the program, so a file can show as
            // writable here and still refuse a write.
            const bool writable = (status.permissions() & std::filesystem::perms::owner_write) !=
                                  std::filesystem::perms::none;
            return static_cast<std::uint16_t>(dos_attr_archive |
                                              (writable ? 0 : dos_attr_read_only));
        }
        case std::filesystem::file_type::not_found:
        case std::filesystem::file_type::none:
            return std::nullopt;
        default:
            // Pipes, sockets and devices become system entries, which keeps them out of searches
            // that do not ask for that attribute.
            return dos_attr_system;
    }
}

// Only the directory and system bits restrict a search. A mask of 0 therefore admits regular
// files, read-only ones included, and callers that care must test that bit themselves.
bool mask_admits(std::uint16_t entry_attributes, std::uint16_t mask) {
    if ((entry_attributes & dos_attr_directory) && !(mask & dos_attr_directory)) return false;
    if ((entry_attributes & dos_attr_system) && !(mask & dos_attr_system)) return false;
    return true;
}

}  // namespace

bool dos_wildcard_match(std::string_view pattern, std::string_view name) {
    if (pattern.empty() || name.empty()) return false;
    const auto [nbase, next] = split_name(name);
    const auto first_dot = pattern.find('.');
    // Without a dot the pattern asks for names with no extension: "*" matches "README" but not
    // "A.TXT", while "*.*" matches both.
    if (first_dot == std::string_view::npos) return match_part(pattern, nbase) && next.empty();
    // As DOS reads a pattern: the base up to the first dot, the extension up to the next one
    // ("A.BA*.*" is base "A", extension "BA*").
    const std::string_view dos_ext = pattern.substr(first_dot + 1);
    if (match_part(pattern.substr(0, first_dot), nbase) &&
        match_part(dos_ext.substr(0, dos_ext.find('.')), next))
        return true;
    // As a long name: the extension after the last dot ("NOTES.TAR.GZ").
    const auto last_dot = pattern.rfind('.');
    // "NOTES.TAR.GZ" fails the first reading, where "NOTES" is held against the base "NOTES.TAR",
    // and succeeds here. With a single dot both readings are the same, so the second is skipped.
    return last_dot != first_dot && match_part(pattern.substr(0, last_dot), nbase) &&
           match_part(pattern.substr(last_dot + 1), next);
}

DosDirectory::DosDirectory(std::filesystem::path directory,
                           std::filesystem::path programs_directory)
    : directory_(std::move(directory)), programs_directory_(std::move(programs_directory)) {}

// Returns a finished list, so a caller may delete or rename files while going through it. The
// entries hold bare names; the caller has to join them to the directory place_of gives for the
// same pattern. A directory that is missing or cannot be opened gives an empty list.
std::vector<DirEntry> DosDirectory::find_all(std::string_view pattern,
                                             std::uint16_t attributes) const {
    std::vector<DirEntry> found;
    const auto place = dos_names::place_of(directory_, pattern);
    if (!place || place->name.empty()) return found;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(place->directory, ec)) {
        const std::string name = entry.path().filename().string();
        // This also keeps the temporary files made by stage() out of listings, as their names
        // begin with a dot.
        if (name.empty() || name.front() == '.') continue;  // hidden on this host
        if (!dos_wildcard_match(place->name, name)) continue;
        const auto attr = attributes_of(entry);
        if (!attr || !mask_admits(*attr, attributes)) continue;
        std::uint64_t size = 0;
        if (!(*attr & dos_attr_directory)) {
            const auto s = entry.file_size(ec);
            size = ec ? 0 : static_cast<std::uint64_t>(s);
        }
        found.push_back(DirEntry{name, *attr, size});
    }
    // Directory order is arbitrary on the host; byte order makes results repeatable and fixes
    // which entry find_first returns.
    std::sort(found.begin(), found.end(),
              [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
    return found;
}

// When nothing on disk matches and the pattern names no directory, the bundled programs are
// offered as if they lay there. They carry the archive attribute whatever mask was asked for.
// "ZINEKIT.*" reports "ZINEKIT.EXE", since the spelling with an extension is tried first, though
// the size comes from the host file without one.
std::optional<DirEntry> DosDirectory::find_first(std::string_view pattern,
                                                 std::uint16_t attributes) const {
    const auto all = find_all(pattern, attributes);
    if (!all.empty()) return all.front();
    const auto place = dos_names::place_of(directory_, pattern);
    if (!place || place->has_directory_part) return std::nullopt;
    for (std::string_view own : own_names) {
        const std::string dos_name = dos_names::upper(own);
        for (const std::string& candidate : {dos_name + ".EXE", dos_name}) {
            if (!dos_wildcard_match(place->name, candidate)) continue;
            if (const auto path = own_program(own)) {
                std::error_code ec;
                const auto size = std::filesystem::file_size(*path, ec);
                return DirEntry{candidate, dos_attr_archive,
                                ec ? 0 : static_cast<std::uint64_t>(size)};
            }
        }
    }
    return std::nullopt;
}

std::optional<std::filesystem::path> DosDirectory::resolve_existing(
    std::string_view dos_name) const {
    const auto place = dos_names::place_of(directory_, dos_name);
    if (!place) return std::nullopt;
    return dos_names::case_variant(place->directory, place->name);
}

// An existing file keeps its spelling, so saving "a.txt" over "A.TXT" makes no second file. If a
// directory on the way is missing, a path is returned all the same; nothing here creates that
// directory.
std::filesystem::path DosDirectory::resolve_for_create(std::string_view dos_name) const {
    if (auto existing = resolve_existing(dos_name)) return *existing;
    if (const auto place = dos_names::place_of(directory_, dos_name))
        return place->directory / place->name;
    std::string name(dos_name);
    std::replace(name.begin(), name.end(), '\\', '/');
    return directory_ / name;
}

// Gives at most `limit` bytes, so a result of exactly that length may be the start of a longer
// file. An empty file gives an empty vector; nullopt means missing, not a regular file, or a read
// error.
std::optional<std::vector<std::uint8_t>> DosDirectory::read(std::string_view dos_name,
                                                            std::size_t limit) const {
    const auto path = resolve_existing(dos_name);
    if (!path) return std::nullopt;
    // Without O_NONBLOCK, opening a pipe of that name would wait for a writer, and a device
    // could take this terminal; neither is a regular file, so the fstat below refuses both.
    const int fd = ::open(path->c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    std::optional<std::vector<std::uint8_t>> result;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        std::vector<std::uint8_t> bytes;
        // The size on disk says nothing about what will be read (a sparse file of any size, a
        // file still growing): room for the limit at most, and never much before it is needed.
        constexpr std::size_t first_room = 1 << 20;
        bytes.reserve(std::min(
            {static_cast<std::size_t>(std::max<off_t>(st.st_size, 0)), limit, first_room}));
        std::uint8_t buffer[16384];
        for (;;) {
            // At the limit `want` becomes 0 and is treated like the end of the file. With a limit
            // of 20000 the reads ask for at most 16384 and then 3616 bytes.
            const std::size_t want = std::min(sizeof buffer, limit - bytes.size());
            const ssize_t n = want == 0 ? 0 : ::read(fd, buffer, want);
            if (n < 0 && errno == EINTR) continue;
            // `result` is set only at the end of the data, so an error midway never passes off a
            // partial file as whole.
            if (n < 0) break;
            if (n == 0) {
                result = std::move(bytes);
                break;
            }
            bytes.insert(bytes.end(), buffer, buffer + n);
        }
    }
    ::close(fd);
    return result;
}

namespace {

// Temporary files are ".NAME.tmpPID.RANDOM" beside NAME; the process id tells a leftover of a
// run that died from the file of a save going on in another process.
std::string temporary_prefix(const std::filesystem::path& final_path) {
    std::string prefix = ".";
    prefix += final_path.filename().string();
    prefix += ".tmp";
    return prefix;
}

// Removes the temporary files of NAME that no running process is writing: those of processes
// that are gone (and of this one, which writes one file at a time), and any without a process id.
void remove_leftovers(const std::filesystem::path& final_path) {
    const std::string prefix = temporary_prefix(final_path);
    const std::filesystem::path dir = final_path.parent_path();
    std::error_code ec;
    for (const auto& entry :
         std::filesystem::directory_iterator(dir.empty() ? std::filesystem::path(".") : dir, ec)) {
        const std::string name = entry.path().filename().string();
        // Ignoring case also catches leftovers from a save under another spelling of the name.
        if (name.size() <= prefix.size() || !iequal(name.substr(0, prefix.size()), prefix))
            continue;
        const std::string rest = name.substr(prefix.size());
        char* end = nullptr;
        const long pid = std::strtol(rest.c_str(), &end, 10);
        // From ".A.TXT.tmp1234.0012abcd" the rest is "1234.0012abcd"; strtol stops at the dot with
        // 1234. stage() builds names in this form, so the two must change together.
        const bool has_pid = end != rest.c_str() && *end == '.' && pid > 0;
        const bool running = has_pid && pid != ::getpid() &&
                             (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
        if (!running && entry.is_regular_file(ec)) ::unlink(entry.path().c_str());
    }
}

bool write_all(int fd, std::span<const std::uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        // A result of 0 counts as failure, since retrying without progress could loop forever.
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

void sync_directory(const std::filesystem::path& dir) {
    const int dir_fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir_fd >= 0) {
        (void)::fsync(dir_fd);
        ::close(dir_fd);
    }
}

}  // namespace

// Writes the whole content to a new file in the target's own directory, so that the later rename
// stays within one file system. The caller must then place or discard the result before staging
// the same target again, because the cleanup below removes this process's own earlier temporary
// too.
std::optional<StagedFile> DosDirectory::stage(const std::filesystem::path& final_path,
                                              std::span<const std::uint8_t> bytes) const {
    if (final_path.filename().empty()) return std::nullopt;
    remove_leftovers(final_path);
    struct stat old {};
    const bool replacing = ::stat(final_path.c_str(), &old) == 0 && S_ISREG(old.st_mode);

    // Created with 0644, the kernel takes the umask off.
    const std::filesystem::path dir = final_path.parent_path();
    char pid[32];
    std::snprintf(pid, sizeof pid, "%ld.", static_cast<long>(::getpid()));
    const std::string stem = temporary_prefix(final_path) + pid;
    std::random_device random;
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 64 && fd < 0; ++attempt) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, "%08x", static_cast<unsigned>(random()));
        temp = (dir / (stem + suffix)).string();
        // O_EXCL makes sure the file is new and not something already there; only a name collision
        // is worth another random suffix.
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0 && errno != EEXIST) return std::nullopt;
    }
    if (fd < 0) return std::nullopt;

    bool ok = !fails(FileOperation::write) && write_all(fd, bytes);
    if (ok && replacing) {
        if (old.st_uid != ::geteuid() || old.st_gid != ::getegid())
            (void)::fchown(fd, old.st_uid, old.st_gid);  // best effort: only root may give away
        // Comes after the change of owner, which can clear the set-user-ID and set-group-ID bits.
        // The mask drops the file type: 0100640 becomes 0640.
        ok = ::fchmod(fd, old.st_mode & 07777) == 0;
    }
    // The data must reach the disk before the rename; otherwise a crash could leave the final name
    // on an incomplete file.
    ok = ok && ::fsync(fd) == 0;
    // close() stands on the left so that it runs even when an earlier step has failed.
    ok = (::close(fd) == 0) && ok;
    if (!ok) {
        ::unlink(temp.c_str());
        return std::nullopt;
    }
    return StagedFile{temp};
}

// A false result leaves the temporary file where it is, for the caller to discard. With `replace`
// unset, a target that already exists makes it fail.
bool DosDirectory::place(const StagedFile& staged, const std::filesystem::path& final_path,
                         bool replace) const {
    if (fails(FileOperation::rename)) return false;
    const bool placed = replace ? ::rename(staged.temporary.c_str(), final_path.c_str()) == 0
                                : dos_names::rename_without_replacing(staged.temporary, final_path);
    if (!placed) return false;
    // Make the rename itself durable; the data already is, so a failure here changes nothing.
    sync_directory(final_path.parent_path());
    return true;
}

void DosDirectory::discard(const StagedFile& staged) const { ::unlink(staged.temporary.c_str()); }

std::optional<std::filesystem::path> DosDirectory::write_target(std::string_view dos_name) const {
    std::filesystem::path final_path = resolve_for_create(dos_name);
    std::error_code ec;
    // Renaming onto a symbolic link would replace the link itself, so the file it points to
    // becomes the target and the temporary is made beside that one.
    if (std::filesystem::is_symlink(std::filesystem::symlink_status(final_path, ec))) {
        const auto target = std::filesystem::weakly_canonical(final_path, ec);
        if (ec) return std::nullopt;
        final_path = target;
    }
    struct stat old {};
    if (::stat(final_path.c_str(), &old) == 0 && !S_ISREG(old.st_mode))
        return std::nullopt;  // a directory or device in the way
    return final_path;
}

// The old content stays under its name until the rename in place(), so a failure at any step
// leaves the previous file as it was.
bool DosDirectory::write(std::string_view dos_name, std::span<const std::uint8_t> bytes) const {
    const auto final_path = write_target(dos_name);
    if (!final_path) return false;
    const auto staged = stage(*final_path, bytes);
    if (!staged) return false;
    if (place(*staged, *final_path, true)) return true;
    discard(*staged);
    return false;
}

std::optional<std::filesystem::path> DosDirectory::own_program(std::string_view word) const {
    std::string w(word);
    std::transform(w.begin(), w.end(), w.begin(), [](unsigned char c) { return std::tolower(c); });
    // "ZineKit.EXE" arrives here as "zinekit.exe" and is cut to "zinekit". A word that is only
    // ".exe" is left alone rather than emptied.
    if (w.size() > 4 && w.ends_with(".exe")) w.resize(w.size() - 4);
    for (std::string_view own : own_names) {
        if (w != own) continue;
        const auto path = programs_directory_ / std::string(own);
        std::error_code ec;
        // Directories carry execute permission too, so the test for a regular file is needed
        // beside access().
        if (std::filesystem::is_regular_file(path, ec) && ::access(path.c_str(), X_OK) == 0)
            return path;
    }
    return std::nullopt;
}

}  // namespace pc
