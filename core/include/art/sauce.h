// The SAUCE record: 128 bytes at the end of an art file naming its title, author, group, date,
// kind and size, optionally preceded by a comment block ("COMNT" and 64-byte lines) and, before
// both, one Ctrl-Z that ends the file for programs that read it as text.
//
// Reading is lenient: a record is taken when its last 128 bytes begin "SAUCE"; a comment count
// the file cannot hold drops the comments with a warning, never the record. Text fields are code
// page 437 bytes, read without their padding (blanks, and the zero bytes some editors write).
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "art/canvas.h"

namespace art {

constexpr std::size_t sauce_record_bytes = 128;
constexpr std::size_t sauce_comment_bytes = 64;
constexpr int sauce_max_comments = 255;

// The record's kinds of data and the file types that matter here.
enum class SauceDataType : Byte { none = 0, character = 1, binary_text = 5, xbin = 6 };
enum class CharacterFileType : Byte { ascii = 0, ansi = 1 };
constexpr Byte sauce_flag_ice = 0x01;  // bit 7 of an attribute is a bright background

struct Sauce {
    std::string title;            // up to 35 bytes
    std::string author;           // up to 20 bytes
    std::string group;            // up to 20 bytes
    std::string date;             // CCYYMMDD, 8 bytes
    std::uint32_t file_size = 0;  // bytes before the Ctrl-Z
    SauceDataType data_type = SauceDataType::none;
    Byte file_type = 0;        // for binary text: the width in columns / 2
    std::uint16_t tinfo1 = 0;  // character and XBin: width in columns
    std::uint16_t tinfo2 = 0;  // character and XBin: number of lines
    std::uint16_t tinfo3 = 0;
    std::uint16_t tinfo4 = 0;
    Byte flags = 0;
    std::string font_name;              // up to 22 bytes ("IBM VGA")
    std::vector<std::string> comments;  // lines of up to 64 bytes

    bool ice() const { return (flags & sauce_flag_ice) != 0; }
    // The picture's width in columns as the record gives it, or 0 when it gives none.
    int width() const;
    // The picture's number of lines as the record gives it, or 0.
    int lines() const;
    bool operator==(const Sauce&) const = default;
};

// A file split into its content and its SAUCE record.
struct SauceSplit {
    std::span<const Byte> content;  // the bytes before the Ctrl-Z, comments and record
    std::optional<Sauce> sauce;
    std::vector<Diagnostic> warnings;
};
SauceSplit split_sauce(std::span<const Byte> file);

// The bytes to append to `content_size` bytes of content: Ctrl-Z, the comment block when there
// are comments, and the record (file_size set from `content_size`). Fields are cut to their widths.
Bytes encode_sauce(const Sauce& sauce, std::size_t content_size);

}  // namespace art
