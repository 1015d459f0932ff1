// An article of plain text, in code page 437 or in UTF-8, read from its file as it is shown.
//
// Lines end at LF, CR LF or a lone CR; a tab moves to the next multiple of 8 columns; the text
// ends at the first Ctrl-Z, as DOS's TYPE ends it (what follows, a SAUCE record for one, is not
// shown), or at `content_end`. Every other byte of code page 437 text is its glyph, control
// codes included. UTF-8 text shows each character as its nearest code page 437 glyph (or "?"),
// and each byte that is not part of a well-formed character as "?".
#pragma once

#include <cstdint>
#include <optional>

#include "article_file.h"
#include "document.h"

namespace zineread {

enum class TextEncoding { cp437, utf8 };

constexpr std::uint8_t text_attr = 0x07;
constexpr int tab_columns = 8;
constexpr std::uint8_t ctrl_z = 0x1A;

class TextDocument : public Document {
public:
    TextDocument(ArticleFile& file, TextEncoding encoding, std::uint64_t content_end)
        : file_(file), encoding_(encoding), end_(content_end) {}

    std::optional<Row> row_at(const RowStart& at, bool cells = true) override;
    std::uint64_t content_size() const override { return end_; }
    TextEncoding encoding() const { return encoding_; }

private:
    struct Character {
        std::uint32_t code_point;  // 0xFFFFFFFF: not well-formed
        int length;                // bytes
    };
    Character decode_utf8(std::uint64_t at);
    // What the content holds at `at`: a byte, or -1 where it ends (found a Ctrl-Z: the end moves
    // there, so the percentage counts only what is shown).
    int content_byte(std::uint64_t at);

    ArticleFile& file_;
    TextEncoding encoding_;
    std::uint64_t end_;
};

// The encoding of text whose first bytes are `sample` (which may stop inside a character): UTF-8
// when it holds a byte-order mark, or characters beyond ASCII and every byte is well-formed
// UTF-8; else code page 437.
TextEncoding detect_encoding(const std::vector<std::uint8_t>& sample, bool sample_is_whole_file);

}  // namespace zineread
