// Helpers shared by the DOS file layer and the command interpreter: turning a DOS name (drive,
// \ or / separators, any case) into a place on the host.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace pc::dos_names {

bool iequal(std::string_view a, std::string_view b);
std::string upper(std::string_view text);

// A DOS name split into the host directory it names (its directory part resolved component by
// component, any case) and its last component, which is not looked up.
struct Place {
    std::filesystem::path directory;
    std::string name;
    bool has_directory_part = false;  // the name carried a drive or a path prefix
};
std::optional<Place> place_of(const std::filesystem::path& current, std::string_view dos_name);

// The entry of `directory` called `name` in any case: the exact spelling first, else the first
// case variant in name order.
std::optional<std::filesystem::path> case_variant(const std::filesystem::path& directory,
                                                  std::string_view name);

// Renames `from` to `to` unless `to` exists; true when renamed. On a file system without
// no-replace renames, a link (which fails when the name is taken) and the old name's removal.
bool rename_without_replacing(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace pc::dos_names
