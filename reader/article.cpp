#include "article.h"

#include <algorithm>

#include "art/art.h"
#include "canvas_document.h"
#include "text_document.h"

namespace zineread {
namespace {

// How much of a text is looked at to tell its encoding, and whether it holds ANSI sequences.
constexpr std::size_t sample_bytes = 16 * 1024;
// The end of a file that can hold a SAUCE record with its longest comment block.
constexpr std::size_t sauce_tail_bytes =
    art::sauce_record_bytes + 5 + art::sauce_comment_bytes * art::sauce_max_comments;
// A picture is read whole; past this its rows are beyond what the art library keeps anyway.
constexpr std::size_t picture_read_bytes = 32 * 1024 * 1024;

std::string file_title(std::string_view name) {
    const auto slash = name.find_last_of("/\\");
    return std::string(slash == std::string_view::npos ? name : name.substr(slash + 1));
}

bool holds_ansi_sequences(const std::vector<std::uint8_t>& sample) {
    for (std::size_t i = 0; i + 1 < sample.size(); ++i)
        if (sample[i] == 0x1B && sample[i + 1] == '[') return true;
    return false;
}

// What the record says the file is, when it says it plainly.
std::optional<ArticleKind> kind_from_sauce(const art::Sauce& sauce) {
    switch (sauce.data_type) {
        case art::SauceDataType::character:
            if (sauce.file_type == static_cast<art::Byte>(art::CharacterFileType::ansi) ||
                sauce.file_type == 2)  // an ANSI animation: shown as its last picture
                return ArticleKind::ansi;
            return std::nullopt;  // plain text, or a kind shown as text: told from its bytes
        case art::SauceDataType::binary_text:
            return ArticleKind::bin;
        case art::SauceDataType::xbin:
            return ArticleKind::xbin;
        default:
            return std::nullopt;
    }
}

std::optional<ArticleKind> kind_from_name(std::string_view name) {
    const auto format = art::format_from_name(name);
    if (!format) return std::nullopt;
    switch (*format) {
        case art::Format::ansi:
            return ArticleKind::ansi;
        case art::Format::bin:
            return ArticleKind::bin;
        case art::Format::xbin:
            return ArticleKind::xbin;
        case art::Format::text:
            return std::nullopt;
    }
    return std::nullopt;
}

art::Format art_format(ArticleKind kind) {
    switch (kind) {
        case ArticleKind::bin:
            return art::Format::bin;
        case ArticleKind::xbin:
            return art::Format::xbin;
        default:
            return art::Format::ansi;
    }
}

}  // namespace

std::variant<Article, OpenError> open_article(const std::filesystem::path& path,
                                              std::string_view name) {
    std::string error;
    auto file = ArticleFile::open(path, error);
    if (!file) return OpenError{error};
    Article article;
    article.file = std::make_unique<ArticleFile>(std::move(*file));
    ArticleFile& f = *article.file;
    article.title = file_title(name);

    // The SAUCE record and what comes before it (comments, a Ctrl-Z) are never shown.
    const std::uint64_t size = f.size();
    const std::uint64_t tail_start = size - std::min<std::uint64_t>(size, sauce_tail_bytes);
    const auto tail = f.read(tail_start, static_cast<std::size_t>(size - tail_start));
    const art::SauceSplit split = art::split_sauce(tail);
    const std::uint64_t content_end = tail_start + split.content.size();
    if (split.sauce) {
        if (!split.sauce->title.empty()) article.title = split.sauce->title;
        article.author = split.sauce->author;
    }

    const auto sample =
        f.read(0, static_cast<std::size_t>(std::min<std::uint64_t>(content_end, sample_bytes)));
    std::optional<ArticleKind> kind;
    if (split.sauce) kind = kind_from_sauce(*split.sauce);
    if (!kind && sample.size() >= 5 && std::equal(sample.begin(), sample.begin() + 5, "XBIN\x1A"))
        kind = ArticleKind::xbin;
    if (!kind) kind = kind_from_name(name);
    if (!kind && holds_ansi_sequences(sample)) kind = ArticleKind::ansi;

    if (!kind) {
        const TextEncoding encoding = detect_encoding(sample, sample.size() == content_end);
        article.kind =
            encoding == TextEncoding::utf8 ? ArticleKind::utf8_text : ArticleKind::cp437_text;
        article.document = std::make_unique<TextDocument>(f, encoding, content_end);
        return article;
    }

    // A picture: its content (up to the limit) and its record, for the art library.
    article.kind = *kind;
    auto bytes = f.read(
        0, static_cast<std::size_t>(std::min<std::uint64_t>(content_end, picture_read_bytes)));
    bytes.insert(bytes.end(), tail.begin() + static_cast<std::ptrdiff_t>(split.content.size()),
                 tail.end());
    auto read = art::read_art(art_format(*kind), bytes, {});
    if (!read.ok()) return OpenError{"not a picture it can show: " + read.error().describe()};
    article.document = std::make_unique<CanvasDocument>(std::move(read.value().canvas));
    return article;
}

}  // namespace zineread
