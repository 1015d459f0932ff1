/*
 * Serves a regular file's bytes through a fixed set of cached blocks, using positioned reads that
 * leave no shared file offset to maintain. A byte outside the current block goes through byte_slow
 * to load, which finds or fills a block; byte_slow then points the inline fast path at it. Bulk
 * reads bypass the cache and leave its blocks in place. The size is taken once at opening and
 * bounds later reads.
 */
#include "article_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace zineread {

std::optional<ArticleFile> ArticleFile::open(const std::filesystem::path& path,
                                             std::string& error) {
    // Without O_NONBLOCK a pipe of that name would wait for a writer; the fstat below refuses it.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        error = std::strerror(errno);
        return std::nullopt;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        error = std::strerror(errno);
        ::close(fd);
        return std::nullopt;
    }
    if (!S_ISREG(st.st_mode)) {
        error = S_ISDIR(st.st_mode) ? std::strerror(EISDIR) : "not a regular file";
        ::close(fd);
        return std::nullopt;
    }
    // A directory opens on some systems; reading it is what fails.
    std::uint8_t probe;
    // An empty file gives 0 here, not an error, so it still opens.
    if (::pread(fd, &probe, 1, 0) < 0) {
        error = std::strerror(errno);
        ::close(fd);
        return std::nullopt;
    }
    return ArticleFile(fd, static_cast<std::uint64_t>(st.st_size));
}

ArticleFile::ArticleFile(int fd, std::uint64_t size) : fd_(fd), size_(size) {}

// The descriptor left behind is -1, so only one destructor closes it. The new object starts
// without a current block, so its first byte takes the slow path.
ArticleFile::ArticleFile(ArticleFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      size_(other.size_),
      blocks_(std::move(other.blocks_)),
      uses_(other.uses_) {}

ArticleFile& ArticleFile::operator=(ArticleFile&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
        size_ = other.size_;
        blocks_ = std::move(other.blocks_);
        uses_ = other.uses_;
        // The old pointer led into blocks just replaced; a zero length makes the next byte_at
        // reload it.
        current_ = nullptr;
        current_start_ = current_length_ = 0;
    }
    return *this;
}

ArticleFile::~ArticleFile() {
    if (fd_ >= 0) ::close(fd_);
}

ArticleFile::Block& ArticleFile::load(std::uint64_t block_start) {
    // Unused blocks have last_use 0, so they are filled before a loaded one is evicted. Their
    // start, UINT64_MAX, is no multiple of the block size and can't match a request.
    Block* oldest = &blocks_[0];
    for (Block& b : blocks_) {
        if (b.start == block_start) {
            b.last_use = ++uses_;
            return b;
        }
        if (b.last_use < oldest->last_use) oldest = &b;
    }
    Block& b = *oldest;
    b.bytes.resize(file_block_bytes);
    b.start = block_start;
    b.length = 0;
    b.last_use = ++uses_;
    // One pread may return less than asked, so it repeats until the block is full, the file ends
    // or an error occurs.
    while (b.length < file_block_bytes) {
        const ssize_t n = ::pread(fd_, b.bytes.data() + b.length, file_block_bytes - b.length,
                                  static_cast<off_t>(block_start + b.length));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        b.length += static_cast<std::size_t>(n);
    }
    return b;
}

int ArticleFile::byte_slow(std::uint64_t offset) {
    if (offset >= size_) return -1;
    // Offset 70000 gives block start 65536 and index 4464.
    Block& b = load(offset - offset % file_block_bytes);
    current_ = b.bytes.data();
    current_start_ = b.start;
    current_length_ = b.length;
    if (offset - b.start >= b.length) return -1;  // the file shrank, or could not be read
    return b.bytes[offset - b.start];
}

std::vector<std::uint8_t> ArticleFile::read(std::uint64_t offset, std::size_t count) {
    std::vector<std::uint8_t> out;
    if (offset >= size_) return out;
    count = static_cast<std::size_t>(std::min<std::uint64_t>(count, size_ - offset));
    out.resize(count);
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n =
            ::pread(fd_, out.data() + done, count - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    out.resize(done);
    return out;
}

}  // namespace zineread
