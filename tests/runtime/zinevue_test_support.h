// A magazine in a scratch directory and a scripted PC to run zinevue on it.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "menucore/document.h"
#include "menucore/document_file.h"
#include "menucore/text_screen.h"
#include "pc/scripted_pc.h"
#include "zinevue.h"

namespace zinevue_test {

using menucore::MenuDocument;
namespace key = pc::key;

// The hues of the test magazine, all different so a cell's attribute tells its role.
constexpr std::uint8_t outer = 0x2F, frame = 0x78, text = 0x70, instruct = 0x0B, highlight = 0x21,
                       highlight_frame = 0x2E;

inline void set_line(menucore::Field<menucore::line_width>& field, std::string_view s) {
    menucore::set_field(field, s);
}

// Three topics: "News" with five lines, "Stories" with two, "Empty" with none.
inline MenuDocument sample_document() {
    // Fields not set below keep the values default_document gives them, so a test that depends on
    // one has to set it itself.
    MenuDocument doc = menucore::default_document();
    doc.hues = {outer, frame, text, instruct, highlight, highlight_frame};
    menucore::set_field(doc.title, "ZINE");
    // Matches the four letters of "ZINE"; a test that changes the title has to change this length
    // with it.
    doc.title_length = 4;
    doc.title_font = menucore::builtin_title_font(0);
    menucore::set_field(doc.edition_line, "  Mar 1996  Edition");
    doc.frame_style = 0;
    doc.topic_count = 3;
    const char* titles[] = {"News", "Stories", "Empty", "", ""};
    // Runs through all five topic slots although topic_count is 3, so no title, line or command of
    // the default document stays behind in the unused two.
    for (int t = 0; t < 5; ++t) {
        auto& topic = doc.topics[static_cast<std::size_t>(t)];
        menucore::set_field(topic.title, titles[t]);
        topic.line_count = 0;
        for (auto& l : topic.selections) l.fill(0);
        for (auto& l : topic.commands) l.fill(0);
    }
    auto& news = doc.topics[0];
    const char* news_lines[] = {"Apple harvest", "Bees in town", "apricots again", "Cider fair",
                                "1996 in review"};
    for (int i = 0; i < 5; ++i) {
        set_line(news.selections[static_cast<std::size_t>(i)], news_lines[i]);
        set_line(news.commands[static_cast<std::size_t>(i)],
                 "VIEW NEWS" + std::to_string(i + 1) + ".TXT");
    }
    news.line_count = 5;
    auto& stories = doc.topics[1];
    set_line(stories.selections[0], "The long winter");
    // Magazine writes a VIEW program into its directory but nothing called NOSUCHPROG, so this
    // command names a program the directory does not hold.
    set_line(stories.commands[0], "NOSUCHPROG STORY1.TXT");
    set_line(stories.selections[1], "Spring");
    set_line(stories.commands[1], "X");
    stories.line_count = 2;
    doc.popup_enabled = 0;
    doc.screensaver_enabled = 0;
    return doc;
}

class Magazine {
public:
    explicit Magazine(MenuDocument doc = sample_document(), pc::ScriptedOptions options = {})
        : document(std::move(doc)) {
        write_document();
        dir.write("VIEW", "#!/bin/sh\n");
        // Replaces any directory the caller put in the options, and has to be set before the PC is
        // built from them.
        options.directory = dir.path();
        pc_ = std::make_unique<pc::ScriptedPC>(options);
    }

    // The constructor calls this once. A test that changes document afterwards has to call it
    // again before run, or CFG.MEU still holds the old contents.
    void write_document() {
        MenuDocument copy = document;
        dir.write("CFG.MEU", menucore::encode_document(copy));
    }

    pc::ScriptedPC& pc() { return *pc_; }
    // Leaves the introductory screen for the menu.
    pc::ScriptedPC& enter_menu() { return pc_->press(key::enter); }

    std::optional<int> run() {
        zinevue::Zinevue program(*pc_);
        return pc::run_scripted([&] { return program.run(0, nullptr); });
    }

    MenuDocument document;
    // Declared before pc_ and so destroyed after it: the PC that was given this path goes first.
    pc::ScratchDirectory dir;

private:
    std::unique_ptr<pc::ScriptedPC> pc_;
};

// The page rows whose bar cells are in the highlight hue.
inline std::vector<int> highlighted_rows(const pc::Screen& s) {
    std::vector<int> rows;
    // A row counts when both column 28 and column 75 have the hue, so a bar that is lit at one end
    // is left out. Rows come out in ascending order.
    for (int r = 8; r <= 17; ++r)
        if (pc::attr_at(s, 28, r) == highlight && pc::attr_at(s, 75, r) == highlight)
            rows.push_back(r);
    return rows;
}

// The top row of the box whose title row is highlighted, or 0.
inline int selected_box_row(const pc::Screen& s) {
    int found = 0;
    // The boxes start at rows 7, 10, 13, 16 and 19, each with its title one row below its top. A
    // second highlighted box turns the result into -1 and a third leaves it there, so two
    // selections cannot pass for one.
    for (int box = 7; box <= 19; box += 3)
        if (pc::attr_at(s, 3, box + 1) == highlight && pc::attr_at(s, 22, box + 1) == highlight)
            found = found == 0 ? box : -1;
    return found;
}

inline std::string repeat(std::string_view s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

inline std::string trimmed(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

}  // namespace zinevue_test
