/*
 * Reads and writes pictures in the four formats, joining the format's own parser or encoder with
 * the SAUCE record at the end of the file. read_art splits the record off first, because its width
 * may be needed for parsing, and applies its iCE flag and line count to the canvas afterwards.
 * write_art encodes the cells first, then has describe_picture bring the record in line with the
 * canvas, and appends it.
 */
#include "art/art.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace art {
namespace {

// A dot before the last slash belongs to a directory, so "art.d/readme" has no extension. The cast
// to unsigned char is needed because tolower is undefined for negative values.
std::string lower_extension(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    const std::size_t slash = name.find_last_of("/\\");
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
        return {};
    std::string ext(name.substr(dot + 1));
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

}  // namespace

std::optional<Format> format_from_name(std::string_view file_name) {
    const std::string ext = lower_extension(file_name);
    if (ext == "ans") return Format::ansi;
    if (ext == "txt" || ext == "asc" || ext == "nfo" || ext == "diz") return Format::text;
    if (ext == "bin") return Format::bin;
    if (ext == "xb") return Format::xbin;
    return std::nullopt;
}

std::string_view format_name(Format format) {
    switch (format) {
        case Format::ansi:
            return "ANSI";
        case Format::text:
            return "text";
        case Format::bin:
            return "BIN";
        case Format::xbin:
            return "XBin";
    }
    return "";
}

Result<Artwork> read_art(Format format, std::span<const Byte> file, const ReadOptions& options) {
    SauceSplit split = split_sauce(file);
    Artwork art;
    art.sauce = std::move(split.sauce);
    art.warnings = std::move(split.warnings);
    int width = options.width;
    // The caller's width comes first, then the record's if it is in range, then the default. An
    // oversized width in the record is passed over, while one from the caller is an error, even
    // for XBin, whose parser takes no width.
    if (width <= 0 && art.sauce && art.sauce->width() > 0 && art.sauce->width() <= max_width) {
        width = art.sauce->width();
    }
    if (width <= 0) width = bin_default_width;
    if (width > max_width) return Diagnostic{Problem::bad_size, 0};

    // Starts as an error, which is what the caller gets if format matches none of the cases.
    Result<Parsed> parsed = Diagnostic{Problem::no_cells, 0};
    switch (format) {
        case Format::ansi:
        case Format::text:
            parsed = parse_ansi(split.content, {width, format == Format::ansi});
            break;
        case Format::bin:
            parsed = parse_bin(split.content, width);
            break;
        case Format::xbin:
            parsed = parse_xbin(split.content);
            break;
    }
    if (!parsed.ok()) return parsed.error();
    art.canvas = std::move(parsed.value().canvas);
    art.warnings.insert(art.warnings.end(), parsed.value().warnings.begin(),
                        parsed.value().warnings.end());
    Canvas& canvas = art.canvas;
    // The record can switch iCE colours on but not off, so a setting found in the picture itself
    // survives.
    if (art.sauce && art.sauce->ice()) canvas.ice = true;
    if (art.sauce && (format == Format::ansi || format == Format::text)) {
        // Text parsing creates rows just as far down as characters were put, so blank rows at the
        // bottom are restored from the record's line count, up to the row limit. A smaller count
        // cuts nothing.
        const int lines = std::min(art.sauce->lines(), row_limit(canvas.width));
        if (lines > canvas.height) {
            canvas.cells.resize(static_cast<std::size_t>(lines) * canvas.width, blank_cell);
            canvas.height = lines;
        }
    }
    return art;
}

// Works on its own copy: fields that describe the picture are overwritten, the others keep the
// caller's values. The tinfo fields are zeroed first because BIN sets none of them, and old sizes
// would otherwise remain.
Sauce describe_picture(Format format, const Canvas& canvas, Sauce sauce) {
    sauce.tinfo1 = sauce.tinfo2 = sauce.tinfo3 = sauce.tinfo4 = 0;
    switch (format) {
        case Format::ansi:
        case Format::text:
            sauce.data_type = SauceDataType::character;
            sauce.file_type = static_cast<Byte>(format == Format::ansi ? CharacterFileType::ansi
                                                                       : CharacterFileType::ascii);
            sauce.tinfo1 = static_cast<std::uint16_t>(canvas.width);
            sauce.tinfo2 = static_cast<std::uint16_t>(canvas.height);
            break;
        case Format::bin:
            sauce.data_type = SauceDataType::binary_text;
            // The record keeps the width as half the columns in one byte.
            sauce.file_type = static_cast<Byte>(std::min(canvas.width / 2, 255));
            break;
        case Format::xbin:
            sauce.data_type = SauceDataType::xbin;
            sauce.file_type = 0;
            sauce.tinfo1 = static_cast<std::uint16_t>(canvas.width);
            sauce.tinfo2 = static_cast<std::uint16_t>(canvas.height);
            break;
    }
    if (canvas.ice) {
        sauce.flags |= sauce_flag_ice;
    } else {
        sauce.flags &= static_cast<Byte>(~sauce_flag_ice);
    }
    if (sauce.font_name.empty() && format != Format::xbin) sauce.font_name = "IBM VGA";
    return sauce;
}

Encoded write_art(Format format, const Canvas& canvas, const std::optional<Sauce>& sauce,
                  const WriteOptions& options) {
    Encoded out;
    switch (format) {
        case Format::ansi:
        case Format::text:
            out = encode_ansi(canvas, {format == Format::ansi, options.screen});
            break;
        case Format::bin:
            out.bytes = encode_bin(canvas);
            break;
        case Format::xbin:
            out.bytes = encode_xbin(canvas, {options.compress});
            break;
    }
    std::optional<Sauce> record = sauce;
    // A file without a record must not look as if it had one: cells that happen to spell
    // "SAUCE" 128 bytes from the end would be taken for a record by every reader. A Ctrl-Z moves
    // them away (it ends a text file and is ignored after XBin cells); a BIN, which has no byte
    // to spare, gets a record of its own.
    if (!record && split_sauce(out.bytes).sauce) {
        if (format == Format::bin) {
            record = Sauce{};
        } else {
            out.bytes.push_back(end_of_file);
        }
    }
    if (record) {
        // The size passed is that of the content before the record is added, including a Ctrl-Z
        // added above.
        const Bytes tail =
            encode_sauce(describe_picture(format, canvas, *record), out.bytes.size());
        out.bytes.insert(out.bytes.end(), tail.begin(), tail.end());
    }
    return out;
}

}  // namespace art
