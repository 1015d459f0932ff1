// The article's bytes, read where they are needed: a file of any size is opened at once, and only
// the blocks that are shown, searched or indexed are read, through a small cache of fixed size.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace zineread {

// The cache: a few blocks, so a screen, its neighbour and a search or index pass all stay in it.
constexpr std::size_t file_block_bytes = 64 * 1024;
constexpr int file_cache_blocks = 8;

class ArticleFile {
public:
    // Opens a regular file for reading; on failure `error` says why, as the system says it.
    static std::optional<ArticleFile> open(const std::filesystem::path& path, std::string& error);

    ArticleFile(ArticleFile&& other) noexcept;
    ArticleFile& operator=(ArticleFile&& other) noexcept;
    ArticleFile(const ArticleFile&) = delete;
    ArticleFile& operator=(const ArticleFile&) = delete;
    ~ArticleFile();

    std::uint64_t size() const { return size_; }

    // The byte at `offset`, or -1 past the end (or where the file can no longer be read).
    int byte_at(std::uint64_t offset) {
        if (offset - current_start_ < current_length_) return current_[offset - current_start_];
        return byte_slow(offset);
    }
    // The bytes from `offset` to the end of its block in the cache: at least one, unless
    // `offset` is past the end (or the file can no longer be read there).
    std::span<const std::uint8_t> block_from(std::uint64_t offset) {
        if (byte_at(offset) < 0) return {};
        return {current_ + (offset - current_start_),
                static_cast<std::size_t>(current_length_ - (offset - current_start_))};
    }
    // Up to `count` bytes from `offset` (fewer at the end of the file).
    std::vector<std::uint8_t> read(std::uint64_t offset, std::size_t count);

private:
    struct Block {
        std::uint64_t start = UINT64_MAX;
        std::size_t length = 0;
        std::uint64_t last_use = 0;
        std::vector<std::uint8_t> bytes;
    };

    ArticleFile(int fd, std::uint64_t size);
    int byte_slow(std::uint64_t offset);
    Block& load(std::uint64_t block_start);

    int fd_ = -1;
    std::uint64_t size_ = 0;
    std::array<Block, file_cache_blocks> blocks_;
    std::uint64_t uses_ = 0;
    // The block the last byte came from, for the fast path.
    const std::uint8_t* current_ = nullptr;
    std::uint64_t current_start_ = 0;
    std::uint64_t current_length_ = 0;
};

}  // namespace zineread
