// Opening an article: the file, what kind of article it is, and what its SAUCE record says.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <variant>

#include "article_file.h"
#include "document.h"

namespace zineread {

enum class ArticleKind { cp437_text, utf8_text, ansi, bin, xbin };

struct Article {
    std::unique_ptr<ArticleFile> file;  // the text documents read from it as they are shown
    std::unique_ptr<Document> document;
    ArticleKind kind = ArticleKind::cp437_text;
    std::string title;   // code page 437: the SAUCE title, else the file name
    std::string author;  // from the SAUCE record; empty when unknown
};

// The reason an article cannot be opened, as the system words it ("No such file or directory").
struct OpenError {
    std::string reason;
};

// `path` is where the file is on the host; `name` how the user named it (the title when the
// file has no SAUCE title).
std::variant<Article, OpenError> open_article(const std::filesystem::path& path,
                                              std::string_view name);

}  // namespace zineread
