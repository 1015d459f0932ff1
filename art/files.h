// zineart's file access: bounded reads, and writes that replace a file only when complete.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace zineart {

// The largest file zineart reads: far beyond any text-mode picture, small enough to hold.
constexpr std::uintmax_t max_input_bytes = 16u << 20;

// The file's bytes, or an error message in `error`.
std::optional<std::vector<std::uint8_t>> read_input(const std::filesystem::path& path,
                                                    std::string& error);
// Writes `bytes` to a temporary file beside `path` and renames it into place; on failure the
// old file (if any) is untouched and no temporary file is left. An empty result means success.
std::string write_output(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

}  // namespace zineart
