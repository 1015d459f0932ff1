// Writes the sample magazine: the menu document CFG.MEU, the articles and their viewer, in
// <out>/magazine, and the same magazine with a painted background BACKG.MEU in
// <out>/magazine-custom.
//
//   make_magazine <folder with the articles and the viewer> <out>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "menucore/document.h"
#include "menucore/document_file.h"
#include "menucore/text_screen.h"

namespace fs = std::filesystem;
using menucore::Byte;

namespace {

struct Article {
    std::string_view line;
    std::string_view command;
};

struct TopicPlan {
    std::string_view title;
    std::vector<Article> articles;
};

menucore::MenuDocument sample_document() {
    menucore::MenuDocument doc = menucore::default_document();
    menucore::set_field(doc.title, "PAPER LANTERN");
    doc.title_length = 13;
    menucore::load_builtin_title_font(doc, 1);
    menucore::set_field(doc.edition_line, "  Winter Issue   No. 1");
    doc.frame_style = 2;
    doc.shading = 1;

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

    const std::vector<TopicPlan> plan = {
        {"Front Page",
         {{"Welcome to the first issue", "SHOW WELCOME.TXT"},
          {"How to read this magazine", "SHOW HOWTO.TXT"},
          {"Letters from readers", "SHOW LETTERS.TXT"},
          {"Masthead and credits", "SHOW CREDITS.TXT"}}},
        {"Features",
         {{"The lighthouse keeper (a story)", "SHOW KEEPER.TXT"},
          {"Winter gardens", "SHOW GARDENS.TXT"},
          {"A short history of tea", "SHOW TEA.TXT"}}},
        {"Puzzles",
         {{"This month's crossword clues", "SHOW CLUES.TXT"},
          {"Answers to last month", "SHOW ANSWERS.TXT"}}},
        {"About",
         {{"About this magazine", "SHOW ABOUT.TXT"},
          {"A line whose program is missing", "NOPROGRAM ARTICLE.TXT"}}},
    };
    doc.topic_count = static_cast<menucore::Word>(plan.size());
    for (std::size_t t = 0; t < menucore::topic_slots; ++t) {
        auto& topic = doc.topics[t];
        topic = menucore::Topic{};
        if (t >= plan.size()) continue;
        menucore::set_field(topic.title, plan[t].title);
        for (std::size_t i = 0; i < plan[t].articles.size(); ++i) {
            menucore::set_field(topic.selections[i], plan[t].articles[i].line);
            menucore::set_field(topic.commands[i], plan[t].articles[i].command);
        }
        topic.line_count = static_cast<menucore::Word>(plan[t].articles.size());
    }
    return doc;
}

// A night sky in blues with a banner where the title would stand; the menu's boxes and page are
// laid over it.
std::vector<Byte> sample_background() {
    std::vector<Byte> bytes;
    unsigned seed = 12345;
    auto put = [&](Byte ch, Byte attr) {
        bytes.push_back(ch);
        bytes.push_back(attr);
    };
    const std::string_view banner = "*  T H E   P A P E R   L A N T E R N  *";
    const std::string_view edition = "Winter Issue  No. 1";
    for (int row = 0; row < 24; ++row) {
        for (int column = 0; column < 80; ++column) {
            const int banner_start = 40 - static_cast<int>(banner.size()) / 2;
            const int edition_start = 40 - static_cast<int>(edition.size()) / 2;
            if (row == 2 && column >= banner_start &&
                column < banner_start + static_cast<int>(banner.size())) {
                put(static_cast<Byte>(banner[static_cast<std::size_t>(column - banner_start)]),
                    0x1E);
            } else if (row == 4 && column >= edition_start &&
                       column < edition_start + static_cast<int>(edition.size())) {
                put(static_cast<Byte>(edition[static_cast<std::size_t>(column - edition_start)]),
                    0x1B);
            } else if (row == 0 || row == 23) {
                put(0xCD, 0x13);  // a double rule at the top and the bottom
            } else {
                seed = seed * 1103515245u + 12345u;
                const unsigned r = (seed >> 16) % 40;
                if (r == 0)
                    put('*', 0x1F);
                else if (r < 3)
                    put(0xFA, 0x17);  // a faint star
                else
                    put(row < 6 ? 0x20 : 0xB0, 0x11);
            }
        }
    }
    return bytes;
}

bool write_file(const fs::path& path, const std::vector<Byte>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

bool fill_folder(const fs::path& source, const fs::path& folder, const std::vector<Byte>& document,
                 const std::vector<Byte>* background) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) return false;
    // A fresh copy each time, so a background left from an earlier build cannot linger.
    fs::remove(folder / "BACKG.MEU", ec);
    for (const auto& entry : fs::directory_iterator(source)) {
        if (!entry.is_regular_file()) continue;
        const fs::path copy = folder / entry.path().filename();
        fs::copy_file(entry.path(), copy, fs::copy_options::overwrite_existing, ec);
        if (ec) return false;
        fs::permissions(copy, entry.status().permissions(), ec);  // the viewer stays executable
    }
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
    const std::vector<Byte> document = menucore::encode_document(doc);
    const std::vector<Byte> background = sample_background();
    if (!fill_folder(source, out / "magazine", document, nullptr) ||
        !fill_folder(source, out / "magazine-custom", document, &background)) {
        std::fprintf(stderr, "make_magazine: cannot write the magazine under %s\n",
                     out.string().c_str());
        return 1;
    }
    return 0;
}
