// A builder on a scripted PC in a scratch magazine directory, with an empty programs directory
// (no painter installed) unless a test puts one there.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "menucore/document.h"
#include "pc/scripted_pc.h"
#include "zinekit.h"

namespace zinekit::test {

namespace key = pc::key;

// Default hues of a new design.
constexpr std::uint8_t outer = 0x2F, text = 0x70, instruct = 0x0A, highlight = 0x21;

class Builder {
public:
    explicit Builder(bool monochrome = false) {
        pc::ScriptedOptions options;
        options.directory = dir.path();
        options.programs_directory = programs.path();
        options.monochrome = monochrome;
        pc = std::make_unique<pc::ScriptedPC>(options);
        kit = std::make_unique<Zinekit>(*pc);
    }

    // Leaves the first screen with a key; the navigator then stands on "How To (Help)".
    pc::ScriptedPC& past_first_screen() { return pc->type(" "); }
    // From the help box's first line: PgDn to box `box`, Down to its line `line` (0-based).
    pc::ScriptedPC& go_to(int box, int line) {
        pc->press(key::pgdn, box);
        return pc->press(key::down, line);
    }
    pc::ScriptedPC& enter_entry(int box, int line) {
        past_first_screen();
        go_to(box, line);
        return pc->press(key::enter);
    }

    std::optional<int> run() {
        return pc::run_scripted([&] { return kit->run(0, nullptr); });
    }

    // The painter present in the programs directory.
    void install_painter() const {
        const auto path = programs.path() / "tintpad";
        std::ofstream(path) << "#!/bin/sh\n";
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    }

    // Characters of a screen range, NUL shown as '_' so empty cells and blanks differ.
    std::string cells(int column, int row, int width) const {
        std::string out;
        for (int c = column; c < column + width; ++c) {
            const auto ch = pc->character(c, row);
            out += ch == 0 ? '_' : static_cast<char>(ch);
        }
        return out;
    }

    pc::ScratchDirectory dir;
    pc::ScratchDirectory programs;
    std::unique_ptr<pc::ScriptedPC> pc;
    std::unique_ptr<Zinekit> kit;
};

template <std::size_t N>
std::string text_of(const menucore::Field<N>& field) {
    return std::string(menucore::field_text(field));
}

}  // namespace zinekit::test
