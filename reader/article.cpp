#include "article.h"

#include "text_document.h"

namespace zineread {
namespace {

// How much of a text is looked at to tell its encoding.
constexpr std::size_t encoding_sample_bytes = 64 * 1024;

std::string file_title(std::string_view name) {
    const auto slash = name.find_last_of("/\\");
    return std::string(slash == std::string_view::npos ? name : name.substr(slash + 1));
}

}  // namespace

std::variant<Article, OpenError> open_article(const std::filesystem::path& path,
                                              std::string_view name) {
    std::string error;
    auto file = ArticleFile::open(path, error);
    if (!file) return OpenError{error};
    Article article;
    article.file = std::make_unique<ArticleFile>(std::move(*file));
    article.title = file_title(name);

    const std::uint64_t content_end = article.file->size();
    const auto sample = article.file->read(0, encoding_sample_bytes);
    const TextEncoding encoding = detect_encoding(sample, sample.size() == content_end);
    article.kind = encoding == TextEncoding::utf8 ? ArticleKind::utf8_text : ArticleKind::cp437_text;
    article.document = std::make_unique<TextDocument>(*article.file, encoding, content_end);
    return article;
}

}  // namespace zineread
