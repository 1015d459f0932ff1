/*
 * Moves whole files between disk and memory with POSIX calls and reports trouble as text instead
 * of throwing. Reading gathers 64 KiB chunks in a vector until end of file, a failure or the size
 * limit. Writing fills a temporary file, flushes and closes it, and only then renames it over the
 * target, so the order of those steps is what protects an existing file.
 */
#include "files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace zineart {

std::optional<std::vector<std::uint8_t>> read_input(const std::filesystem::path& path,
                                                    std::string& error) {
    // O_NONBLOCK keeps the open of a FIFO that has no writer from waiting; the fstat check below
    // then turns it away, along with folders and devices.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        error = "cannot open '" + path.string() + "': " + std::strerror(errno);
        return std::nullopt;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        error = "'" + path.string() + "' is not a file";
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes;
    std::uint8_t buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = "cannot read '" + path.string() + "': " + std::strerror(errno);
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        // Tested before the chunk is appended, so the vector never holds more than
        // max_input_bytes; a file of exactly 16 MiB still passes.
        if (bytes.size() + static_cast<std::size_t>(n) > max_input_bytes) {
            error = "'" + path.string() + "' is too large for a text-mode picture (over " +
                    std::to_string(max_input_bytes >> 20) + " MiB)";
            ::close(fd);
            return std::nullopt;
        }
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    ::close(fd);
    return bytes;
}

std::string write_output(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
    const std::filesystem::path directory =
        path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    // rename cannot cross file systems, hence the target's own folder: out/a.ans gets
    // out/.a.ans.XXXXXX, and mkstemp replaces the six X's.
    std::string temp = (directory / ("." + path.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) return "cannot write '" + path.string() + "': " + std::strerror(errno);
    auto fail = [&](const char* what) {
        // Built before close and unlink, which may change errno.
        const std::string message =
            "cannot " + std::string(what) + " '" + path.string() + "': " + std::strerror(errno);
        ::close(fd);
        ::unlink(temp.c_str());
        return message;
    };
    // The file gets the permissions a newly created file would have (mkstemp's are private).
    const mode_t mask = ::umask(0);
    ::umask(mask);
    if (::fchmod(fd, 0666 & ~mask) != 0) return fail("write");
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return fail("write");
        done += static_cast<std::size_t>(n);
    }
    // The data must reach the disk before the rename, or a crash could leave the new name on
    // incomplete contents.
    if (::fsync(fd) != 0) return fail("write");
    if (::close(fd) != 0) {
        ::unlink(temp.c_str());
        return "cannot write '" + path.string() + "': " + std::strerror(errno);
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        const std::string message = "cannot write '" + path.string() + "': " + std::strerror(errno);
        ::unlink(temp.c_str());
        return message;
    }
    return {};
}

}  // namespace zineart
