// Writes the sample magazine: the menu document CFG.MEU, the articles in code page 437 as such
// magazines were written, and the cover in ANSI art with its SAUCE record, in <out>/magazine; and
// the same magazine with a painted background BACKG.MEU in <out>/magazine-custom. Every line of
// the menu runs the magazine's reader, ZINEREAD, on its article.
//
// The articles' sources are UTF-8 text, so they read well in the repository; each becomes code
// page 437 with CR LF line ends. A character the code page cannot show stops the build.
//
//   make_magazine <folder with the articles> <out>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "art/art.h"
#include "magazine_art.h"
#include "menucore/document.h"
#include "menucore/document_file.h"
#include "menucore/text_screen.h"
#include "pc/cp437.h"

namespace fs = std::filesystem;
using menucore::Byte;

namespace {

// One menu line: the text the reader sees and the command that the line runs.
struct Article {
    std::string_view line;
    std::string_view command;
};

// A topic box with its lines, in the order in which they appear on its page.
struct TopicPlan {
    std::string_view title;
    std::vector<Article> articles;
};

menucore::MenuDocument sample_document() {
    // Starts from the default document, so fields not set below keep their default values.
    menucore::MenuDocument doc = menucore::default_document();
    menucore::set_field(doc.title, "PAPER LANTERN");
    // The length of "PAPER LANTERN", kept by hand: a new title needs a new number here.
    doc.title_length = 13;
    menucore::load_builtin_title_font(doc, 1);
    menucore::set_field(doc.edition_line, "  Winter Issue   No. 1");
    doc.frame_style = 2;
    doc.shading = 1;

    // The array has exactly as many entries as the document has intro lines. The empty one leaves
    // a blank row, and moving the last line also means moving the blink area below.
    const std::string_view intro[menucore::intro_lines] = {
        "Welcome to The Paper Lantern, a magazine that",
        "you read in its own menu. Choose a topic on the",
        "left with Page Up and Page Down, a line with the",
        "arrow keys, and press Enter to read it.",
        "",
        "The mouse works too: click a box or a line.",
        "              Press any key...",
    };
    for (int i = 0; i < menucore::intro_lines; ++i)
        menucore::set_field(doc.intro_text[static_cast<std::size_t>(i)], intro[i]);
    const std::string_view lower[menucore::lower_intro_lines] = {
        "Every article in this magazine belongs to its",
        "author. The Paper Lantern may be copied and",
        "passed on only as a whole.",
        "",
    };
    for (int i = 0; i < menucore::lower_intro_lines; ++i)
        menucore::set_field(doc.lower_intro_text[static_cast<std::size_t>(i)], lower[i]);
    // "Press any key..." blinks: row 14, from column 42, 16 cells.
    doc.blink_area = {42, 58, 14, 15};

    // The order here is the order of the topic slots. The plan must not exceed topic_slots, and a
    // topic must not have more lines than its selections and commands hold, as neither is checked
    // below.
    const std::vector<TopicPlan> plan = {
        {"Front Page",
         {{"The cover, in ANSI art", "ZINEREAD COVER.ANS"},
          {"Welcome to the first issue", "ZINEREAD WELCOME.TXT"},
          {"How to read this magazine", "ZINEREAD HOWTO.TXT"},
          {"Letters from readers", "ZINEREAD LETTERS.TXT"},
          {"Masthead and credits", "ZINEREAD CREDITS.TXT"}}},
        {"Features",
         {{"The lighthouse keeper (a story)", "ZINEREAD KEEPER.TXT"},
          {"Winter gardens", "ZINEREAD GARDENS.TXT"},
          {"A short history of tea", "ZINEREAD TEA.TXT"}}},
        {"Puzzles",
         {{"This month's crossword clues", "ZINEREAD CLUES.TXT"},
          {"Answers to last month", "ZINEREAD ANSWERS.TXT"}}},
        {"About",
         {{"About this magazine", "ZINEREAD ABOUT.TXT"},
          {"A line whose program is missing", "NOPROGRAM ARTICLE.TXT"}}},
    };
    // Taken from the plan, so the count follows when a topic is added; here it is 4.
    doc.topic_count = static_cast<menucore::Word>(plan.size());
    for (std::size_t t = 0; t < menucore::topic_slots; ++t) {
        auto& topic = doc.topics[t];
        // Every slot is reset, including those past the plan, so no topic of the default document
        // is left behind.
        topic = menucore::Topic{};
        if (t >= plan.size()) continue;
        menucore::set_field(topic.title, plan[t].title);
        for (std::size_t i = 0; i < plan[t].articles.size(); ++i) {
            menucore::set_field(topic.selections[i], plan[t].articles[i].line);
            menucore::set_field(topic.commands[i], plan[t].articles[i].command);
        }
        // Must match the lines filled in above; the four topics here get 5, 3, 2 and 2.
        topic.line_count = static_cast<menucore::Word>(plan[t].articles.size());
    }
    return doc;
}

// Writes each cell as its character followed by its attribute, the order of text-mode video
// memory. The 80 by 24 background becomes 3840 bytes.
std::vector<Byte> cells_as_bytes(const art::Canvas& canvas) {
    std::vector<Byte> bytes;
    for (const art::Cell cell : canvas.cells) {
        bytes.push_back(art::cell_char(cell));
        bytes.push_back(art::cell_attr(cell));
    }
    return bytes;
}

// The cover with its record: title, author, group and the date.
std::vector<Byte> cover_file() {
    // SAUCE fields have fixed widths: 35 characters for the title, 20 each for author and group.
    // These texts fit, and longer ones would not.
    art::Sauce sauce;
    sauce.title = "The Paper Lantern - Winter Issue";
    sauce.author = "The lantern keeper";
    sauce.group = "The Paper Lantern";
    sauce.date = "19950212";
    return art::write_art(art::Format::ansi, sample::draw_cover(), sauce, {}).bytes;
}

// UTF-8 text as code page 437 with CR LF line ends; nothing when a character has no glyph.
std::optional<std::vector<Byte>> as_cp437(const std::string& utf8, std::string& problem) {
    std::vector<Byte> out;
    // There is no step in the loop header, because i moves on by the length of each UTF-8
    // sequence.
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        // The lead byte tells how many bytes the character takes. The input is expected to be
        // valid UTF-8, as continuation bytes are not checked.
        const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        // The mask drops the length bits of the lead byte. For C3 A9, 0xC3 & 0x1F is 3, and 3 << 6
        // | 0x29 gives 0xE9, the letter "é".
        char32_t cp = length == 1 ? lead : lead & (0x7F >> length);
        // The test against the size keeps a sequence cut off at the end of the text from reading
        // past it.
        for (int k = 1; k < length && i + static_cast<std::size_t>(k) < utf8.size(); ++k)
            cp = cp << 6 |
                 (static_cast<unsigned char>(utf8[i + static_cast<std::size_t>(k)]) & 0x3F);
        i += static_cast<std::size_t>(length);
        // Only the line feed is expanded. A carriage return in the source is copied as it is, so
        // the articles need plain LF line ends.
        if (cp == '\n') {
            out.push_back('\r');
            out.push_back('\n');
            continue;
        }
        // ASCII has the same codes in both sets and needs no lookup.
        const auto glyph = cp < 0x80 ? std::optional<std::uint8_t>(static_cast<std::uint8_t>(cp))
                                     : pc::unicode_to_cp437(cp);
        // One character without a glyph gives up the whole text; problem is set only in this case.
        if (!glyph) {
            problem = "U+" + std::to_string(static_cast<unsigned long>(cp)) + " has no glyph";
            return std::nullopt;
        }
        out.push_back(*glyph);
    }
    return out;
}

