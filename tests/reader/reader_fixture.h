// Runs the reader on a scripted PC over an article written into a scratch directory, and reads
// what it shows.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "pc/scripted_pc.h"
#include "zineread.h"

namespace reader_test {

struct Reader {
    explicit Reader(bool mouse = true) : pc({.directory = dir.path(), .mouse = mouse}) {}

    // Writes the article and reads it to the end of the script; the exit status, or nothing when
    // the script ran out first.
    std::optional<int> read(std::string_view bytes, std::string_view name = "ARTICLE.TXT") {
        dir.write(name, bytes);
        return open_and_run(name);
    }
    std::optional<int> open_and_run(std::string_view name) {
        auto opened = zineread::open_article(dir.path() / std::string(name), name);
        if (auto* error = std::get_if<zineread::OpenError>(&opened)) {
            ADD_FAILURE() << "cannot open " << name << ": " << error->reason;
            return std::nullopt;
        }
        return pc::run_scripted([&] {
            zineread::Zineread program(pc, std::move(std::get<zineread::Article>(opened)));
            return program.run();
        });
    }

    // The article rows 0-23 of a snapshot (or the final screen), trailing blanks cut.
    static std::string trimmed(std::string text) {
        while (!text.empty() && text.back() == ' ') text.pop_back();
        return text;
    }
    std::vector<std::string> page(const pc::Screen& screen) const {
        std::vector<std::string> rows;
        for (int r = 0; r < zineread::page_rows; ++r)
            rows.push_back(trimmed(pc::row_text(screen, r)));
        return rows;
    }
    std::string row(const std::string& snapshot, int r) const {
        return trimmed(pc::row_text(pc.snapshot_named(snapshot).cells, r));
    }
    std::string status(const std::string& snapshot) const { return row(snapshot, 24); }

    pc::ScratchDirectory dir;
    pc::ScriptedPC pc;
};

// "1\n2\n...\nN\n": an article whose rows say their own line numbers.
inline std::string numbered_lines(int count, std::string_view prefix = "line ") {
    std::string text;
    for (int i = 1; i <= count; ++i) text += std::string(prefix) + std::to_string(i) + "\r\n";
    return text;
}

}  // namespace reader_test
