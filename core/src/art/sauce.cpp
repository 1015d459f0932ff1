/*
 * Splits a SAUCE record and its comment lines off the end of a file, and builds the same trailer
 * for writing. The file is examined from the back: the record comes last, the comment block before
 * it, and an end-of-file byte before that. One field walk serves both directions, with Reader and
 * Writer supplying the same set of operations, so a change to the field order reaches both.
 */
#include "art/sauce.h"

#include <algorithm>
#include <cstring>

namespace art {
namespace {

constexpr std::string_view record_id = "SAUCE";
constexpr std::string_view record_version = "00";
constexpr std::string_view comment_id = "COMNT";

// How a field is padded in the record.
enum class Pad { blanks, zeros };

// The record's fields in file order, as one list the reader and the writer both walk. `Io`
// decides whether a field is read from or written to the 128 bytes.
template <class Io, class S>
void walk_fields(Io& io, S& s, Byte& comment_count) {
    io.fixed(record_id);
    io.fixed(record_version);
    io.text(35, Pad::blanks, &s.title);
    io.text(20, Pad::blanks, &s.author);
    io.text(20, Pad::blanks, &s.group);
    io.text(8, Pad::blanks, &s.date);
    io.u32(s.file_size);
    // Goes through a one-byte reference, so the enum must stay one byte wide. A value read here is
    // not checked; width() and lines() give 0 for types they do not handle.
    io.byte(reinterpret_cast<Byte&>(s.data_type));
    io.byte(s.file_type);
    io.u16(s.tinfo1);
    io.u16(s.tinfo2);
    io.u16(s.tinfo3);
    io.u16(s.tinfo4);
    // Kept apart from the Sauce because the comments vector already knows its length; split_sauce
    // and encode_sauce each handle the count themselves.
    io.byte(comment_count);
    io.byte(s.flags);
    io.text(22, Pad::zeros, &s.font_name);
}

// Strips blanks and zeros alike, so it does not matter which of the two a writer padded with. A
// field of nothing but padding becomes an empty string.
std::string trimmed(std::span<const Byte> field) {
    std::size_t end = field.size();
    while (end > 0 && (field[end - 1] == ' ' || field[end - 1] == 0)) --end;
    return std::string(field.begin(), field.begin() + static_cast<std::ptrdiff_t>(end));
}

// Does no bounds checks of its own: the span must hold a whole record, which split_sauce ensures
// before the walk.
struct Reader {
    std::span<const Byte> bytes;
    std::size_t at = 0;
    void fixed(std::string_view id) { at += id.size(); }  // checked before the walk
    void text(std::size_t width, Pad, std::string* field) {
        *field = trimmed(bytes.subspan(at, width));
        at += width;
    }
    void byte(Byte& v) { v = bytes[at++]; }
    void u16(std::uint16_t& v) {
        v = static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
        at += 2;
    }
    void u32(std::uint32_t& v) {
        v = static_cast<std::uint32_t>(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
                                       static_cast<std::uint32_t>(bytes[at + 3]) << 24);
        at += 4;
    }
};

struct Writer {
    Bytes& out;
    void fixed(std::string_view id) {
        for (const char c : id) out.push_back(static_cast<Byte>(c));
    }
    void text(std::size_t width, Pad pad, const std::string* field) {
        // Longer text is cut to the field width, which also keeps the padding count below from
        // wrapping around.
        const std::string_view value = std::string_view(*field).substr(0, width);
        out.insert(out.end(), value.begin(), value.end());
        out.insert(out.end(), width - value.size(), pad == Pad::blanks ? Byte{' '} : Byte{0});
    }
    void byte(Byte v) { out.push_back(v); }
    void u16(std::uint16_t v) {
        out.push_back(static_cast<Byte>(v));
        out.push_back(static_cast<Byte>(v >> 8));
    }
    void u32(std::uint32_t v) {
        for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<Byte>(v >> shift));
    }
};

bool starts_with(std::span<const Byte> bytes, std::string_view id) {
    return bytes.size() >= id.size() && std::equal(id.begin(), id.end(), bytes.begin(),
                                                   [](char a, Byte b) { return Byte(a) == b; });
}

}  // namespace

int Sauce::width() const {
    switch (data_type) {
        case SauceDataType::character:
        case SauceDataType::xbin:
            return tinfo1;
        case SauceDataType::binary_text:
            // The width is stored halved in the one-byte file type: 80 stands for 160 columns, and
            // odd widths cannot be expressed.
            return file_type * 2;
        default:
            return 0;
    }
}

int Sauce::lines() const {
    return data_type == SauceDataType::character || data_type == SauceDataType::xbin ? tinfo2 : 0;
}

SauceSplit split_sauce(std::span<const Byte> file) {
    SauceSplit split{file, std::nullopt, {}};
    if (file.size() < sauce_record_bytes) return split;
    const std::size_t record_at = file.size() - sauce_record_bytes;
    const auto record = file.subspan(record_at);
    if (!starts_with(record, record_id)) return split;

    Sauce sauce;
    Byte comment_count = 0;
    Reader reader{record};
    walk_fields(reader, sauce, comment_count);

    std::size_t content_end = record_at;
    if (comment_count > 0) {
        // Two comments of 64 bytes take 5 + 2 * 64 = 133 bytes, counted back from the record.
        const std::size_t block = comment_id.size() + comment_count * sauce_comment_bytes;
        // The size test must come first, since record_at - block is unsigned and would wrap around
        // on a short file.
        if (block <= record_at && starts_with(file.subspan(record_at - block), comment_id)) {
            content_end = record_at - block;
            for (int i = 0; i < comment_count; ++i) {
                const std::size_t line = content_end + comment_id.size() + i * sauce_comment_bytes;
                sauce.comments.push_back(trimmed(file.subspan(line, sauce_comment_bytes)));
            }
        } else {
            warn(split.warnings, Problem::comments_missing, record_at);
        }
    }
    // Only one end-of-file byte is dropped; a second one before it stays in the content.
    if (content_end > 0 && file[content_end - 1] == end_of_file) --content_end;
    // A view into the caller's bytes, not a copy, so the file data must outlive the split.
    split.content = file.first(content_end);
    split.sauce = std::move(sauce);
    return split;
}

Bytes encode_sauce(const Sauce& sauce, std::size_t content_size) {
    Bytes out;
    out.reserve(1 + comment_id.size() + sauce.comments.size() * sauce_comment_bytes +
                sauce_record_bytes);
    // Written even without comments, as the byte split_sauce takes off again.
    out.push_back(end_of_file);
    const std::size_t comments = std::min<std::size_t>(sauce.comments.size(), sauce_max_comments);
    if (comments > 0) {
        for (const char c : comment_id) out.push_back(static_cast<Byte>(c));
        for (std::size_t i = 0; i < comments; ++i) {
            const std::string_view line = std::string_view(sauce.comments[i]).substr(0, 64);
            for (const char c : line) out.push_back(static_cast<Byte>(c));
            out.resize(out.size() + sauce_comment_bytes - line.size(), Byte{' '});
        }
    }
    // The size is set on a copy, so the caller's Sauce keeps its own file_size.
    Sauce record = sauce;
    record.file_size = static_cast<std::uint32_t>(content_size);
    Byte comment_count = static_cast<Byte>(comments);
    Writer writer{out};
    walk_fields(writer, record, comment_count);
    return out;
}

}  // namespace art