// A file that cannot be opened leaves the stream failed, so the one test at the end covers both
// opening and writing.
bool write_file(const fs::path& path, const std::vector<Byte>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// Builds one complete magazine folder and returns false at the first failure, leaving what was
// written so far. A null background means the plain variant, without BACKG.MEU.
bool fill_folder(const fs::path& source, const fs::path& folder, const std::vector<Byte>& document,
                 const std::vector<Byte>* background) {
    // Everything already in the target folder is deleted, so the source articles must not be
    // inside it.
    std::error_code ec;
    // A fresh copy each time, so nothing left from an earlier build can linger.
    fs::remove_all(folder, ec);
    fs::create_directories(folder, ec);
    // create_directories sets ec anew, so this tests the creation and not the removal before it.
    if (ec) return false;
    for (const auto& entry : fs::directory_iterator(source)) {
        // The comparison is case-sensitive: a file ending in ".txt" is left out.
        if (!entry.is_regular_file() || entry.path().extension() != ".TXT") continue;
        // Binary mode on both sides keeps the platform from changing line ends, so the CR LF pairs
        // made by as_cp437 are written as they are.
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
        std::string problem;
        const auto article = as_cp437(text, problem);
        if (!article) {
            std::fprintf(stderr, "make_magazine: %s: %s\n", entry.path().string().c_str(),
                         problem.c_str());
            return false;
        }
        // The article keeps its file name, which the commands in the menu refer to.
        if (!write_file(folder / entry.path().filename(), *article)) return false;
    }
    if (!write_file(folder / "COVER.ANS", cover_file())) return false;
    if (!write_file(folder / "CFG.MEU", document)) return false;
    return background == nullptr || write_file(folder / "BACKG.MEU", *background);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_magazine <articles folder> <out folder>\n");
        return 2;
    }
    const fs::path source = argv[1], out = argv[2];
    menucore::MenuDocument doc = sample_document();
    // Encoded once and used for both folders, so the two variants have the same CFG.MEU and differ
    // only in the background.
    const std::vector<Byte> document = menucore::encode_document(doc);
    const std::vector<Byte> background = cells_as_bytes(sample::paint_night_scene());
    // The second folder is attempted only if the first succeeded. A failure ends with status 1,
    // wrong arguments with 2.
    if (!fill_folder(source, out / "magazine", document, nullptr) ||
        !fill_folder(source, out / "magazine-custom", document, &background)) {
        std::fprintf(stderr, "make_magazine: cannot write the magazine under %s\n",
                     out.string().c_str());
        return 1;
    }
    return 0;
}
